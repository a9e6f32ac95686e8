#pragma once

// How every request to the map service is sent and how its reply is read.
//
// A request is one HTTP GET without cookies, on one of the few network clients
// of its ServiceSession (connections are used again), at that session's pace. The read time-out bounds each wait for data, not the whole request;
// redirects are followed up to 15 in a row. Requests never wait: get() returns
// at once and the reply arrives later through the event loop, so any number of
// passes and jobs run side by side on the one thread, each at its own pace.
//
// Building addresses and reading replies are pure functions, tested on their own.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

struct ServiceReply
{
    bool ok = false;     // the whole body arrived with a 2xx status
    int httpStatus = 0;  // 0 when no HTTP answer came
    QString errorString; // why ok is false
    QByteArray body;     // the raw body
    QString contentType; // the reply's Content-Type header
    QString text;        // the body decoded from UTF-8 (getText only), each invalid byte as U+FFFD
};

using ReplyHandler = std::function<void(const ServiceReply&)>;

// One request in flight. It belongs to the context object given to get(): when
// the context goes (a window closes, a job is abandoned), the request is
// aborted with it and its handler is never called.
class QNetworkReply;
class QNetworkRequest;
class ServiceSession;

class ServiceRequest : public QObject
{
    Q_OBJECT

public:
    // Sends the GET; MapServiceClient::getBytes and getText below are the usual way in.
    // `url` is sent exactly as given (RequestBuilder builds and signs it).
    static ServiceRequest* send(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                                ReplyHandler done, const QString& contentType, bool decodeText);
    ~ServiceRequest() override;

    // Ends the request now; its handler is not called.
    void abort();

private:
    ServiceRequest(QObject* context, ReplyHandler done, bool decodeText);
    // Puts the request on the network (at once, or when its service's pace allows).
    void start(ServiceSession& session, const QNetworkRequest& get);
    void finish(ServiceReply reply);

    ReplyHandler m_done;
    bool m_decodeText;
    // The transfer; it belongs to its network client, and ends with this request.
    QPointer<QNetworkReply> m_reply;
};

namespace MapServiceClient {

constexpr int LookupTimeoutMs = 10000;
constexpr int SearchTimeoutMs = 30000;
constexpr int MaxRedirects = 15;
inline QString formContentType()
{
    return QStringLiteral("application/x-www-form-urlencoded");
}

// GET `url`; `done` gets the raw body bytes (images) once the request ends,
// never before get() has returned. `timeoutMs` 0 means no read time-out;
// `contentType`, when not empty, is sent as the Content-Type header.
ServiceRequest* getBytes(ServiceSession& session, const QString& url, int timeoutMs, QObject* context,
                         ReplyHandler done, const QString& contentType = QString());

// GET `url`; `done` gets the body decoded from UTF-8 into `text` as well.
ServiceRequest* getText(ServiceSession& session, const QString& url, int timeoutMs, QObject* context, ReplyHandler done,
                        const QString& contentType = QString());

// UTF-8, each byte that is not part of a valid sequence read as U+FFFD.
QString decodeBody(const QByteArray& body);

// UTF-8 percent-encoding of a query value: every byte of 0x80 and above or
// below 0x20, and the characters space # % * + < > & = ?, become "%" and two
// upper-case hex digits; every other byte stays as it is. ("&", "=" and "?"
// are escaped too: an address with them must not cut the query short.)
QString encodeValue(const QString& text);

// A strict JSON object document, or nothing.
std::optional<QJsonObject> parse(const QString& text);

// The text of member `name`: a string's characters; a number with a fraction at
// most 15 significant digits; an integer its digits; true/false/null as words;
// an object or array its compact JSON text. Nothing when `object` is nothing or
// has no such member.
std::optional<QString> memberText(const std::optional<QJsonObject>& object, const QString& name);

// The text of a JSON value by the same rules.
QString valueText(const QJsonValue& value);

// A member's text that counts as no result: empty, blank or "[]".
bool isEmptyResult(const QString& memberText);

// The "result" member of a reply text, read again from its own text as every
// nested member is: nothing when the reply has no result (absent, empty, blank
// or "[]"), an object without members when the result is not an object.
std::optional<QJsonObject> resultOf(const QString& replyText);

// The "ak" parameter: the key selector's text without surrounding blanks.
QString accessKey(const QString& selectorText);

} // namespace MapServiceClient
