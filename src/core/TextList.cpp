/*
 * Converts text lists between strings and file bytes. encode() and the streaming save() write GBK
 * through Gbk::appendEncoded, with CR LF after every line. decode() chooses UTF-8, UTF-16LE or GBK
 * from a leading byte-order mark, then splits the text with lines(). isLineBreak(), hasLineBreak()
 * and oneLine() turn breaks inside one entry into spaces. save(items) wraps the list as a line
 * source, so both save paths share one writer.
 */
#include "TextList.h"

#include "FileErrors.h"
#include "FileName.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace TextList {

QByteArray encode(const QStringList& items)
{
    // Only a reservation: two bytes per UTF-16 unit plus CR LF. appendEncoded grows the array
    // further if the encoding needs more.
    qsizetype size = 0;
    for (const QString& item : items)
        size += item.size() * 2 + 2;
    QByteArray out;
    out.reserve(size);
    for (const QString& item : items) {
        Gbk::appendEncoded(out, item);
        out.append("\r\n", 2);
    }
    return out;
}

QStringList decode(const QByteArray& bytes)
{
    // Files the program wrote are GBK (GB18030 beyond it); a file saved by an editor with a
    // byte-order mark says what it is, and is read that way.
    QString text;
    // The mark itself is cut off before decoding. Only these two marks are looked at; any other
    // start is decoded as GBK.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
    else
        text = Gbk::decode(bytes);
    return lines(text);
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool hasLineBreak(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isLineBreak);
}

QString oneLine(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            out.append(c);
            continue;
        }
        out.append(QLatin1Char(' '));
        // CR LF becomes one space: "a\r\nb" gives "a b", while "a\n\nb" gives "a  b".
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return out;
}

// Only CR and LF split here, not the other breaks of isLineBreak. "a\r\nb\n" gives a and b,
// "a\n\nb" gives a, an empty item and b, and an empty text gives no items.
QStringList lines(const QString& text)
{
    QStringList items;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        items.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        items.append(text.mid(start));
    return items;
}

Outcome load(const QString& path, QStringList* items)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FailureKind::FileRead, QDir::toNativeSeparators(path) + QStringLiteral("：") + file.errorString()};
    *items = decode(file.readAll());
    return {};
}

Outcome save(const QString& path, const QStringList& items)
{
    return save(path, [&items](const LineSink& sink) {
        for (const QString& item : items)
            sink(item);
    });
}

Outcome save(const QString& path, const LineSource& lines)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Written a megabyte at a time: a list of a million lines needs no second copy in memory.
        QByteArray block;
        // Room for a megabyte plus up to 4096 more bytes, so the line that crosses the flush mark
        // often fits without the array regrowing.
        block.reserve((1 << 20) + 4096);
        lines([&](QStringView item) {
            Gbk::appendEncoded(block, item);
            block.append("\r\n", 2);
            if (block.size() >= (1 << 20)) {
                file.write(block);
                block.resize(0); // the capacity stays
            }
        });
        // Individual writes are not checked; a failed write makes QSaveFile's commit() fail, and
        // the old file is then kept.
        file.write(block);
        if (file.commit())
            return {};
    }
    // Reached when the file cannot be opened or the commit fails.
    return FileErrors::writeFailure(file, path);
}

QString withTextSuffix(const QString& name)
{
    return FileName::withSuffix(name, QStringLiteral(".txt"));
}

} // namespace TextList
