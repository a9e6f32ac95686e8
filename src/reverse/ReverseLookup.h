#pragma once

// One coordinate line of the reverse lookup: the line split into latitude and
// longitude, the request, and the address and components read from the reply.
// No widgets; the tab's item step calls it.

#include "service/LookupReply.h"
#include "service/ServiceEndpoint.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class ServiceSession;

struct CoordinateParts
{
    QString lat; // as the line has them
    QString lng;
    double latValue = 0;
    double lngValue = 0;
};

struct ReverseAnswer
{
    LookupReply reply;
    bool found = false; // an answer with every member: a success row, else a no-result row
    QString formattedAddress;
    QString business;
    QString cityCode;
    QString province;
    QString city;
    QString district;
    QString street;
    QString streetNumber;
};

namespace ReverseLookup {

// The line trimmed, "，" read as ",", the first two parts between commas used
// unchanged (blanks next to a comma stay). Longitude first unless `latFirst`.
// Nothing unless both parts are numbers: such a line cannot be asked about.
std::optional<CoordinateParts> parseLine(const QString& line, bool latFirst);

// The entry box's hint: the order the pass reads a line in.
QString entryHint(bool latFirst);

// base "/geocoder/v2/?location=" lat "," lng "&output=json&ak=" key, the parts
// percent-encoded: the forward pass's point lookup (ServiceEndpoint::pointLookupUrl)
// (current generation: "/reverse_geocoding/v3/?location=…&pois=0&ak=…")
QString requestUrl(const ServiceEndpoint& service, const CoordinateParts& point, const QString& key);

// Reads the address and its components from a reply text.
ReverseAnswer readReply(const QString& replyText);

// The request for one point, sent in `session`; `done` gets the answer. The
// request belongs to `context`.
void resolve(ServiceSession& session, const CoordinateParts& point, const QString& key, QObject* context,
             std::function<void(const ReverseAnswer&)> done);

} // namespace ReverseLookup
