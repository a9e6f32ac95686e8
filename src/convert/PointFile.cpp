/*
 * Turns a point file into one text line per point. A file type with no sheet reader is read as
 * plain text lines. Any other file is read row by row from its first sheet, and the first row
 * decides which columns form a point.
 */
#include "PointFile.h"

#include "import/SheetReader.h"
#include "import/TextSheetReader.h"
#include "reverse/ReverseLookup.h"

#include <QFileInfo>

namespace PointFile {

QString filter()
{
    return QStringLiteral("经纬度文件(*.txt *.csv *.xlsx *.xlsm *.xls *.ods);;所有文件(*)");
}

bool read(const QString& path, bool latFirst, QStringList* lines, QString* error)
{
    // forFile gives null for a file type it has no sheet reader for, and such files go to the
    // plain text reader.
    const std::unique_ptr<SheetReader> reader = SheetReader::forFile(path);
    if (!reader)
        return TextSheetReader::readLines(path, lines, error);
    // A workbook that fails to open, or has no sheets, fails with the reader's own error text.
    if (!reader->open(path) || reader->sheetNames().isEmpty()) {
        *error = reader->errorString();
        return false;
    }
    const auto pair = [latFirst](const QString& lng, const QString& lat) {
        return latFirst ? lat + QLatin1Char(',') + lng : lng + QLatin1Char(',') + lat;
    };
    int lngColumn = -1;
    int latColumn = -1;
    int bothColumn = -1;
    bool first = true;
    // Sheet 0 is read, and the callback returns true for every row so that reading goes on.
    const SheetReader::Read read = reader->readRows(0, [&](const QStringList& cells) {
        if (first) {
            first = false;
            for (int i = 0; i < cells.size(); ++i) {
                const QString title = cells.at(i).trimmed();
                if (title == QStringLiteral("经度"))
                    lngColumn = i;
                else if (title == QStringLiteral("纬度"))
                    latColumn = i;
                else if (title == QStringLiteral("经纬度"))
                    bothColumn = i;
            }
            // A title row is skipped. When both separate titles are found they win over the
            // combined column, because 395 tests them first.
            if ((lngColumn >= 0 && latColumn >= 0) || bothColumn >= 0)
                return true; // the titles
            // Example: a first row "116.4 | 39.9" has no titles, so columns 0 and 1 are used and
            // the row falls through as a point.
            lngColumn = 0;
            latColumn = 1;
            // Without titles the first row is a point like the others.
        }
        // cells.value gives an empty string for a missing column, so a short row yields "," or an
        // empty line rather than an error.
        if (lngColumn >= 0 && latColumn >= 0)
            lines->append(pair(cells.value(lngColumn), cells.value(latColumn)));
        else
            lines->append(cells.value(bothColumn));
        return true;
    });
    // Only an Error result fails the read. Any other result keeps every line collected.
    if (read == SheetReader::Read::Error) {
        *error = reader->errorString();
        return false;
    }
    return true;
}

} // namespace PointFile
