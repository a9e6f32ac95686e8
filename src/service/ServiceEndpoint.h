#pragma once

// Which generation of the service's address lookups a request goes to. Keys
// created since June 2019 may no longer use the old lookup ("v2", where one
// path answers both ways) and must use the current pair ("v3"), which answers
// with the same fields.

#include <QString>

struct LookupReply;

enum class ApiGeneration { V2, V3 };

struct ServiceEndpoint
{
    QString baseUrl; // scheme "://" host
    ApiGeneration api = ApiGeneration::V2;

    explicit ServiceEndpoint(QString base = QString(), ApiGeneration generation = ApiGeneration::V2)
        : baseUrl(std::move(base))
        , api(generation)
    {
    }

    // "/geocoder/v2/" or "/geocoding/v3/": an address to its point.
    QString addressLookupPath() const;
    // "/geocoder/v2/" or "/reverse_geocoding/v3/": a point to its address.
    QString pointLookupPath() const;

    // A refusal of an old-generation lookup that may mean the key is too new
    // for it gets a line that says where to choose the current one.
    void explainRefusal(LookupReply& reply) const;

    // "v2" or "v3" as db/service.ini holds it; anything else reads as "v2".
    static ApiGeneration parse(const QString& text);
    static QString name(ApiGeneration api);
};
