#pragma once

// Where the outside parties live: the map service host and the few other web
// addresses the program opens. Read from db/service.ini, section "set"; a missing
// file or key gives the real service's address, so pointing the program at the
// map service simulator is one line: host=127.0.0.1:18080.

#include "ServiceEndpoint.h"
#include "core/Failure.h"

#include <QString>

class DataDir;

struct ServiceConfig
{
    QString host;                            // ServiceHost, e.g. "api.map.baidu.com" or "127.0.0.1:18080"
    QString ipLocation;                      // the IP-location page of the city prefix
    QString keyConsole;                      // the page where access keys are issued
    QString jsApi;                           // the map script loader of the interactive map pages (they add its query)
    QString sprite;                          // the marker sprite image of the interactive map pages
    QString scheme = QStringLiteral("http"); // "http" or "https", for every service address
    ApiGeneration api = ApiGeneration::V2;   // the generation of the address lookups
    QString securityKey;                     // "sk": signs every request that carries a key; never shown
    double qps = 0;                          // requests a second per service; 0: no pace
    QString keys;                            // "keys": access keys, comma-separated; the selector starts with them
    bool cacheAnswers = true;                // "cache": a lookup answered before is not asked again
    int cacheDays = 90;                      // "cachedays": answers older than this are asked again
    bool waitForQuota = false;               // "waitquota": every key spent, the pass waits for the next day

    // scheme + "://" + host, the base of every request address.
    QString baseUrl() const { return scheme + QStringLiteral("://") + host; }
    ServiceEndpoint endpoint() const { return ServiceEndpoint(baseUrl(), api, securityKey); }

    // Chooses the generation of the address lookups: key "api" of db/service.ini,
    // the file's other keys kept.
    static Outcome saveApi(const DataDir& dataDir, ApiGeneration api);
    // Writes one key of section "set", the file's other keys kept.
    static Outcome saveValue(const DataDir& dataDir, const QString& key, const QString& value);

    static ServiceConfig defaults();
    // Reads the file; the program reads it through its ServiceSession, which
    // follows the file's changes.
    static ServiceConfig load(const DataDir& dataDir);
    static QString fileName() { return QStringLiteral("service.ini"); }
};
