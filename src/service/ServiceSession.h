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

#include "KeyRing.h"
#include "RequestPace.h"
#include "ServiceConfig.h"
#include "ServiceEndpoint.h"
#include "core/DataDir.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>

class AnswerCache;
class QNetworkAccessManager;
class QTimer;
class ResultStore;
class SharedAnswer;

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

    // The access keys and what each has spent today.
    KeyRing& keys() { return m_keys; }
    // The key the next request goes out with, of the key selector's text.
    QString key(const QString& selectorText) { return m_keys.pick(selectorText); }
    // One request went out on the network: counted for its key ("ak").
    void countRequest(const QString& url);
    // The clock of the pace and of the keys' day.
    PassClock& clock() { return m_clock; }

    // The store the answers and the key counts are kept in; none before this
    // is called (a test's session, or a store not open yet keeps them in memory).
    void attachStore(ResultStore* store);
    // The answers kept, when the settings say to use them; else none.
    AnswerCache* cache();
    // Writes what is kept in memory (answers, key counts) to the store.
    void flush();
    // Forgets every kept answer (also while the settings do not use them).
    Outcome clearAnswers();

    // A lookup of `request` already on its way, whose reply another item may share.
    SharedAnswer* sharedAnswer(const QString& request) const { return m_shared.value(request); }
    void setSharedAnswer(const QString& request, SharedAnswer* shared);
    void dropSharedAnswer(const QString& request, SharedAnswer* shared);
    // The parent of what outlives one item's requests (a shared lookup); it ends with the session.
    QObject* requestsOwner();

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
    PassClock& m_clock;
    RequestPace m_pace;
    KeyRing m_keys;
    ResultStore* m_store = nullptr;
    std::unique_ptr<AnswerCache> m_cache;
    qint64 m_countsDay = -1; // the day whose stored counts the key ring holds
    QTimer* m_flushTimer = nullptr;
    QHash<QString, SharedAnswer*> m_shared;
    QObject m_clientsOwner; // parent of the shared clients; they end with the session
    QList<QNetworkAccessManager*> m_clients;
    int m_next = 0;
};
