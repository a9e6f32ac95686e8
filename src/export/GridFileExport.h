#pragma once

// Writes a result grid as CSV, HTML, RTF or plain text: a title row, the rows of
// the export, a footer row with the number of rows under "序号"; GBK without a
// byte-order mark, CR LF between lines and none after the last. With
// `nothingMarked` (a selected-rows export with no row marked) nothing is
// written at all, except the RTF frame.
//
// The device overload does the work, so tests compare bytes in a buffer.

#include "ExportSheet.h"

class QIODevice;

namespace GridFileExport {

bool write(QIODevice* out, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
           bool nothingMarked, QString* error = nullptr);
bool writeFile(const QString& path, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
               bool nothingMarked, QString* error = nullptr);

// "A&B" -> "A&ampB" (no semicolons), empty -> "&nbsp".
QString htmlText(const QString& text);
// "\", "{", "}" escaped with a backslash.
QString rtfText(const QString& text);

} // namespace GridFileExport
