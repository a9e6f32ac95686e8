/*
 * Builds the two conversion requests and turns their replies into Answer values. The single-point
 * form has no key and returns base64 texts. The batch form is signed, takes a list of points, and
 * returns numbers. Each reader checks the same things in order: transport failure, then a readable
 * JSON object with its status member, then a non-zero status with any message, then the point
 * values. Every failure becomes a text in Answer::failure rather than an error return.
 */
#include "ConvertRequest.h"

#include "service/MapServiceClient.h"
#include "service/RequestBuilder.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace ConvertRequest {

QString url(const QString& baseUrl, int from, const QString& x, const QString& y)
{
    return RequestBuilder(baseUrl, QStringLiteral("/ag/coord/convert"))
        .raw(QStringLiteral("from"), QString::number(from))
        .raw(QStringLiteral("to"), QStringLiteral("4"))
        .encoded(QStringLiteral("x"), x)
        .encoded(QStringLiteral("y"), y)
        .url();
}

namespace {

std::optional<double> base64Number(const QString& text)
{
    // Aborting on decoding errors makes a stray character fail the value instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    bool ok = false;
    const double value = QString::fromLatin1(*decoded).trimmed().toDouble(&ok);
    // A non-finite number such as inf or nan counts as unreadable.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

Answer read(const ServiceReply& reply)
{
    Answer answer;
    if (!reply.ok) {
        // An HTTP status is preferred when there is one. Otherwise the transport's own error text
        // is used.
        answer.failure = reply.httpStatus != 0 ? QStringLiteral("HTTP %1").arg(reply.httpStatus) : reply.errorString;
        return answer;
    }
    const std::optional<QJsonObject> object = MapServiceClient::parse(MapServiceClient::decodeBody(reply.body));
    const std::optional<QString> error = MapServiceClient::memberText(object, QStringLiteral("error"));
    // A reply without an "error" member is treated as unreadable, like one that is not JSON.
    if (!object || !error) {
        answer.failure = QStringLiteral("回复无法读取");
        return answer;
    }
    if (*error != QLatin1String("0")) {
        const QString message = MapServiceClient::memberText(object, QStringLiteral("msg")).value_or(QString());
        // The service's message is appended only when present, for example "error 1：invalid x or
        // y".
        answer.failure = QStringLiteral("error ") + *error + (message.isEmpty() ? QString() : "：" + message);
        return answer;
    }
    const auto x = base64Number(MapServiceClient::memberText(object, QStringLiteral("x")).value_or(QString()));
    const auto y = base64Number(MapServiceClient::memberText(object, QStringLiteral("y")).value_or(QString()));
    // Both coordinates must decode, or the whole answer fails.
    if (!x || !y) {
        answer.failure = QStringLiteral("回复无法读取");
        return answer;
    }
    answer.converted = true;
    answer.point = {*x, *y};
    return answer;
}

QString batchUrl(const ServiceEndpoint& service, int from, const QStringList& coords, const QString& key)
{
    return RequestBuilder(service.baseUrl, QStringLiteral("/geoconv/v1/"))
        .encodedList(QStringLiteral("coords"), coords, QStringLiteral(";"))
        .raw(QStringLiteral("from"), QString::number(from))
        .raw(QStringLiteral("to"), QStringLiteral("5"))
        .raw(QStringLiteral("ak"), key)
        .url(service.securityKey);
}

int batchSource(int from)
{
    // Source 2 maps to 3. Every other source, 0 included, maps to 1.
    return from == FromOtherMaps ? 3 : 1;
}

QVector<Answer> readBatch(const ServiceReply& reply, int count)
{
    Answer failed;
    // All answers share one failed Answer, so each point reports the same reason.
    const auto allFailed = [&](const QString& why) {
        failed.failure = why;
        return QVector<Answer>(count, failed);
    };
    if (!reply.ok)
        return allFailed(reply.httpStatus != 0 ? QStringLiteral("HTTP %1").arg(reply.httpStatus) : reply.errorString);
    const std::optional<QJsonObject> object = MapServiceClient::parse(MapServiceClient::decodeBody(reply.body));
    const std::optional<QString> status = MapServiceClient::memberText(object, QStringLiteral("status"));
    if (!object || !status)
        return allFailed(QStringLiteral("回复无法读取"));
    if (*status != QLatin1String("0")) {
        // The reason text is taken from "message", then from "msg" if that is empty.
        QString message = MapServiceClient::memberText(object, QStringLiteral("message")).value_or(QString());
        if (message.isEmpty())
            message = MapServiceClient::memberText(object, QStringLiteral("msg")).value_or(QString());
        return allFailed(QStringLiteral("status ") + *status + (message.isEmpty() ? QString() : "：" + message));
    }
    const QJsonArray result = object->value(QStringLiteral("result")).toArray();
    // Answers pair with points by position, so a result array of any other length can't be matched
    // and fails every point.
    if (result.size() != count)
        return allFailed(QStringLiteral("回复无法读取"));
    QVector<Answer> answers;
    for (const QJsonValue v : result) {
        const QJsonValue x = v.toObject().value(QStringLiteral("x"));
        const QJsonValue y = v.toObject().value(QStringLiteral("y"));
        Answer a;
        // Unlike the single form, the values here must be JSON numbers. A string or a missing
        // member fails only that point, and the others are kept.
        if (x.isDouble() && y.isDouble()) {
            a.converted = true;
            a.point = {x.toDouble(), y.toDouble()};
        } else {
            a.failure = QStringLiteral("回复无法读取");
        }
        answers.append(a);
    }
    return answers;
}

} // namespace ConvertRequest
