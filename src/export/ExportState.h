#pragma once

// What the export buttons of all grids share: the save dialog SaveDialog1 keeps
// its filter index (the first export of a run starts at 1) and its last file
// name, and the hidden field sEdit4 carries the chosen spreadsheet extension
// to the spreadsheet export that a one-shot timer starts.

#include <QString>
#include <QStringList>

class QLineEdit;

struct ExportState
{
    int filterIndex = 1;
    QString fileName;
    QLineEdit* extensionField = nullptr; // sEdit4
};

// The filters of SaveDialog1, in their order (index 1 to 6), then the two GIS formats.
inline QStringList exportFilters()
{
    return {QStringLiteral("Microsoft Excel 2003(*.xls)"),
            QStringLiteral("Microsoft Excel 2007/2010(*.xlsx)"),
            QStringLiteral("CSV格式(*.csv)"),
            QStringLiteral("网页(*.htm)"),
            QStringLiteral("RTF格式(*.rtf)"),
            QStringLiteral("纯文本(*.txt)"),
            QStringLiteral("GeoJSON(*.geojson)"),
            QStringLiteral("KML(*.kml)")};
}
