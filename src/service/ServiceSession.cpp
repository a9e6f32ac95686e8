#include "ServiceSession.h"

#include "RequestSigning.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QThread>

#include <filesystem>

ServiceSession::ServiceSession(const DataDir& dataDir, PassClock* clock)
    : m_file(dataDir.file(ServiceConfig::fileName()))
    , m_dataDir(dataDir)
    , m_ownClock(clock ? nullptr : std::make_unique<SystemPassClock>())
    , m_pace(clock ? *clock : *m_ownClock)
{
    refresh();
}

ServiceSession::~ServiceSession() = default;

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
