#pragma once

// Writes a result grid as CSV, HTML, RTF or plain text: a title row, the rows of
// the export, a footer row with the number of rows under "序号"; GBK without a
// byte-order mark, CR LF between lines and none after the last. With
// `nothingMarked` (a selected-rows export with no row marked) nothing is
// written at all, except the RTF frame.
//
// The device overload does the work, so tests compare bytes in a buffer.

#include "ExportSheet.h"

#include <memory>

class QIODevice;

namespace GridFileExport {

// A file that cannot be written fails as FileCreate (writeFile: with its
// path); a store that cannot be read fails with the feed's own failure.
Outcome write(QIODevice* out, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
              bool nothingMarked);
Outcome writeFile(const QString& path, ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows,
                  bool nothingMarked);

// A file of the export written a row at a time, so a job can write it in
// chunks with the event loop running between them; the same bytes as
// writeFile(). Each call says a failure with the file's path.
class FileWriter
{
public:
    // Opens (truncates) the file and writes what comes before the rows.
    FileWriter(const QString& path, ExportFormat format, const ExportSheet& sheet, bool nothingMarked);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // The file could be opened.
    Outcome opened() const;
    Outcome row(qint64 position, const QStringList& cells);
    // Writes what follows the rows (the footer) and closes the file.
    Outcome finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "A&B" -> "A&ampB" (no semicolons), empty -> "&nbsp".
QString htmlText(const QString& text);
// "\", "{", "}" escaped with a backslash; a character GBK lacks as "\uN?".
QString rtfText(const QString& text);

} // namespace GridFileExport
