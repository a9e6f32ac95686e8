#pragma once

// The values of formula cells in an Excel 97–2003 (BIFF8) workbook stream: each
// formula record carries the result Excel computed when it saved the file (a
// number, or a tag for text, a boolean, an error or empty text; the text itself
// follows in the next string record). A number whose cell format shows a date
// is given as the date. Shared and array formulas have such a
// record per cell too. Records are checked against the stream's end, so a cut
// or crafted stream gives a reason, never a read outside it.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

namespace BiffFormulas {

struct Sheet
{
    QString name;
    quint32 offset = 0; // where the sheet's records begin in the stream
};

// The formula results of one sheet, by cell.
struct Values
{
    QHash<quint64, QString> cells; // key(row, column)
    qint64 rows = 0;               // one past the last row with a formula
    int columns = 0;               // one past the last column with a formula
    static quint64 key(quint32 row, quint32 column) { return (quint64(row) << 16) | column; }
};

// What the workbook's global records say: its sheets in workbook order, which
// cell formats show dates, and the date system.
struct Workbook
{
    QVector<Sheet> sheets;
    QVector<bool> dateFormats; // by cell format index
    bool from1904 = false;
};

// Reads the workbook's global records; false with `error` when the stream is
// not a BIFF8 workbook or is broken.
bool workbook(const QByteArray& stream, Workbook* workbook, QString* error);
// The formula results of the sheet whose records begin at `offset`.
bool values(const QByteArray& stream, const Workbook& workbook, quint32 offset, Values* values, QString* error);

} // namespace BiffFormulas
