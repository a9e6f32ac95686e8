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

// A file that cannot be written fails as FileCreate (writeFile: with its
// path); a store that cannot be read fails with the feed's own failure.
Outcome write(QIODevice* out, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
              bool nothingMarked);
Outcome writeFile(const QString& path, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
                  bool nothingMarked);

// "A&B" -> "A&ampB" (no semicolons), empty -> "&nbsp".
QString htmlText(const QString& text);
// "\", "{", "}" escaped with a backslash; a character GBK lacks as "\uN?".
QString rtfText(const QString& text);

} // namespace GridFileExport
