/*
 * Computes the "sn" signature of a request. signature() hashes the form-encoded path and query
 * followed by the security key. sign() parses a stored address to rebuild what the network layer
 * sends.
 */
#include "RequestSigning.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>

namespace RequestSigning {

QString signature(const QString& pathAndQuery, const QString& securityKey)
{
    QByteArray form = (pathAndQuery + securityKey).toUtf8().toPercentEncoding();
    // toPercentEncoding writes a space as "%20", but the form encoding wants "+".
    form.replace("%20", "+");
    return QString::fromLatin1(QCryptographicHash::hash(form, QCryptographicHash::Md5).toHex());
}

QString sign(const QString& url, const QString& securityKey)
{
    if (securityKey.isEmpty())
        return url;
    const QUrl address(url, QUrl::TolerantMode);
    // An address that cannot be parsed, or that has no "ak", is returned unsigned.
    if (!address.isValid() || !QUrlQuery(address).hasQueryItem(QStringLiteral("ak")))
        return url;
    // What goes over the wire: the path and query as the network layer encodes them.
    const QString sent = address.path(QUrl::FullyEncoded) + QLatin1Char('?') + address.query(QUrl::FullyEncoded);
    return url + QStringLiteral("&sn=") + signature(sent, securityKey);
}

} // namespace RequestSigning
