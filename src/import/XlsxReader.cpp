/*
 * Reads .xlsx and .xlsm packages. open follows the package relationships to the workbook part,
 * then the workbook's relationships to its sheets, shared strings and styles. It reads the sheet
 * names, the 1904 date flag and which cell formats show dates. Shared strings are read on the
 * first readRows and kept for later sheets. readRows streams one sheet part through XmlScanner,
 * places cells by their column reference and turns values into text through cellText. open resets
 * every cached field, so a reader can be reused.
 */
#include "XlsxReader.h"

#include "XmlScanner.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// The Type suffix that marks the package's main document relationship.
const QString officeDocumentType = QStringLiteral("/officeDocument");

QString attribute(const QXmlStreamReader& xml, QStringView name)
{
    return SheetCells::attribute(xml.attributes(), name).toString();
}

// A relationship's target as a part name: relative to the folder of the part
// that refers to it, or absolute from the package root.
QString partName(const QString& fromPart, const QString& target)
{
    // "/xl/styles.xml" becomes "xl/styles.xml". "worksheets/sheet1.xml" from "xl/workbook.xml"
    // becomes "xl/worksheets/sheet1.xml", with ".." segments folded by cleanPath.
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const QString folder = QFileInfo(fromPart).path();
    return QDir::cleanPath(folder == QLatin1String(".") ? target : folder + QLatin1Char('/') + target);
}

// The relationships part of a part: xl/workbook.xml → xl/_rels/workbook.xml.rels.
QString relationshipsOf(const QString& part)
{
    const QFileInfo info(part);
    const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
    return folder + QStringLiteral("_rels/") + info.fileName() + QStringLiteral(".rels");
}

} // namespace

// The message names the part, the line in it and the parser's reason.
bool XlsxReader::failXml(const QString& part, const QXmlStreamReader& xml)
{
    return fail(QStringLiteral("%1 第 %2 行：%3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
}

// Maps each relationship Id both to its resolved part name and to its Type; a repeated Id keeps
// its last entry.
bool XlsxReader::readRelationships(const QString& part, QHash<QString, QString>* targets,
                                   QHash<QString, QString>* types)
{
    QByteArray bytes;
    if (!m_zip.read(relationshipsOf(part), &bytes))
        return true; // a part without relationships
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
            const QString id = attribute(xml, u"Id");
            targets->insert(id, partName(part, attribute(xml, u"Target")));
            types->insert(id, attribute(xml, u"Type"));
        }
    }
    if (xml.hasError())
        return failXml(relationshipsOf(part), xml);
    return true;
}

bool XlsxReader::open(const QString& path)
{
    m_path = path;
    m_sheets.clear();
    m_sheetParts.clear();
    m_sharedStringsPart.clear();
    m_sharedStringsRead = false;
    m_strings.clear();
    m_stringStarts.clear();
    m_dateStyles.clear();
    m_from1904 = false;
    if (!m_zip.open(path))
        return fail(QStringLiteral("不是可读的 Excel 工作簿（%1）").arg(m_zip.errorString()));

    // The workbook part, through the package relationships.
    QString workbook = QStringLiteral("xl/workbook.xml");
    {
        QHash<QString, QString> targets, types;
        if (!readRelationships(QString(), &targets, &types))
            return false;
        for (auto it = types.cbegin(); it != types.cend(); ++it)
            if (it.value().endsWith(officeDocumentType))
                workbook = targets.value(it.key());
    }
    QByteArray bytes;
    if (!m_zip.read(workbook, &bytes))
        return fail(QStringLiteral("工作簿中没有 %1").arg(workbook));

    QHash<QString, QString> targets, types;
    if (!readRelationships(workbook, &targets, &types))
        return false;
    QString styles;
    // Shared strings and styles are found by the end of their relationship Type, not by fixed
    // paths.
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        if (it.value().endsWith(QLatin1String("/sharedStrings")))
            m_sharedStringsPart = targets.value(it.key());
        else if (it.value().endsWith(QLatin1String("/styles")))
            styles = targets.value(it.key());
    }

    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            const QString date1904 = attribute(xml, u"date1904");
            // Both "1" and "true" are accepted as the flag's value; any other value keeps the 1900
            // base.
            m_from1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");
        } else if (xml.name() == u"sheet") {
            QString id;
            // Matches the sheet's relationship id by local name, so "r:id" is found whatever its
            // prefix. A sheet with a missing or unknown id gets an empty part name.
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            m_sheets.append(attribute(xml, u"name"));
            m_sheetParts.append(targets.value(id));
        }
    }
    if (xml.hasError())
        return failXml(workbook, xml);
    if (m_sheets.isEmpty())
        return fail(QStringLiteral("工作簿中没有工作表"));
    // Styles come after the sheet list; a named styles part that is missing from the zip only
    // means no dates.
    if (!styles.isEmpty() && !readStyles(styles))
        return false;
    return true;
}

// Each xf inside cellXfs appends one flag, so a cell's s attribute indexes m_dateStyles directly.
// A custom format id overrides the built-in meaning of the same id: numFmtId 14 is a date, and 164
// with code "0.0%" is not. Custom formats must come before cellXfs, as numFmts does in the styles
// part.
bool XlsxReader::readStyles(const QString& part)
{
    QByteArray bytes;
    if (!m_zip.read(part, &bytes))
        return true; // no styles: no dates
    QHash<int, bool> customDates;
    bool inCellXfs = false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"numFmt")
                customDates.insert(attribute(xml, u"numFmtId").toInt(),
                                   SheetCells::isDateFormatCode(attribute(xml, u"formatCode")));
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const int id = attribute(xml, u"numFmtId").toInt();
                m_dateStyles.append(customDates.contains(id) ? customDates.value(id) : SheetCells::isDateFormatId(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (xml.hasError())
        return failXml(part, xml);
    return true;
}

// All strings are joined into one QString, with one start offset per si plus a final end offset.
// String i is then the range from starts[i] to starts[i+1]. For example, "ab" then runs "c","d"
// give "abcd" with starts [0,2,4]. Rich-text runs join into one string.
bool XlsxReader::readSharedStrings()
{
    if (m_sharedStringsRead)
        return true;
    m_sharedStringsRead = true;
    if (m_sharedStringsPart.isEmpty() || !m_zip.contains(m_sharedStringsPart))
        return true;
    std::unique_ptr<QIODevice> device = m_zip.stream(m_sharedStringsPart);
    if (!device)
        return fail(m_zip.errorString());
    QXmlStreamReader xml(device.get());
    // <si> holds <t>, or runs <r><t>; phonetic runs <rPh> are not the text.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"si") {
            m_stringStarts.append(m_strings.size());
        } else if (xml.name() == u"t") {
            m_strings += xml.readElementText();
        } else if (xml.name() == u"rPh") {
            // Skipping the whole element keeps the t inside rPh out of the text.
            xml.skipCurrentElement();
        }
    }
    m_stringStarts.append(m_strings.size());
    if (xml.hasError()) {
        // Clearing the flag makes a later readRows try the part again instead of using a partial
        // table.
        m_sharedStringsRead = false;
        return failXml(m_sharedStringsPart, xml);
    }
    return true;
}

QString XlsxReader::sharedString(qint64 index) const
{
    // An index outside the table, such as the 0 that a non-numeric value gives with an empty
    // table, yields an empty cell.
    if (index < 0 || index + 1 >= m_stringStarts.size())
        return QString();
    const qint64 start = m_stringStarts.at(index);
    return m_strings.mid(start, m_stringStarts.at(index + 1) - start);
}

QString XlsxReader::cellText(QStringView type, int style, const QByteArray& value) const
{
    // Text that does not parse as a number is kept as written. For example, style 3 flagged as a
    // date turns "45356" into "2024-03-05".
    if (type.isEmpty() || type == u"n") {
        double number = 0;
        if (!SheetCells::parseNumber(value, &number))
            return QString::fromUtf8(value);
        if (style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style))
            return SheetCells::dateFromSerial(number, m_from1904);
        return SheetCells::number(number);
    }
    if (type == u"s")
        return sharedString(value.trimmed().toLongLong());
    if (type == u"b")
        return value.trimmed() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == u"d")
        return SheetCells::dateFromIso(QString::fromUtf8(value));
    return QString::fromUtf8(value); // str (a formula's text), inlineStr, e (an error such as #N/A)
}

SheetReader::Read XlsxReader::readRows(int sheet, const RowSink& sink)
{
    if (sheet < 0 || sheet >= m_sheetParts.size()) {
        fail(QStringLiteral("没有这个工作表"));
        return Read::Error;
    }
    if (!readSharedStrings())
        return Read::Error;
    const QString part = m_sheetParts.at(sheet);
    std::unique_ptr<QIODevice> device = m_zip.stream(part);
    if (!device) {
        fail(QStringLiteral("工作表 %1 无法读取：%2").arg(m_sheets.at(sheet), m_zip.errorString()));
        return Read::Error;
    }

    // The sheet data is the bulk of a workbook: it goes through the fast scanner.
    SheetCells::RowEmitter emitter(sink);
    XmlScanner xml(device.get());
    QStringList cells;
    // Starting at -1 lets a row or cell without an r attribute take the next position: 0 for the
    // first one.
    qint64 row = -1;
    int column = -1;
    QByteArray type;
    int style = -1;
    QByteArray value;
    bool inSheetData = false;
    bool inRow = false;
    bool inCell = false;
    bool inValue = false;  // <v>
    bool inInline = false; // <is>
    bool inText = false;   // <t> of an inline string
    int phonetic = 0;      // inside <rPh>: not the cell's text
    for (;;) {
        const XmlScanner::Token token = xml.next();
        if (token == XmlScanner::End)
            break;
        if (token == XmlScanner::Error) {
            fail(QStringLiteral("%1：%2").arg(part, xml.errorString()));
            return Read::Error;
        }
        if (token == XmlScanner::Text) {
            // Text counts only inside a cell: in v, or in an inline string's t outside any rPh.
            if ((inValue || (inText && phonetic == 0)) && inCell)
                xml.appendText(&value);
            continue;
        }
        const QByteArrayView name = xml.name();
        if (token == XmlScanner::StartElement) {
            // Every element before sheetData is ignored, which also keeps cols and sheetViews out.
            if (!inSheetData) {
                inSheetData = name == "sheetData";
            } else if (name == "c" && inRow) {
                const int at = SheetCells::columnOf(QString::fromLatin1(xml.attribute("r")));
                // A missing or unreadable reference places the cell right after the previous one
                // in its row.
                column = at >= 0 ? at : column + 1;
                type = xml.attribute("t").toByteArray();
                const QByteArrayView s = xml.attribute("s");
                style = s.isEmpty() ? -1 : QByteArray(s.data(), s.size()).toInt();
                value.clear();
                inCell = true;
            } else if (name == "v") {
                inValue = true;
            } else if (name == "is") {
                inInline = true;
            } else if (name == "t") {
                // Only a t inside is belongs to the cell; a t elsewhere, such as in rPh, leaves
                // inText false.
                inText = inInline;
            } else if (name == "rPh") {
                ++phonetic;
            } else if (name == "row") {
                const qint64 at = SheetCells::rowOf(QString::fromLatin1(xml.attribute("r")));
                row = at >= 0 ? at : row + 1;
                column = -1;
                cells.clear();
                inRow = true;
            }
            continue;
        }
        // EndElement
        if (name == "v") {
            inValue = false;
        } else if (name == "t") {
            inText = false;
        } else if (name == "rPh") {
            --phonetic;
        } else if (name == "is") {
            inInline = false;
        } else if (name == "c" && inCell) {
            inCell = false;
            // Cells past column 16383 and cells without a value are dropped.
            if (column < 0 || column > 16383 || value.isEmpty())
                continue;
            QString text = cellText(QString::fromLatin1(type), style, value);
            if (text.isEmpty())
                continue;
            // Pads with empty strings up to the column: a first cell in C gives ["", "", text].
            while (cells.size() <= column)
                cells.append(QString());
            cells[column] = std::move(text);
        } else if (name == "row" && inRow) {
            inRow = false;
            // Rows missing between two rows with values are filled in by RowEmitter from their r
            // positions.
            if (!emitter.row(row, cells))
                return Read::Stopped;
        } else if (name == "sheetData") {
            // Stops at the end of sheetData, so the rest of the part is never parsed.
            break;
        }
    }
    return Read::Success;
}
