/*
 * Picks a format reader for a file from its first bytes, falling back on its extension, and holds
 * the helpers the format readers share. RowEmitter keeps sheet positions while holding back empty
 * rows. The other helpers turn numbers and date serials into text, spot date formats and parse
 * cell references. scanSheet drives one readRows call and splits the streamed rows into the title
 * row, a bounded sample and a count. The readers forFile returns still need open before readRows.
 */
#include "SheetReader.h"

#include "CompoundFile.h"
#include "OdsReader.h"
#include "TextSheetReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamAttributes>

#include <charconv>
#include <cmath>

// Only the first 4096 bytes are looked at. A zip header or the compound-file signature decides
// first, then a UTF-16LE byte-order mark; any other control byte marks the file as not text.
SheetReader::Content SheetReader::contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Content::Other;
    const QByteArray head = file.read(4096);
    if (head.startsWith("PK\x03\x04"))
        return Content::Zip;
    if (head.startsWith(CompoundFile::signature()))
        return Content::CompoundDocument;
    // Text has no control characters but line ends and tabs (UTF-16 text starts with its byte-order mark).
    if (head.startsWith("\xFF\xFE"))
        return Content::Text;
    // Bytes from 0x80 up pass, so UTF-8 and GBK text count as text, while UTF-16 without its mark
    // has zero bytes and is Other.
    for (char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != '\f')
            return Content::Other;
    }
    // An empty file is Other, so forFile falls back on its extension.
    return head.isEmpty() ? Content::Other : Content::Text;
}

std::unique_ptr<SheetReader> SheetReader::forFile(const QString& path)
{
    switch (contentOf(path)) {
    case Content::Zip: {
        // An OpenDocument package has its content part; any other zip is taken
        // for an Excel package, whose reader names what is wrong with it.
        ZipArchive zip;
        const bool opened = zip.open(path);
        // When the zip cannot be opened, only the extension decides: a damaged "a.ODS" gets
        // OdsReader, a damaged "a.zip" gets XlsxReader.
        if (opened ? zip.contains(QStringLiteral("content.xml"))
                   : QFileInfo(path).suffix().compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0)
            return std::make_unique<OdsReader>();
        return std::make_unique<XlsxReader>();
    }
    case Content::CompoundDocument:
        return std::make_unique<XlsReader>();
    case Content::Text:
        // Text under a workbook's name is a comma-separated sheet; any other
        // text file (.txt) is a list of lines, not a sheet.
        if (extensions().contains(QFileInfo(path).suffix().toLower()))
            return std::make_unique<TextSheetReader>();
        return nullptr;
    case Content::Other:
        break;
    }
    // Reached only for Other: an unreadable, empty or binary file without a known signature.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("xlsx") || extension == QLatin1String("xlsm"))
        return std::make_unique<XlsxReader>();
    if (extension == QLatin1String("xls"))
        return std::make_unique<XlsReader>();
    if (extension == QLatin1String("ods"))
        return std::make_unique<OdsReader>();
    if (extension == QLatin1String("csv"))
        return std::make_unique<TextSheetReader>();
    return nullptr;
}

QStringList SheetReader::extensions()
{
    return {QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("xls"), QStringLiteral("ods"),
            QStringLiteral("csv")};
}

// The sink always returns true, so the whole sheet is read. For example, titleRow 2, keepRows 5
// and 10 emitted rows give: rows 0–1 dropped, row 2 as titles, rows 3–7 kept and rowCount 7.
bool scanSheet(SheetReader* reader, int sheet, int keepRows, SheetScan* scan, qint64 titleRow)
{
    *scan = SheetScan();
    scan->titleRow = titleRow;
    // Counts emitted rows, which start at the first row with a value, so titleRow 0 is that row.
    qint64 row = 0;
    const SheetReader::Read read = reader->readRows(sheet, [&](const QStringList& cells) {
        if (row < titleRow) {
            ++row;
            return true;
        }
        if (row == titleRow) {
            scan->titles = cells;
            ++row;
            return true;
        }
        if (scan->firstRows.size() < keepRows)
            scan->firstRows.append(cells);
        ++scan->rowCount;
        return true;
    });
    return read == SheetReader::Read::Success;
}

namespace SheetCells {

// Trims trailing empty cells from the caller's list in place. A row left empty, or with repeat ≤
// 0, is dropped without moving m_last. When a row with a value follows, the positions in between
// are given as empty lists. With values at positions 2 and 5, positions 3 and 4 come out empty and
// 0–1 never come out.
bool RowEmitter::row(qint64 position, QStringList& cells, qint64 repeat)
{
    while (!cells.isEmpty() && cells.constLast().isEmpty())
        cells.removeLast();
    if (cells.isEmpty() || repeat <= 0)
        return true; // held back: given only when a row with a value follows
    // m_last is negative only before the first given row, so rows before it are never filled in.
    if (m_last >= 0) {
        for (qint64 gap = m_last + 1; gap < position; ++gap)
            if (!m_sink(m_empty))
                return false;
    }
    for (qint64 i = 0; i < repeat; ++i)
        if (!m_sink(cells))
            return false;
    // Points at the last copy: position 10 repeated 3 times sets m_last to 12.
    m_last = position + repeat - 1;
    return true;
}

// Zero is matched first so that -0 is written "0". Whole values under 1e15 in magnitude go through
// qint64 as integers. Other values in [1e-5, 1e15) are written fixed and the rest scientific, each
// as the shortest form to_chars gives.
QString number(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also -0
    char text[64];
    std::to_chars_result written;
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && value == std::floor(value))
        written = std::to_chars(text, text + sizeof text, qint64(value));
    else if (magnitude >= 1e-5 && magnitude < 1e15)
        written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    else
        written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    QString out = QString::fromLatin1(text, written.ptr - text);
    // 1e-07 and 1.5e+20, as the C library writes exponents.
    const qsizetype e = out.indexOf(QLatin1Char('e'));
    // to_chars writes "1e-7"; with e at index 1 and size 4 the gap is 3, so a '0' goes in at index
    // 3, giving "1e-07". "1.5e+20" already has two digits.
    if (e >= 0 && out.size() - e == 3)
        out.insert(e + 2, QLatin1Char('0'));
    return out;
}

// Spaces, tabs and line ends around the text are ignored, and one leading '+' is skipped because
// from_chars does not take it. The rest must be read to its end, so "12abc" and "" fail.
bool parseNumber(QByteArrayView text, double* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\n' || *begin == '\r' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\n' || end[-1] == '\r' || end[-1] == '\t'))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    const std::from_chars_result read = std::from_chars(begin, end, *value);
    return read.ec == std::errc() && read.ptr == end;
}

QString dateFromSerial(double serial, bool from1904)
{
    const QDate base = from1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Rounds to whole seconds first, so a time part that is a hair under a second boundary still
    // shows as that second.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    // Floor division: -0.25 gives -21600 s, days = -((21600+86399)/86400) = -1 and seconds 64800,
    // that is 1899-12-29 18:00:00.
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    seconds -= days * 86400;
    const QDate date = base.addDays(days);
    // For example, 45356.0 is 45356 days from 1899-12-30, which gives "2024-03-05" without a time.
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dateFromIso(const QString& iso)
{
    // Only "yyyy-MM-ddTHH:mm:ss" is parsed, so fractional seconds and zone offsets are dropped.
    const QDateTime dateTime = QDateTime::fromString(iso.left(19), Qt::ISODate);
    if (!dateTime.isValid()) {
        const QDate date = QDate::fromString(iso.left(10), Qt::ISODate);
        // Text that is neither a date-time nor a date is returned unchanged.
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : iso;
    }
    if (dateTime.time() == QTime(0, 0))
        return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool isDateFormatId(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Quoted text is skipped. A backslash, underscore or asterisk skips the character after it. A
// bracket section is skipped unless it repeats one of h, m or s. The first y, m, d, h or s left
// decides. "yyyy-mm-dd" is a date; "[Red]0.0" and "0\"d\"" are not.
bool isDateFormatCode(const QString& code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            // An unclosed '[' ends the scan as not a date.
            if (end < 0)
                return false;
            // [h], [mm], [ss]: elapsed time
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size()
                && QStringLiteral("hms").contains(inside.at(0)))
                return true;
            i = end;
            continue;
        }
        if (QStringLiteral("ymdhsYMDHS").contains(c))
            return code.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0;
    }
    return false;
}

// Leading letters in any case are read in base 26 with A as 1, stopping at the first non-letter:
// "AB12" gives 1·26+2 = 28, so column 27.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        ++letters;
    }
    return letters ? column - 1 : -1;
}

// The letters are skipped and the rest must be a whole positive number: "B7" gives 6, while "B0",
// "B" and "B7x" give -1.
qint64 rowOf(QStringView reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    bool ok = false;
    const qint64 row = reference.mid(i).toLongLong(&ok);
    return ok && row > 0 ? row - 1 : -1;
}

// The first attribute with the local name wins. An absent attribute and an empty value both give
// an empty view.
QStringView attribute(const QXmlStreamAttributes& attributes, QStringView localName)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == localName)
            return a.value();
    return {};
}

} // namespace SheetCells
