/*
 * Reads an OpenDocument spreadsheet held in a zip archive, taking everything from its content.xml
 * part. open lists the sheet names, one per table element in document order, and skips each
 * table's body. readRows opens a fresh stream of the same part, so it needs a successful open
 * first. It skips to the table with the given index and walks its rows and cells, expanding column
 * repeats. Each row goes with its row repeat to a SheetCells::RowEmitter, which may stop the read.
 */
#include "OdsReader.h"

#include <QXmlStreamReader>

namespace {

const QString contentPart = QStringLiteral("content.xml");
// Upper bound on the cells one row collects, however large a column repeat claims to be.
constexpr qint64 maxColumns = 16384;

qint64 repeatOf(const QXmlStreamReader& xml, QStringView name)
{
    const QStringView value = SheetCells::attribute(xml.attributes(), name);
    // A missing attribute gives 1, and so do zero, negatives and text that does not parse: "3"
    // gives 3, "0" gives 1.
    const qint64 n = value.isEmpty() ? 1 : value.toLongLong();
    return n > 0 ? n : 1;
}

// The text of a cell's paragraphs, one line each, with their spaces, tabs and
// line breaks; annotations are not the cell's text. Reads to the cell's end.
QString paragraphsText(QXmlStreamReader& xml)
{
    QString text;
    int paragraphs = 0;
    // Depth 1 stands for the cell element already entered, so the loop ends at that cell's end
    // tag.
    int depth = 1;
    int inParagraph = 0;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"p" || name == u"h") {
                // Paragraphs are separated, not preceded, by a newline: paragraphs "a" and "b"
                // give "a\nb".
                if (paragraphs++)
                    text += QLatin1Char('\n');
                ++inParagraph;
                ++depth;
            } else if (name == u"s") {
                // A space element adds as many spaces as its count: c="3" adds three, and no count
                // adds one.
                text += QString(int(repeatOf(xml, u"c")), QLatin1Char(' '));
                xml.skipCurrentElement();
            } else if (name == u"tab") {
                text += QLatin1Char('\t');
                xml.skipCurrentElement();
            } else if (name == u"line-break") {
                text += QLatin1Char('\n');
                xml.skipCurrentElement();
            } else if (name == u"annotation") {
                xml.skipCurrentElement();
            } else {
                // Other elements, such as spans, only deepen, so their end tags balance; text
                // inside them still counts while inside a paragraph.
                ++depth;
            }
        } else if (token == QXmlStreamReader::Characters && inParagraph > 0) {
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"p" || xml.name() == u"h")
                --inParagraph;
            --depth;
        }
    }
    return text;
}

// A cell's value as text, by its value type; reads to the cell's end.
QString cellText(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringView type = SheetCells::attribute(attributes, u"value-type");
    QString text;
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        bool ok = false;
        const double value = SheetCells::attribute(attributes, u"value").toDouble(&ok);
        if (ok)
            text = SheetCells::number(value);
    } else if (type == u"date") {
        text = SheetCells::dateFromIso(SheetCells::attribute(attributes, u"date-value").toString());
    } else if (type == u"boolean") {
        text = SheetCells::attribute(attributes, u"boolean-value") == u"true" ? QStringLiteral("TRUE")
                                                                              : QStringLiteral("FALSE");
    }
    // A typed value that produced text ends the cell here; string cells, or numbers that fail to
    // parse, fall back to the paragraph text.
    if (!text.isEmpty()) {
        xml.skipCurrentElement();
        return text;
    }
    return paragraphsText(xml);
}

} // namespace

bool OdsReader::failXml(const QXmlStreamReader& xml)
{
    return fail(QStringLiteral("%1 第 %2 行：%3").arg(contentPart).arg(xml.lineNumber()).arg(xml.errorString()));
}

bool OdsReader::open(const QString& path)
{
    // Cleared first, so a failed open does not leave the previous workbook's sheet names behind.
    m_sheets.clear();
    if (!m_zip.open(path))
        return fail(QStringLiteral("不是可读的 ODS 工作簿（%1）").arg(m_zip.errorString()));
    std::unique_ptr<QIODevice> device = m_zip.stream(contentPart);
    if (!device)
        return fail(QStringLiteral("工作簿中没有 %1").arg(contentPart));
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"table") {
            m_sheets.append(SheetCells::attribute(xml.attributes(), u"name").toString());
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return failXml(xml);
    if (m_sheets.isEmpty())
        return fail(QStringLiteral("工作簿中没有工作表"));
    return true;
}

SheetReader::Read OdsReader::readRows(int sheet, const RowSink& sink)
{
    std::unique_ptr<QIODevice> device = m_zip.stream(contentPart);
    if (!device) {
        fail(QStringLiteral("工作簿中没有 %1").arg(contentPart));
        return Read::Error;
    }
    QXmlStreamReader xml(device.get());
    int table = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"table")
            continue;
        // Tables are counted from 0 in document order, matching the names collected by open.
        if (++table == sheet)
            break;
        xml.skipCurrentElement();
    }
    // Running out of input without reaching the index means either an XML error or a sheet index
    // beyond the count, including a negative one.
    if (table != sheet) {
        if (xml.hasError())
            failXml(xml);
        else
            fail(QStringLiteral("没有这个工作表"));
        return Read::Error;
    }

    SheetCells::RowEmitter emitter(sink);
    QStringList cells;
    qint64 position = 0; // sheet row of the row being read
    qint64 rowRepeat = 1;
    qint64 emptyCells = 0; // empty cells not yet placed: placed only before a cell with a value
    // Depth 1 is the chosen table itself; its end tag ends the loop and the read.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"table-row") {
                rowRepeat = repeatOf(xml, u"number-rows-repeated");
                cells.clear();
                emptyCells = 0;
                ++depth;
            } else if (name == u"table-cell" || name == u"covered-table-cell") {
                const qint64 repeat = repeatOf(xml, u"number-columns-repeated");
                const QString text = cellText(xml);
                // Empty cells are only counted, never appended yet, so empty cells at the end of a
                // row never enter it. For "a", 1000 empty cells, then "b", all 1002 cells are
                // kept; for "a" followed only by the empty cells, the row is just "a".
                if (text.isEmpty()) {
                    emptyCells += repeat;
                    continue;
                }
                for (; emptyCells > 0 && cells.size() < maxColumns; --emptyCells)
                    cells.append(QString());
                emptyCells = 0;
                for (qint64 i = 0; i < repeat && cells.size() < maxColumns; ++i)
                    cells.append(text);
            } else if (name == u"table" || name == u"shapes" || name == u"named-expressions") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == u"table-row") {
                // The row goes out once with its repeat count, and the emitter's false stops the
                // read. The position advances by the repeat: a row repeated 5 times at position 2
                // puts the next row at 7.
                if (!emitter.row(position, cells, rowRepeat))
                    return Read::Stopped;
                position += rowRepeat;
            }
        }
    }
    if (xml.hasError()) {
        failXml(xml);
        return Read::Error;
    }
    return Read::Success;
}
