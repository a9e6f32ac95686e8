#include "MapServiceClient.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>

namespace MapServiceClient {

ServiceReply fetchBytes(const QString& url, int timeoutMs, const QString& contentType)
{
    ServiceReply result;
    const QUrl address(url, QUrl::TolerantMode);
    if (!address.isValid()) {
        result.errorString = QStringLiteral("无效的地址：") + url;
        return result;
    }

    // A fresh client per request: no connection, cookie or cache outlives it.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);

    QPointer<QNetworkReply> reply = manager.get(request);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!reply) {
        result.errorString = QStringLiteral("请求被中断");
        return result;
    }
    if (!reply->isFinished()) {
        // The application is quitting and ended every event loop.
        reply->abort();
        result.errorString = QStringLiteral("请求被中断");
        delete reply;
        return result;
    }

    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (reply->error() != QNetworkReply::NoError) {
        // A read time-out shows as OperationCanceledError; every error is a
        // transport failure all the same.
        result.errorString = reply->errorString();
    } else if (result.httpStatus < 200 || result.httpStatus > 299) {
        result.errorString = QStringLiteral("HTTP %1").arg(result.httpStatus);
    } else {
        result.ok = true;
    }
    delete reply;
    return result;
}

ServiceReply fetchReply(const QString& url, int timeoutMs, const QString& contentType)
{
    ServiceReply result = fetchBytes(url, timeoutMs, contentType);
    if (result.ok)
        result.text = decodeBody(result.body);
    return result;
}

QString decodeBody(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text;
}

QString encodeValue(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        const bool escape = b >= 0x80 || b < 0x20 || b == ' ' || b == '#' || b == '%' || b == '*' || b == '+'
                            || b == '<' || b == '>' || b == '&' || b == '=' || b == '?';
        if (escape) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        } else {
            out += QLatin1Char(ch);
        }
    }
    return out;
}

std::optional<QJsonObject> parse(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString valueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Double: {
        // Integers keep their digits; fractions keep at most 15 significant
        // digits, trailing zeros dropped (116.30815063007148 -> 116.308150630071).
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return QString::number(v.toLongLong());
        return QString::number(value.toDouble(), 'g', 15);
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

std::optional<QString> memberText(const std::optional<QJsonObject>& object, const QString& name)
{
    if (!object)
        return std::nullopt;
    const QJsonValue value = object->value(name);
    if (value.isUndefined())
        return std::nullopt;
    return valueText(value);
}

bool isEmptyResult(const QString& memberText)
{
    const QString t = memberText.trimmed();
    return t.isEmpty() || t == QLatin1String("[]");
}

QString accessKey(const QString& selectorText)
{
    return selectorText.trimmed();
}

} // namespace MapServiceClient
