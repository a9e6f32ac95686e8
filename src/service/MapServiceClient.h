#pragma once

// How every request to the map service is sent and how its reply is read.
//
// A request is one HTTP GET on a fresh network client that lives only for that
// request. The read time-out bounds each wait for data, not the whole request;
// redirects are followed up to 15 in a row. While a request waits, the event
// loop keeps running, so the window stays responsive and a stop click is seen.
//
// Building addresses and reading replies are pure functions, tested on their own.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

struct ServiceReply
{
    bool ok = false;        // the whole body arrived with a 2xx status
    int httpStatus = 0;     // 0 when no HTTP answer came
    QString errorString;    // why ok is false
    QByteArray body;        // the raw body
    QString contentType;    // the reply's Content-Type header
    QString text;           // the body decoded from UTF-8 (fetchReply only); empty when not valid UTF-8
};

namespace MapServiceClient {

constexpr int LookupTimeoutMs = 10000;
constexpr int SearchTimeoutMs = 30000;
constexpr int MaxRedirects = 15;
inline QString formContentType() { return QStringLiteral("application/x-www-form-urlencoded"); }

// GET `url` and return the raw body bytes (images). `timeoutMs` 0 means no read
// time-out; `contentType`, when not empty, is sent as the Content-Type header.
ServiceReply fetchBytes(const QString& url, int timeoutMs, const QString& contentType = QString());

// GET `url` and decode the body from UTF-8 into `text`.
ServiceReply fetchReply(const QString& url, int timeoutMs, const QString& contentType = QString());

// Strict UTF-8; anything malformed gives empty text.
QString decodeBody(const QByteArray& body);

// UTF-8 percent-encoding of a query value: every byte of 0x80 and above or
// below 0x20, and the characters space # % * + < > & = ?, become "%" and two
// upper-case hex digits; every other byte stays as it is.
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

// The "ak" parameter: the key selector's text without surrounding blanks.
QString accessKey(const QString& selectorText);

} // namespace MapServiceClient
