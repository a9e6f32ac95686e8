#pragma once

// What the import window needs of a workbook, whatever its format: the names of
// its sheets in workbook order, and the rows of one sheet streamed as text cells,
// the title row first. A reader is made for a file by its content, whatever its
// name says: a zip package (.xlsx and .xlsm, or .ods), a compound document
// (.xls), or text under a workbook's name (.csv, a one-sheet workbook; a .txt
// file is a list of lines and has no reader); by its extension (any letter
// case) only when the content is none of these or cannot be read.
//
// Rows keep their sheet positions: an empty row between rows with values is a
// row of empty cells; empty rows before the first row with a value and after
// the last one are not rows (a sheet that repeats a million empty rows at its
// end gives none of them). The first row with a value is the title row.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QXmlStreamAttributes;

class SheetReader
{
public:
    enum class Read { Success, Stopped, Error };
    // One row of cells (column A first); returns false to stop the read.
    using RowSink = std::function<bool(const QStringList& cells)>;

    virtual ~SheetReader() = default;

    // What a file's first bytes say it is.
    enum class Content { Zip, CompoundDocument, Text, Other };
    static Content contentOf(const QString& path);
    // A reader for the file's format, or nullptr when neither its content nor
    // its extension names one (text that is not under a workbook's name).
    static std::unique_ptr<SheetReader> forFile(const QString& path);
    // The workbook extensions ("xlsx", "xlsm", "xls", "ods", "csv").
    static QStringList extensions();

    // Opens the workbook and reads its sheet names; false with errorString().
    virtual bool open(const QString& path) = 0;
    QStringList sheetNames() const { return m_sheets; }
    // Every row of sheet `sheet` in order, the title row first.
    virtual Read readRows(int sheet, const RowSink& sink) = 0;
    // Why the last open or read failed, in words a user reads.
    QString errorString() const { return m_error; }

protected:
    bool fail(const QString& reason)
    {
        m_error = reason;
        return false;
    }

    QStringList m_sheets;
    QString m_error;
};

// A sheet at a glance: its titles, its first rows and how many rows follow the titles.
struct SheetScan
{
    QStringList titles;
    QVector<QStringList> firstRows; // at most the number asked for, titles not included
    qint64 rowCount = 0;            // rows after the title row
    qint64 titleRow = 0;            // the row the titles were read from (0: the first)
};

// Reads the whole sheet once, keeping the first `keepRows` rows; the titles are
// on row `titleRow` (0: the first row), the rows before it are left out.
bool scanSheet(SheetReader* reader, int sheet, int keepRows, SheetScan* scan, qint64 titleRow = 0);

// The pieces the format readers share.
namespace SheetCells {

// Gives rows to a sink in sheet position: rows without a value are held back
// and given only when a row with a value follows (see SheetReader).
class RowEmitter
{
public:
    explicit RowEmitter(const SheetReader::RowSink& sink)
        : m_sink(sink)
    {
    }
    // The row at 0-based sheet position `position`, repeated `repeat` times;
    // false once the sink stopped.
    bool row(qint64 position, QStringList& cells, qint64 repeat = 1);

private:
    const SheetReader::RowSink& m_sink;
    qint64 m_last = -1; // position of the last row given
    QStringList m_empty;
};

// A number as the shortest text that reads back to the same value, without an
// exponent for everyday magnitudes: 116.30814954222, 39.9, 1000000.
QString number(double value);
// Reads a number written in a workbook ("116.3", "1E-3"); false when the text is not one.
bool parseNumber(QByteArrayView text, double* value);
// A spreadsheet date serial (days since 1899-12-30, or since 1904-01-01) as
// yyyy-MM-dd, or yyyy-MM-dd HH:mm:ss when it has a time part.
QString dateFromSerial(double serial, bool from1904 = false);
// An ISO date or date-time ("2024-03-05", "2024-03-05T08:30:00") in the same form.
QString dateFromIso(const QString& iso);
// Built-in number formats that show dates or times (the same ids in xlsx and xls).
bool isDateFormatId(int id);
// A custom number format code shows a date or time when it has y, m, d, h or s
// outside quoted text, escaped characters and bracketed colours or conditions.
bool isDateFormatCode(const QString& code);
// The 0-based column of a cell reference ("B7" → 1), -1 when there is none.
int columnOf(QStringView reference);
// The 0-based row of a cell reference ("B7" → 6), -1 when there is none.
qint64 rowOf(QStringView reference);

// The value of the attribute with this local name (any prefix: "table:name" is "name").
QStringView attribute(const QXmlStreamAttributes& attributes, QStringView localName);

} // namespace SheetCells
