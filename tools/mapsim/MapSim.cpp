#include "MapSim.h"

#include "Replies.h"
#include "Text.h"

#include <httplib.h>

#ifdef __unix__
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

// How the server treats a request:
//  1. /_sim/... are control requests (fault setup, request log, reset, redirect
//     hops). They are never recorded and never faulted.
//  2. A request carrying the parameter _sim_pass is the last hop of a redirect
//     chain coming back to its original target: it is answered normally, not
//     recorded (the original was recorded when it first came in) and not faulted.
//  3. Every other request is recorded first, then the first pending fault whose
//     path prefix matches takes one of its counts and decides the answer.
//     Without a fault the endpoint answers normally (Replies.cpp).

namespace mapsim {

using text::json::Object;

namespace {

constexpr const char* kPassMarker = "_sim_pass";

// Headers the HTTP library adds to each request for its own use; the client never sent them.
bool isLibraryHeader(const std::string& lowerName)
{
    return lowerName == "remote_addr" || lowerName == "remote_port" || lowerName == "local_addr"
           || lowerName == "local_port";
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string withPassMarker(const std::string& target)
{
    return target + (target.find('?') == std::string::npos ? "?" : "&") + kPassMarker + "=1";
}

void send(httplib::Response& res, const Reply& reply)
{
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        res.set_header(name, value);
    res.set_content(reply.body, reply.contentType);
}

void sendJson(httplib::Response& res, int status, const std::string& body)
{
    res.status = status;
    res.set_content(body, kJsonType);
}

// One hop of a redirect chain: `left` redirects remain, this one included.
void redirect(httplib::Response& res, const std::string& target, long long left)
{
    const std::string location =
        left <= 1 ? withPassMarker(target)
                  : "/_sim/redirect?left=" + std::to_string(left - 1) + "&to=" + text::percentEncode(target);
    res.status = 302;
    res.set_header("Location", location);
    res.set_content("Found", "text/plain; charset=utf-8");
}

std::string pairsJson(const std::multimap<std::string, std::string>& pairs)
{
    std::vector<std::string> items;
    for (const auto& [k, v] : pairs)
        items.push_back(text::json::array({text::json::str(text::toUtf8(k)), text::json::str(text::toUtf8(v))}));
    return text::json::array(items);
}

std::string requestJson(const Request& r)
{
    // Bytes that are not UTF-8 (a raw GBK keyword, say) are shown read as GBK.
    return Object()
        .str("method", r.method)
        .str("path", text::toUtf8(r.path))
        .str("target", text::toUtf8(r.target))
        .str("query", text::toUtf8(r.query))
        .raw("params", pairsJson(r.params))
        .raw("headers", pairsJson(r.headers));
}

std::optional<FaultKind> faultKindNamed(const std::string& name)
{
    if (name == "delay")
        return FaultKind::Delay;
    if (name == "http500")
        return FaultKind::Http500;
    if (name == "httpstatus")
        return FaultKind::HttpStatus;
    if (name == "redirect")
        return FaultKind::RedirectChain;
    if (name == "malformed")
        return FaultKind::MalformedJson;
    if (name == "utf8")
        return FaultKind::InvalidUtf8;
    if (name == "status")
        return FaultKind::ErrorStatus;
    if (name == "sized")
        return FaultKind::SizedBody;
    return std::nullopt;
}

} // namespace

struct Server::Impl
{
    mutable std::mutex mu; // guards data, faults, records
    Catalogue data;
    // What requests read: a copy of `data` made on the first request after a
    // change, shared by the requests until the next change.
    mutable std::shared_ptr<const Catalogue> published;
    std::deque<Fault> faults;
    std::vector<Request> records;
    std::string securityKey;
    int quota = 0;
    int quotaRefused = 0;
    std::map<std::string, std::deque<long long>> recent; // per service, arrival times within the last second
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    int port = 0;
    std::string host;

    std::mutex sleepMu; // guards stopping; Delay faults sleep on sleepCv
    std::condition_variable sleepCv;
    bool stopping = false;

    void handle(const httplib::Request& req, httplib::Response& res);
    void control(const std::string& path, const text::Params& params, httplib::Response& res);
    void applyFault(const Fault& fault, const std::string& target, const std::string& path, const text::Params& params,
                    httplib::Response& res);
    std::optional<Fault> takeFault(const std::string& path, const text::Params& params);
    bool sleepFor(int ms);
    bool start(std::unique_ptr<httplib::Server> server, int port, const std::string& host);
    bool signatureFails(const std::string& target, const text::Params& params) const;
    bool overQuota(const std::string& path);
    Reply normalAnswer(const std::string& path, const text::Params& params) const;
};

Reply Server::Impl::normalAnswer(const std::string& path, const text::Params& params) const
{
    std::shared_ptr<const Catalogue> snapshot;
    {
        std::lock_guard lock(mu);
        if (!published)
            published = std::make_shared<const Catalogue>(data);
        snapshot = published;
    }
    return answer(path, params, *snapshot);
}

std::optional<Fault> Server::Impl::takeFault(const std::string& path, const text::Params& params)
{
    std::lock_guard lock(mu);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->count == 0 || path.compare(0, it->pathPrefix.size(), it->pathPrefix) != 0)
            continue;
        if (!it->paramName.empty()) {
            const auto param = params.find(it->paramName);
            if (param == params.end() || param->second != it->paramValue)
                continue;
        }
        Fault taken = *it;
        if (it->count > 0 && --it->count == 0)
            faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

bool Server::Impl::sleepFor(int ms)
{
    std::unique_lock lock(sleepMu);
    return !sleepCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
}

void Server::Impl::handle(const httplib::Request& req, httplib::Response& res)
{
    // Replies go out uncompressed whatever the client accepts: the HTTP library
    // would otherwise compress text bodies (the IP page, redirects), and the
    // program reads the bytes as the service sends them. The request object is
    // the library's own, non-const one; only this header is dropped, after the
    // headers as received have been kept for the record.
    const httplib::Headers received = req.headers;
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");

    // The request line's target as it came over the wire, still percent-encoded.
    const std::string target = req.target;
    const size_t q = target.find('?');
    const std::string rawPath = target.substr(0, q);
    const std::string query = q == std::string::npos ? std::string() : target.substr(q + 1);
    const std::string path = text::percentDecode(rawPath, false);
    text::Params params = text::parseQuery(query);

    if (path.compare(0, 6, "/_sim/") == 0) {
        control(path, params, res);
        return;
    }

    const bool passing = params.count(kPassMarker) > 0;
    if (passing) {
        params.erase(kPassMarker);
    } else {
        Request record;
        record.method = req.method;
        record.path = path;
        record.target = target;
        record.query = query;
        record.params = params;
        record.atMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        for (const auto& [name, value] : received) {
            std::string key = lower(name);
            if (!isLibraryHeader(key))
                record.headers.emplace(std::move(key), value);
        }
        std::lock_guard lock(mu);
        records.push_back(std::move(record));
    }

    if (!passing && overQuota(path)) {
        sendJson(res, 200, Object().integer("status", 401).str("message", "当前并发量已经超过约定并发配额，限制访问"));
        return;
    }
    if (!passing && signatureFails(target, params)) {
        sendJson(res, 200, Object().integer("status", 211).str("message", "APP SN校验失败"));
        return;
    }
    if (req.method != "GET" && req.method != "HEAD") {
        res.status = 405;
        res.set_content("Method Not Allowed", "text/plain; charset=utf-8");
        return;
    }
    if (!passing) {
        if (const auto fault = takeFault(path, params)) {
            applyFault(*fault, target, path, params, res);
            return;
        }
    }
    send(res, normalAnswer(path, params));
}

void Server::Impl::applyFault(const Fault& fault, const std::string& target, const std::string& path,
                              const text::Params& params, httplib::Response& res)
{
    switch (fault.kind) {
    case FaultKind::Delay:
        if (!sleepFor(fault.delayMs)) { // the server is stopping
            res.status = 503;
            return;
        }
        send(res, normalAnswer(path, params));
        return;
    case FaultKind::Http500:
        res.status = 500;
        res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html; charset=utf-8");
        return;
    case FaultKind::HttpStatus:
        res.status = fault.httpStatus;
        res.set_content("<html><body><h1>" + std::to_string(fault.httpStatus) + "</h1></body></html>",
                        "text/html; charset=utf-8");
        return;
    case FaultKind::RedirectChain:
        if (fault.redirects <= 0)
            send(res, normalAnswer(path, params));
        else
            redirect(res, target, fault.redirects);
        return;
    case FaultKind::MalformedJson:
        sendJson(res, 200, R"({"status":0,"result":{"location":{"lng":116.3081)");
        return;
    case FaultKind::InvalidUtf8: {
        Reply reply = normalAnswer(path, params);
        const std::string note = "\"note\":\"" + fault.badBytes + "\"";
        std::string body;
        if (reply.contentType == kJsonType && reply.body.size() >= 2 && reply.body.front() == '{')
            body = "{" + note + (reply.body == "{}" ? "" : ",") + reply.body.substr(1);
        else
            body = "{\"status\":0," + note + "}";
        sendJson(res, 200, body);
        return;
    }
    case FaultKind::ErrorStatus:
        sendJson(res, 200,
                 Object().integer("status", fault.status).str(fault.useMsg ? "msg" : "message", fault.message));
        return;
    case FaultKind::SizedBody: {
        Reply reply = normalAnswer(path, params);
        reply.body.resize(size_t(std::max(0, fault.bodySize)), '\0');
        send(res, reply);
        return;
    }
    }
}

void Server::Impl::control(const std::string& path, const text::Params& params, httplib::Response& res)
{
    using text::param;
    if (path == "/_sim/redirect") {
        const auto to = param(params, "to");
        if (!to || to->empty() || to->front() != '/') {
            sendJson(res, 400, R"({"ok":false,"error":"to must be a path"})");
            return;
        }
        redirect(res, *to, text::toInteger(param(params, "left").value_or("1")).value_or(1));
        return;
    }
    if (path == "/_sim/fault") {
        const auto kind = faultKindNamed(param(params, "kind").value_or(""));
        if (!kind) {
            sendJson(
                res, 400,
                R"({"ok":false,"error":"kind must be delay, http500, httpstatus, redirect, malformed, utf8, status or sized"})");
            return;
        }
        Fault f;
        f.kind = *kind;
        const auto integer = [&](const char* name, int fallback) {
            const auto v = param(params, name);
            return v ? int(text::toInteger(*v).value_or(fallback)) : fallback;
        };
        f.count = integer("count", f.count);
        f.pathPrefix = param(params, "path").value_or("");
        f.delayMs = integer("delay", f.delayMs);
        f.redirects = integer("redirects", f.redirects);
        f.status = integer("status", f.status);
        f.httpStatus = integer("http", f.httpStatus);
        f.bodySize = integer("size", f.bodySize);
        if (const auto m = param(params, "message"))
            f.message = text::toUtf8(*m);
        f.useMsg = param(params, "msg").value_or("0") == "1";
        if (const auto b = param(params, "bytes"))
            f.badBytes = *b;
        size_t pending;
        {
            std::lock_guard lock(mu);
            faults.push_back(f);
            pending = faults.size();
        }
        sendJson(res, 200, Object().raw("ok", "true").integer("pending", static_cast<long long>(pending)));
        return;
    }
    if (path == "/_sim/requests") {
        const std::string prefix = param(params, "path").value_or("");
        std::vector<std::string> items;
        {
            std::lock_guard lock(mu);
            for (const Request& r : records)
                if (r.path.compare(0, prefix.size(), prefix) == 0)
                    items.push_back(requestJson(r));
        }
        sendJson(res, 200, text::json::array(items));
        return;
    }
    if (path == "/_sim/reset") {
        {
            std::lock_guard lock(mu);
            faults.clear();
            records.clear();
        }
        sendJson(res, 200, R"({"ok":true})");
        return;
    }
    sendJson(res, 404, R"({"ok":false,"error":"unknown control path"})");
}

Server::Server()
    : d(std::make_unique<Impl>())
{
    d->data.places = builtinPlaces();
    d->data.ipLocationBody = defaultIpLocationBody();
}

Server::~Server()
{
    stop();
}

bool Server::Impl::signatureFails(const std::string& target, const text::Params& params) const
{
    std::string key;
    {
        std::lock_guard lock(mu);
        key = securityKey;
    }
    if (key.empty() || params.count("ak") == 0)
        return false;
    const size_t at = target.rfind("&sn=");
    if (at == std::string::npos || target.find('&', at + 1) != std::string::npos)
        return true; // no signature, or not the last parameter
    const QByteArray form =
        QByteArray::fromStdString(target.substr(0, at) + key).toPercentEncoding().replace("%20", "+");
    const QByteArray expected = QCryptographicHash::hash(form, QCryptographicHash::Md5).toHex();
    return target.substr(at + 4) != expected.toStdString();
}

bool Server::Impl::overQuota(const std::string& path)
{
    std::lock_guard lock(mu);
    if (quota <= 0)
        return false;
    const size_t from = path.find_first_not_of('/');
    const std::string service =
        from == std::string::npos ? std::string() : path.substr(from, path.find('/', from) - from);
    const long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::deque<long long>& times = recent[service];
    while (!times.empty() && times.front() <= now - 1000)
        times.pop_front();
    if (int(times.size()) >= quota) {
        ++quotaRefused;
        return true;
    }
    times.push_back(now);
    return false;
}

void Server::setQuota(int perSecond)
{
    std::lock_guard lock(d->mu);
    d->quota = perSecond;
    d->quotaRefused = 0;
    d->recent.clear();
}

int Server::quotaRefusals() const
{
    std::lock_guard lock(d->mu);
    return d->quotaRefused;
}

bool Server::start(int port, const std::string& host)
{
    stop();
    return d->start(std::make_unique<httplib::Server>(), port, host);
}

bool Server::startTls(const std::string& certPath, const std::string& keyPath, int port, const std::string& host)
{
    stop();
    auto https = std::make_unique<httplib::SSLServer>(certPath.c_str(), keyPath.c_str());
    if (!https->is_valid())
        return false;
    return d->start(std::move(https), port, host);
}

void Server::setSecurityKey(const std::string& securityKey)
{
    std::lock_guard lock(d->mu);
    d->securityKey = securityKey;
}

namespace {
// Room for the many connections a paced pass opens at once: the library listens
// with a queue of five, and a connection beyond it waits a second for its
// handshake to be tried again. Listening again on the same socket widens it.
void widenAcceptQueue(int port)
{
#ifdef __unix__
    for (int fd = 0; fd < 1024; ++fd) {
        int accepting = 0;
        socklen_t length = sizeof accepting;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &length) != 0 || !accepting)
            continue;
        sockaddr_storage address{};
        socklen_t addressLength = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0)
            continue;
        int bound = -1;
        if (address.ss_family == AF_INET)
            bound = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        else if (address.ss_family == AF_INET6)
            bound = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        if (bound == port)
            ::listen(fd, 1024);
    }
#else
    (void)port;
#endif
}
} // namespace

bool Server::Impl::start(std::unique_ptr<httplib::Server> server, int wantedPort, const std::string& wantedHost)
{
    // Enough workers that a request held by a Delay fault does not hold up the
    // others, and that a pass with many items in flight finds one free.
    server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // One request per connection, as the program's clients do; it also lets stop()
    // return without waiting for idle keep-alive connections.
    server->set_keep_alive_max_count(1);
    const auto handler = [impl = this](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res); };
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Delete(".*", handler);

    int bound = -1;
    if (wantedPort == 0)
        bound = server->bind_to_any_port(wantedHost);
    else if (server->bind_to_port(wantedHost, wantedPort))
        bound = wantedPort;
    if (bound <= 0)
        return false;
    widenAcceptQueue(bound);
    // Headers and body leave at once, without waiting for the client's
    // acknowledgement of the first part.
    server->set_tcp_nodelay(true);

    {
        std::lock_guard lock(sleepMu);
        stopping = false;
    }
    listenEnded = false;
    httplib::Server* raw = server.get();
    http = std::move(server);
    port = bound;
    host = wantedHost;
    thread = std::thread([raw, impl = this] {
        raw->listen_after_bind();
        impl->listenEnded = true;
    });
    // stop() only reaches a server that has entered its accept loop.
    while (!raw->is_running() && !listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !listenEnded;
}

void Server::stop()
{
    if (!d->http)
        return;
    {
        std::lock_guard lock(d->sleepMu);
        d->stopping = true;
    }
    d->sleepCv.notify_all();
    d->http->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->http.reset();
    d->port = 0;
}

int Server::port() const
{
    return d->port;
}

std::string Server::hostPort() const
{
    const std::string host = (d->host.empty() || d->host == "0.0.0.0") ? "127.0.0.1" : d->host;
    return host + ":" + std::to_string(d->port);
}

void Server::addPlace(const Place& place)
{
    std::lock_guard lock(d->mu);
    d->published.reset();
    for (Place& p : d->data.places) {
        if (p.address == place.address) {
            p = place;
            return;
        }
    }
    d->data.places.push_back(place);
}

void Server::clearPlaces()
{
    std::lock_guard lock(d->mu);
    d->published.reset();
    d->data.places.clear();
}

void Server::pushFault(const Fault& fault)
{
    std::lock_guard lock(d->mu);
    d->faults.push_back(fault);
}

void Server::clearFaults()
{
    std::lock_guard lock(d->mu);
    d->faults.clear();
}

std::vector<Request> Server::requests() const
{
    std::lock_guard lock(d->mu);
    return d->records;
}

std::vector<Request> Server::requests(const std::string& pathPrefix) const
{
    std::lock_guard lock(d->mu);
    std::vector<Request> out;
    for (const Request& r : d->records)
        if (r.path.compare(0, pathPrefix.size(), pathPrefix) == 0)
            out.push_back(r);
    return out;
}

void Server::clearRequests()
{
    std::lock_guard lock(d->mu);
    d->records.clear();
}

void Server::setIpLocationBody(const std::string& utf8Html)
{
    std::lock_guard lock(d->mu);
    d->published.reset();
    d->data.ipLocationBody = utf8Html;
}

void Server::setPlaceTotal(const std::string& keyword, int total)
{
    std::lock_guard lock(d->mu);
    d->published.reset();
    d->data.placeTotals[keyword] = total;
}

} // namespace mapsim
