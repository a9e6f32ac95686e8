#include "ServiceSession.h"

#include "RequestSigning.h"
#include "core/AnswerCache.h"
#include "core/KeyUseTable.h"
#include "core/ResultStore.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QThread>
#include <QTimer>

#include <filesystem>

ServiceSession::ServiceSession(const DataDir& dataDir, PassClock* clock)
    : m_file(dataDir.file(ServiceConfig::fileName()))
    , m_dataDir(dataDir)
    , m_ownClock(clock ? nullptr : std::make_unique<SystemPassClock>())
    , m_clock(clock ? *clock : *m_ownClock)
    , m_pace(m_clock)
    , m_keys(m_clock)
{
    refresh();
}

ServiceSession::~ServiceSession()
{
    flush();
}

void ServiceSession::countRequest(const QString& url)
{
    const QString key = KeyRing::keyInUrl(url);
    if (!key.isEmpty())
        m_keys.count(key);
}

void ServiceSession::attachStore(ResultStore* store)
{
    m_store = store;
    m_cache = store ? std::make_unique<AnswerCache>(store) : nullptr;
    m_countsDay = -1;
    if (!m_flushTimer) {
        // What a pass keeps (answers, counts) goes to the disk once a second, not once a request.
        m_flushTimer = new QTimer(&m_clientsOwner);
        m_flushTimer->setInterval(1000);
        QObject::connect(m_flushTimer, &QTimer::timeout, &m_clientsOwner, [this] { flush(); });
        m_flushTimer->start();
    }
}

AnswerCache* ServiceSession::cache()
{
    return settings().cacheAnswers ? m_cache.get() : nullptr;
}

Outcome ServiceSession::clearAnswers()
{
    return m_cache ? m_cache->clear() : Outcome();
}

void ServiceSession::flush()
{
    if (!m_store || !m_store->isOpen())
        return;
    if (m_cache && m_cache->hasUnwritten())
        (void)m_cache->flush(); // kept for the next flush when it fails
    const qint64 today = m_keys.today();
    if (m_countsDay != today) {
        // The day's counts as stored (another run of the program may have made requests today).
        if (const auto stored = KeyUseTable::load(m_store, today); stored) {
            m_keys.loadToday(*stored);
            m_countsDay = today;
        }
    }
    if (m_countsDay != today)
        return; // the stored counts could not be read: writing ours would replace them
    const QHash<QString, qint64> changed = m_keys.takeChanged();
    if (!changed.isEmpty())
        (void)KeyUseTable::save(m_store, today, changed);
}

QObject* ServiceSession::requestsOwner()
{
    return &m_clientsOwner;
}

void ServiceSession::setSharedAnswer(const QString& request, SharedAnswer* shared)
{
    m_shared.insert(request, shared);
}

void ServiceSession::dropSharedAnswer(const QString& request, SharedAnswer* shared)
{
    if (m_shared.value(request) == shared)
        m_shared.remove(request);
}

void ServiceSession::refresh()
{
    // The file system's own time (finer than milliseconds) and the size: a
    // look at the file, no read, for every request.
    std::error_code error;
    const std::filesystem::path path(m_file.toStdU16String());
    const auto modified = std::filesystem::last_write_time(path, error);
    const bool exists = !error;
    const auto size = exists ? std::filesystem::file_size(path, error) : std::uintmax_t(0);
    if (m_read && exists == m_existed && (!exists || (modified == m_modified && size == m_size)))
        return;
    m_read = true;
    m_existed = exists;
    m_modified = modified;
    m_size = size;
    const double rateBefore = m_settings.qps;
    m_settings = ServiceConfig::load(m_dataDir);
    if (m_settings.qps != rateBefore || m_pace.rate() != m_settings.qps)
        m_pace.setRate(m_settings.qps);
}

const ServiceConfig& ServiceSession::settings()
{
    refresh();
    return m_settings;
}

ServiceEndpoint ServiceSession::endpoint()
{
    return settings().endpoint();
}

RequestPace& ServiceSession::pace()
{
    refresh();
    return m_pace;
}

QString ServiceSession::signStored(const QString& url)
{
    return RequestSigning::sign(url, settings().securityKey);
}

QNetworkAccessManager* ServiceSession::networkClient(QObject* request)
{
    // Connections to the service are used again by the next request, with no
    // new client, thread or handshake each time; several clients, so that a
    // client's limit of six connections to one host does not bound a pass
    // that keeps many requests out.
    constexpr int Clients = 8;
    const auto fresh = [](QObject* parent) {
        auto* manager = new QNetworkAccessManager(parent);
        manager->setProxy(QNetworkProxy::NoProxy);
        return manager;
    };
    if (QThread::currentThread() != m_clientsOwner.thread())
        return fresh(request);
    if (m_clients.size() < Clients) {
        QNetworkAccessManager* client = fresh(&m_clientsOwner);
        // Connections kept for the next request are closed while the program
        // still runs, not by Qt's own clean-up after it.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, client, &QNetworkAccessManager::clearConnectionCache);
        m_clients.append(client);
    }
    m_next = (m_next + 1) % int(m_clients.size());
    return m_clients.at(m_next);
}
