#pragma once

// One address of the forward lookup: the address lookup that gives the point,
// its confidence and level, then the point lookup that gives the formatted
// address of what was found. No widgets; the tab's item step calls it and
// decides what to do with the list and the store.

#include "service/LookupReply.h"
#include "service/ServiceEndpoint.h"

#include <QString>

#include <functional>

class QObject;
class ServiceSession;

struct ForwardAnswer
{
    LookupReply reply;  // how the lookups went: the point lookup's reply when that left the item unsettled
    bool found = false; // an answer with coordinates: a result row, else a failure row
    QString lng;
    QString lat;
    QString confidence;
    QString level;
    QString formattedAddress;
};

namespace ForwardLookup {

// base "/geocoder/v2/?address=" encoded query "&output=json&ak=" key
// (current generation: "/geocoding/v3/?address=…")
QString addressLookupUrl(const ServiceEndpoint& service, const QString& queryText, const QString& key);
// base "/geocoder/v2/?location=" lat "," lng "&output=json&ak=" key, the parts
// encoded, the same request as the reverse pass's (ServiceEndpoint::pointLookupUrl)
// (current generation: "/reverse_geocoding/v3/?location=" lat "," lng "&output=json&pois=0&ak=" key)
QString pointLookupUrl(const ServiceEndpoint& service, const QString& lat, const QString& lng, const QString& key);

// "高" from 80, "中" from 50 to 79, "低" below or when not an integer.
QString precisionLabel(const QString& confidence);

// Reads the point, confidence and level from an address lookup reply (decoded
// text); `found` stays false when any of them is missing.
ForwardAnswer readAddressReply(const QString& replyText);
// The formatted address from a point lookup reply: "无" when the reply has no
// usable result, empty when the result has no formatted_address.
QString readPointReply(const QString& replyText);

// Both requests for one address, one after the other; `done` gets the answer.
// `queryText` is what is sent (trimmed, with the city prefix); `key` is the
// trimmed access key. The requests go out in `session` and belong to `context`.
void resolve(ServiceSession& session, const QString& queryText, const QString& key, QObject* context,
             std::function<void(const ForwardAnswer&)> done);

} // namespace ForwardLookup
