#pragma once

// One address of the forward lookup: the address lookup that gives the point,
// its confidence and level, then the point lookup that gives the formatted
// address of what was found. No widgets; the tab's item step calls it and
// decides what to do with the list and the store.

#include "service/ReplyStatus.h"

#include <QString>

struct ForwardAnswer
{
    enum Kind {
        Resolved,          // coordinates came back: store a result row
        NoResult,          // the service answered about the address without a result: store a failure row
        TransportFailure,  // no answer at all: keep the address, try again
        Busy,              // too many concurrent requests: keep the address, try again
        Refused,           // key, permission or quota refused: keep the address, stop the pass
    };

    Kind kind = NoResult;
    QString lng;
    QString lat;
    QString confidence;
    QString level;
    QString formattedAddress;
    QString transportError;
    ReplyStatus status;
};

namespace ForwardLookup {

// "http://host/geocoder/v2/?address=" encoded query "&output=json&ak=" key
QString addressLookupUrl(const QString& baseUrl, const QString& queryText, const QString& key);
// "http://host/geocoder/v2/?location=" lat "," lng "&output=json&ak=" key
QString pointLookupUrl(const QString& baseUrl, const QString& lat, const QString& lng, const QString& key);

// "高" from 80, "中" from 50 to 79, "低" below or when not an integer.
QString precisionLabel(const QString& confidence);

// Reads an address lookup reply (decoded text). Never TransportFailure.
ForwardAnswer readAddressReply(const QString& replyText);
// The formatted address from a point lookup reply: "无" when the reply has no
// usable result, empty when the result has no formatted_address.
QString readPointReply(const QString& replyText);

// Both requests for one address. `queryText` is what is sent (trimmed, with
// the city prefix); `key` is the trimmed access key.
ForwardAnswer resolve(const QString& baseUrl, const QString& queryText, const QString& key);

} // namespace ForwardLookup
