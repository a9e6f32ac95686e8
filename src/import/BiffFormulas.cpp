/*
 * Reads the cached results of formula cells out of a BIFF8 workbook stream. workbook() walks the
 * global records from offset 0 for the date mode, the number format of each cell format, custom
 * format codes and each sheet's offset and name, and at the end decides for each cell format
 * whether it shows dates. values() then walks one sheet from its offset and stores each formula's
 * result as text. Both go through Records, which checks every record against the stream's end, and
 * readString, which follows continue records.
 */
#include "BiffFormulas.h"

#include "SheetReader.h"

#include <QtEndian>

#include <cstring>

namespace BiffFormulas {

namespace {

enum Record : quint16 {
    Formula = 0x0006,
    EndOfFile = 0x000A,
    DateMode = 0x0022,
    Continue = 0x003C,
    BoundSheet = 0x0085,
    CellFormat = 0x00E0,
    String = 0x0207,
    NumberFormat = 0x041E,
    BeginOfFile = 0x0809,
};
// The version the first begin record of a workbook must carry.
constexpr quint16 biff8 = 0x0600;

quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

// Walks the records of a stream from an offset, each checked against the stream's end.
class Records
{
public:
    Records(const QByteArray& stream, quint32 offset)
        : m_stream(stream)
        , m_next(offset)
    {
    }
    // The next record; false at the end of the stream or when a record is cut
    // (then broken() is true).
    bool next()
    {
        // Each record starts with a 16-bit type and a 16-bit size; the 64-bit sums keep offset + 4
        // + size from wrapping.
        if (qint64(m_next) + 4 > m_stream.size())
            return false;
        const char* p = m_stream.constData() + m_next;
        type = u16(p);
        size = u16(p + 2);
        if (qint64(m_next) + 4 + size > m_stream.size()) {
            m_broken = true;
            return false;
        }
        data = p + 4;
        m_next += 4 + size;
        return true;
    }
    // The type of the record after this one, 0 when there is none.
    quint16 peek() const { return qint64(m_next) + 4 <= m_stream.size() ? u16(m_stream.constData() + m_next) : 0; }
    bool broken() const { return m_broken; }

    quint16 type = 0;
    quint16 size = 0;
    const char* data = nullptr;

private:
    const QByteArray& m_stream;
    quint32 m_next;
    bool m_broken = false;
};

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// Characters of a BIFF8 string piece: one byte each (Latin-1) or two (UTF-16).
void appendChars(QString* text, const char* p, int count, bool wide)
{
    // Wide characters are little-endian 16-bit units, one QChar each.
    for (int i = 0; i < count; ++i)
        text->append(QChar(wide ? u16(p + 2 * i) : quint8(p[i])));
}

// The text of a record from `start` on (a 16-bit length, an options byte, the
// characters), continued in the continue records that follow it; each
// continuation starts with its own options byte.
bool readString(Records& records, int start, QString* text)
{
    text->clear();
    // Three bytes at least: the length and the options byte, whose bit 0 marks wide characters.
    if (records.size < start + 3)
        return false;
    int left = u16(records.data + start);
    bool wide = records.data[start + 2] & 1;
    const char* p = records.data + start + 3;
    int bytes = records.size - start - 3;
    for (;;) {
        // Takes what fits in this record: 10 wide characters with 12 bytes here gives 6, and the 4
        // left come from the next continue record.
        const int here = qMin(left, bytes / (wide ? 2 : 1));
        appendChars(text, p, here, wide);
        left -= here;
        if (left == 0)
            return true;
        // Only a continue record straight after this one carries on the text; anything else means
        // it was cut.
        if (records.peek() != Continue || !records.next() || records.size < 1)
            return false;
        wide = records.data[0] & 1;
        p = records.data + 1;
        bytes = records.size - 1;
    }
}

} // namespace

bool workbook(const QByteArray& stream, Workbook* workbook, QString* error)
{
    *workbook = Workbook();
    Records records(stream, 0);
    if (!records.next() || records.type != BeginOfFile || records.size < 2 || u16(records.data) != biff8) {
        *error = QStringLiteral("不是 Excel 97-2003 (BIFF8) 工作簿");
        return false;
    }
    QHash<int, bool> customDates;
    QVector<int> formatIds; // the number format of each cell format
    while (records.next()) {
        // Each cell format's number format id is a date when its own format record says so, else
        // by the built-in rule; the list stays indexed like the cell formats, which formula
        // records refer to.
        if (records.type == EndOfFile) {
            for (int id : std::as_const(formatIds))
                workbook->dateFormats.append(customDates.contains(id) ? customDates.value(id)
                                                                      : SheetCells::isDateFormatId(id));
            return true;
        }
        if (records.type == DateMode && records.size >= 2) {
            workbook->from1904 = u16(records.data) != 0;
            continue;
        }
        if (records.type == CellFormat && records.size >= 4) {
            formatIds.append(u16(records.data + 2));
            continue;
        }
        if (records.type == NumberFormat) {
            QString code;
            // The format id in the first two bytes, the code as a string from byte 2; a bad code
            // ends the walk.
            if (records.size < 2 || !readString(records, 2, &code))
                break;
            customDates.insert(u16(records.data), SheetCells::isDateFormatCode(code));
            continue;
        }
        if (records.type != BoundSheet)
            continue;
        // The sheet's offset, its state and kind, then its name (8-bit length, options, characters).
        if (records.size < 8)
            break;
        Sheet sheet;
        sheet.offset = u32(records.data);
        const int chars = quint8(records.data[6]);
        const bool wide = records.data[7] & 1;
        if (8 + chars * (wide ? 2 : 1) > records.size)
            break;
        appendChars(&sheet.name, records.data + 8, chars, wide);
        workbook->sheets.append(sheet);
    }
    *error = QStringLiteral("工作簿已损坏：工作表目录不完整");
    return false;
}

bool values(const QByteArray& stream, const Workbook& workbook, quint32 offset, Values* values, QString* error)
{
    *values = Values();
    Records records(stream, offset);
    if (!records.next() || records.type != BeginOfFile) {
        *error = QStringLiteral("工作簿已损坏：工作表的起点无效");
        return false;
    }
    int depth = 1; // an embedded chart brings its own begin and end records
    // The cell key of the text formula whose String record is still awaited, -1 for none.
    qint64 pending = -1;
    // Rows and columns grow to one past the highest index set.
    auto set = [values](quint32 row, quint32 column, const QString& text) {
        values->cells.insert(Values::key(row, column), text);
        values->rows = qMax<qint64>(values->rows, qint64(row) + 1);
        values->columns = qMax<int>(values->columns, int(column) + 1);
    };
    while (records.next()) {
        if (records.type == BeginOfFile) {
            ++depth;
        } else if (records.type == EndOfFile) {
            if (--depth == 0)
                return true;
        } else if (depth == 1 && records.type == Formula) {
            // A new formula drops any text still awaited, so a String record only fills the latest
            // formula.
            pending = -1;
            if (records.size < 14)
                break;
            const quint16 row = u16(records.data);
            const quint16 column = u16(records.data + 2);
            const quint16 format = u16(records.data + 4);
            const char* result = records.data + 6;
            // 0xFFFF in the result's last two bytes marks a non-number; otherwise the eight bytes
            // are a little-endian double.
            if (u16(result + 6) != 0xFFFF) {
                const quint64 bits = qFromLittleEndian<quint64>(result);
                double number = 0;
                // The bits become a double; a format index past dateFormats reads as false, so the
                // number is not shown as a date.
                std::memcpy(&number, &bits, sizeof number);
                set(row, column,
                    workbook.dateFormats.value(format) ? SheetCells::dateFromSerial(number, workbook.from1904)
                                                       : SheetCells::number(number));
                continue;
            }
            switch (quint8(result[0])) {
            case 0: // text, in the string record that follows
                // The cell is set empty now, so it exists even if no String record follows.
                pending = qint64(Values::key(row, column));
                set(row, column, QString());
                break;
            // Boolean and error results keep their value in byte 2.
            case 1:
                set(row, column, result[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                break;
            case 2:
                set(row, column, errorText(quint8(result[2])));
                break;
            default:
                set(row, column, QString());
                break;
            }
        } else if (depth == 1 && records.type == String && pending >= 0) {
            QString text;
            if (!readString(records, 0, &text))
                break;
            values->cells.insert(quint64(pending), text);
            pending = -1;
        }
    }
    *error = QStringLiteral("工作簿已损坏：工作表的记录被截断");
    return false;
}

} // namespace BiffFormulas
