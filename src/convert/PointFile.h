#pragma once

// The points of a file for the conversion window, one line per point in the
// order the lines are read ("经度,纬度", or "纬度,经度" latitude first). A text
// file gives its lines as they are. A workbook (.xlsx, .xlsm, .xls, .ods,
// .csv) gives its first sheet: the columns titled 经度 and 纬度, else the one
// titled 经纬度, else its first two columns (a sheet without titles keeps its
// first row).

#include <QString>
#include <QStringList>

namespace PointFile {

// False with the reason when the file cannot be read.
bool read(const QString& path, bool latFirst, QStringList* lines, QString* error);

// The file dialog's filter.
QString filter();

} // namespace PointFile
