#include "ConvertRequest.h"

#include "service/MapServiceClient.h"

#include <QByteArray>

#include <cmath>

namespace ConvertRequest {

QString url(const QString& baseUrl, int from, const QString& x, const QString& y)
{
    return baseUrl + QStringLiteral("/ag/coord/convert?from=") + QString::number(from) + QStringLiteral("&to=4&x=")
           + MapServiceClient::encodeValue(x) + QStringLiteral("&y=") + MapServiceClient::encodeValue(y);
}

namespace {

std::optional<double> base64Number(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    bool ok = false;
    const double value = QString::fromLatin1(*decoded).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

Answer read(const ServiceReply& reply)
{
    Answer answer;
    if (!reply.ok) {
        answer.failure = reply.httpStatus != 0 ? QStringLiteral("HTTP %1").arg(reply.httpStatus) : reply.errorString;
        return answer;
    }
    const std::optional<QJsonObject> object = MapServiceClient::parse(MapServiceClient::decodeBody(reply.body));
    const std::optional<QString> error = MapServiceClient::memberText(object, QStringLiteral("error"));
    if (!object || !error) {
        answer.failure = QStringLiteral("回复无法读取");
        return answer;
    }
    if (*error != QLatin1String("0")) {
        const QString message = MapServiceClient::memberText(object, QStringLiteral("msg")).value_or(QString());
        answer.failure = QStringLiteral("error ") + *error + (message.isEmpty() ? QString() : "：" + message);
        return answer;
    }
    const auto x = base64Number(MapServiceClient::memberText(object, QStringLiteral("x")).value_or(QString()));
    const auto y = base64Number(MapServiceClient::memberText(object, QStringLiteral("y")).value_or(QString()));
    if (!x || !y) {
        answer.failure = QStringLiteral("回复无法读取");
        return answer;
    }
    answer.converted = true;
    answer.point = {*x, *y};
    return answer;
}

} // namespace ConvertRequest
