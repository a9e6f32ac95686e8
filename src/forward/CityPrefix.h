#pragma once

// The city prefix of the forward lookup, as found by the network location: the
// IP-location page says where the computer's connection is ("…来自：北京市
// 联通</center>…"); the place name is cut out of it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace CityPrefix {

// The located place name in a page body: from the first "来自" to the first
// "</" after it, without the first "来自：", "来自", "：", "<center>", "<CENTER>"
// and carrier names, trimmed of blanks and control characters. Nothing when the body has no marker or no "</"
// after it, so no markup ever reaches the city box.
std::optional<QString> extract(const QString& body);

// Without blanks and control characters at both ends.
QString trimmed(const QString& text);

// Decodes a page by the charset its Content-Type header or its <meta> declares;
// GBK when it declares none or one we do not know.
QString decodePage(const QByteArray& bytes, const QString& contentType);

} // namespace CityPrefix
