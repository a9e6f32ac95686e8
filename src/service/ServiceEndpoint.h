#pragma once

// Which generation of the service's address lookups a request goes to. Keys
// created since June 2019 may no longer use the old lookup ("v2", where one
// path answers both ways) and must use the current pair ("v3"), which answers
// with the same fields.

#include <QString>

struct LookupReply;

enum class ApiGeneration { V2, V3 };

// Where the requests go and how they are signed: what an address builder needs.
struct ServiceEndpoint
{
    QString baseUrl; // scheme "://" host
    ApiGeneration api = ApiGeneration::V2;
    QString securityKey; // signs every request that carries an access key; empty: none

    explicit ServiceEndpoint(QString base = QString(), ApiGeneration generation = ApiGeneration::V2,
                             QString signingKey = QString())
        : baseUrl(std::move(base))
        , api(generation)
        , securityKey(std::move(signingKey))
    {
    }

    // "/geocoder/v2/" or "/geocoding/v3/": an address to its point.
    QString addressLookupPath() const;
    // "/geocoder/v2/" or "/reverse_geocoding/v3/": a point to its address.
    QString pointLookupPath() const;

    // The address lookup: "address=" the address encoded, "&output=json&ak=" key, signed.
    QString addressLookupUrl(const QString& address, const QString& key) const;
    // The point lookup of both passes: "location=" lat "," lng, each part
    // encoded (a "#", "&" or "+" in a typed part cannot change the query),
    // "&output=json", for the current generation "&pois=0" (no nearby places),
    // "&ak=" key, signed.
    QString pointLookupUrl(const QString& lat, const QString& lng, const QString& key) const;

    // A refusal of an old-generation lookup that may mean the key is too new
    // for it gets a line that says where to choose the current one.
    void explainRefusal(LookupReply& reply) const;

    // "v2" or "v3" as db/service.ini holds it; anything else reads as "v2".
    static ApiGeneration parse(const QString& text);
    static QString name(ApiGeneration api);
};
