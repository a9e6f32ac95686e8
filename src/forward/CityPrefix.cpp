/*
 * Cuts the place name out of an IP-location page. decodePage turns the body into text by the
 * charset named in the Content-Type header, else in the page's first 4096 bytes, else by
 * Gbk::decode; extract takes the span from the first "来自" to the next "</", drops one copy of each
 * marker and carrier word, and trims what is left, control characters included.
 */
#include "CityPrefix.h"

#include "core/Gbk.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace CityPrefix {

std::optional<QString> extract(const QString& body)
{
    const qsizetype start = body.indexOf(QStringLiteral("来自"));
    if (start < 0)
        return std::nullopt;
    const qsizetype end = body.indexOf(QStringLiteral("</"), start);
    if (end < 0)
        return std::nullopt;
    QString text = body.mid(start, end - start);
    // Each word goes once, at its first place, in this order, so "来自：" is taken whole before "来自"
    // is tried: "来自：北京市 联通" becomes "北京市 " and then "北京市".
    for (const char* remove : {"来自：", "来自", "：", "<center>", "<CENTER>", "电信", "联通", "铁通", "移动", "网通",
                               "广电网", "华数宽带"}) {
        const QString what = QString::fromUtf8(remove);
        const qsizetype at = text.indexOf(what);
        if (at >= 0)
            text.remove(at, what.size());
    }
    return trimmed(text);
}

QString trimmed(const QString& text)
{
    // QString::trimmed() keeps control characters such as "\x01".
    const auto isEdge = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEdge(text.at(begin)))
        ++begin;
    while (end > begin && isEdge(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString decodePage(const QByteArray& bytes, const QString& contentType)
{
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QString charset = charsetPattern.match(contentType).captured(1);
    if (charset.isEmpty()) {
        // The page's own declaration, in its first kilobytes (ASCII in every charset we meet).
        charset = charsetPattern.match(QString::fromLatin1(bytes.left(4096))).captured(1);
    }
    // A declared "gbk", or a name QStringDecoder does not know, falls through to Gbk::decode.
    if (!charset.isEmpty() && charset.compare(QLatin1String("gbk"), Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return Gbk::decode(bytes);
}

} // namespace CityPrefix
