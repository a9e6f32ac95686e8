/*
 * Reads a text file whole and decodes it by byte-order mark, then strict UTF-8, then Gbk::decode.
 * The text is either split into lines or parsed as one sheet of comma-separated records. open only
 * checks that the file opens and names the single sheet after the file. readRows reads the file
 * again on each call and streams records through RowEmitter, so blank lines inside the data stay
 * as empty rows.
 */
#include "TextSheetReader.h"

#include "core/Gbk.h"
#include "core/TextList.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

bool readBytes(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString TextSheetReader::decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
    // Any invalid UTF-8 sequence sets hasError, and then the whole file is decoded as GBK, not
    // just the bad part.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Gbk::decode(bytes);
}

bool TextSheetReader::readLines(const QString& path, QStringList* lines, QString* error)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes, error))
        return false;
    *lines = TextList::lines(decode(bytes));
    return true;
}

bool TextSheetReader::open(const QString& path)
{
    m_path = path;
    m_sheets.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // completeBaseName drops only the last suffix: "points.v2.csv" is named "points.v2".
    m_sheets.append(QFileInfo(path).completeBaseName());
    return true;
}

SheetReader::Read TextSheetReader::readRows(int sheet, const RowSink& sink)
{
    QByteArray bytes;
    QString error;
    if (sheet != 0 || !readBytes(m_path, &bytes, &error)) {
        fail(sheet != 0 ? QStringLiteral("没有这个工作表") : error);
        return Read::Error;
    }
    const QString text = decode(bytes);
    bytes.clear();

    SheetCells::RowEmitter emitter(sink);
    QStringList cells;
    QString field;
    qint64 row = 0;
    bool quoted = false;
    bool any = false; // the record has begun
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Inside quotes, commas and line breaks belong to the field. A doubled quote adds one
        // quote and a single quote closes the field.
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        // A quote opens quoting anywhere in a field, so a"b,c"d reads as the single field ab,cd.
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            cells.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF is one break; a lone CR or LF also ends a record.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            cells.append(field);
            field.clear();
            // Every break is a row position, empty lines included, so RowEmitter can keep interior
            // blank lines in place.
            if (!emitter.row(row++, cells))
                return Read::Stopped;
            cells.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // A last record without a line end is still given. Text ending in a break leaves both any and
    // field empty, so no extra row is added.
    if (any || !field.isEmpty()) {
        cells.append(field);
        if (!emitter.row(row, cells))
            return Read::Stopped;
    }
    return Read::Success;
}
