#pragma once

// Everything the program's requests to the map service share, for one run of
// the program (one main window) or one test: the settings of db/service.ini,
// the pace of the requests per service, the security key that signs them, and
// the network clients they go out on. The main window owns it and hands it to
// the tabs and windows that send requests; nothing of it is global.
//
// The session follows db/service.ini while it runs: whenever it is asked for
// its settings, its endpoint or its pace (that is, for every request, at the
// start of every item, pass and job), it checks the file's time and size and
// reads it again when they changed. A new "qps" sets the pace at once, a new
// host or generation goes into the next address built, with no restart.

#include "RequestPace.h"
#include "ServiceConfig.h"
#include "ServiceEndpoint.h"
#include "core/DataDir.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>

class QNetworkAccessManager;

class ServiceSession
{
public:
    // The pace goes by `clock` (a test's), by the system clock without one.
    explicit ServiceSession(const DataDir& dataDir, PassClock* clock = nullptr);
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // The settings as db/service.ini holds them now.
    const ServiceConfig& settings();
    // Base, generation and security key of the address lookups and every other request.
    ServiceEndpoint endpoint();
    // The pace of this session's requests, at the rate the settings hold now.
    RequestPace& pace();

    // An address read back from the store (a panorama address stored with its
    // row), signed over what the network layer will send of it.
    QString signStored(const QString& url);

    // The network client the next request goes out on, taken in turn. A
    // request sent from a thread other than the one the session was made on
    // gets a client of its own, a child of `request`.
    QNetworkAccessManager* networkClient(QObject* request);

private:
    // Reads db/service.ini again when it changed since the last read.
    void refresh();

    QString m_file;
    DataDir m_dataDir;
    bool m_read = false;
    bool m_existed = false;
    std::filesystem::file_time_type m_modified;
    std::uintmax_t m_size = 0;
    ServiceConfig m_settings;
    std::unique_ptr<PassClock> m_ownClock;
    RequestPace m_pace;
    QObject m_clientsOwner; // parent of the shared clients; they end with the session
    QList<QNetworkAccessManager*> m_clients;
    int m_next = 0;
};
