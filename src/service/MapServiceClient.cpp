#include "MapServiceClient.h"

#include "RequestPace.h"
#include "ServiceSession.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

ServiceRequest::ServiceRequest(QObject* context, ReplyHandler done, bool decodeText)
    : QObject(context)
    , m_done(std::move(done))
    , m_decodeText(decodeText)
{
}

ServiceRequest::~ServiceRequest()
{
    if (!m_reply)
        return;
    // The transfer ends with the request; its own signals no longer reach it.
    QObject::disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
}

ServiceRequest* ServiceRequest::send(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                                     ReplyHandler done, const QString& contentType, bool decodeText)
{
    auto* request = new ServiceRequest(context, std::move(done), decodeText);
    const QUrl address(url, QUrl::TolerantMode);
    if (!address.isValid()) {
        ServiceReply failed;
        failed.errorString = QStringLiteral("无效的地址：") + url;
        // Like every other outcome, from the event loop, after send() has returned.
        QTimer::singleShot(0, request, [request, failed] { request->finish(failed); });
        return request;
    }

    QNetworkRequest get(address);
    get.setTransferTimeout(timeoutMs);
    get.setMaximumRedirectsAllowed(MapServiceClient::MaxRedirects);
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    get.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // No cookie is kept or sent: every request stands on its own.
    get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!contentType.isEmpty())
        get.setHeader(QNetworkRequest::ContentTypeHeader, contentType);

    // With a pace set, the request waits for its service's next free slot.
    session.pace().schedule(url, request, [request, &session, get, url] {
        // A key the service called spent while the request waited for its turn
        // is not asked again: the request ends with the service's own refusal.
        if (const QByteArray refusal = session.keys().refusalOf(KeyRing::keyInUrl(url)); !refusal.isEmpty()) {
            ServiceReply spent;
            spent.ok = true;
            spent.httpStatus = 200;
            spent.body = refusal;
            request->finish(spent);
            return;
        }
        session.countRequest(url); // what the key has used today
        request->start(session, get);
    });
    return request;
}

void ServiceRequest::start(ServiceSession& session, const QNetworkRequest& get)
{
    ServiceRequest* request = this;
    QNetworkReply* reply = session.networkClient(request)->get(get);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, request, [request, reply] {
        ServiceReply result;
        result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        // An error status says it all (and Qt's text would repeat the address, key included).
        const bool statusSaysIt = result.httpStatus >= 400;
        if (!statusSaysIt && reply->error() != QNetworkReply::NoError) {
            // A read time-out shows as OperationCanceledError; every error is a
            // transport failure all the same.
            result.errorString = reply->errorString();
        } else if (result.httpStatus < 200 || result.httpStatus > 299) {
            result.errorString = QStringLiteral("HTTP %1").arg(result.httpStatus);
        } else {
            result.ok = true;
        }
        request->finish(std::move(result));
    });
}

void ServiceRequest::finish(ServiceReply reply)
{
    if (!m_done)
        return;
    if (reply.ok && m_decodeText)
        reply.text = MapServiceClient::decodeBody(reply.body);
    // Taken first, so that the handler runs once even if it ends this request's context.
    const ReplyHandler done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    done(reply);
}

void ServiceRequest::abort()
{
    m_done = nullptr;
    // Deleting the reply with the request aborts the transfer.
    deleteLater();
}

namespace MapServiceClient {

ServiceRequest* getBytes(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                         ReplyHandler done, const QString& contentType)
{
    return ServiceRequest::send(session, url, timeoutMs, context, std::move(done), contentType, false);
}

ServiceRequest* getText(ServiceSession& session, const QString& url, int timeoutMs, QObject* context, ReplyHandler done,
                        const QString& contentType)
{
    return ServiceRequest::send(session, url, timeoutMs, context, std::move(done), contentType, true);
}

QString decodeBody(const QByteArray& body)
{
    // Lenient: one stray byte in a field nobody reads must not void the answer.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    return decoder.decode(body);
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

std::optional<QJsonObject> resultOf(const QString& replyText)
{
    const auto resultText = memberText(parse(replyText), QStringLiteral("result"));
    if (!resultText || isEmptyResult(*resultText))
        return std::nullopt;
    return parse(*resultText).value_or(QJsonObject());
}

QString accessKey(const QString& selectorText)
{
    return selectorText.trimmed();
}

} // namespace MapServiceClient
