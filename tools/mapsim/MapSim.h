#pragma once

// The map service simulator: a small HTTP server that answers every request
// reviv sends to the map web service, with deterministic data in the service's
// own reply shapes. Tests start it in-process on a free loopback port; the
// `mapsim` executable runs it standalone for trying the program by hand.
//
// It records every request it receives (tests assert on the exact query the
// program sent) and can be told to fail the next requests in each way the
// client must survive.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mapsim {

// One point the simulator knows. Forward lookups match `address` exactly (after
// percent-decoding the "address" parameter); reverse lookups answer with the
// known point nearest to the asked location.
struct Place
{
    std::string address; // the address text a forward lookup must send
    double lng = 0;
    double lat = 0;
    int precise = 1;
    double confidence = 80; // sent as an integer when it has no fraction
    std::string level = "门址";
    // reverse lookup reply
    std::string formattedAddress;
    std::string business;
    std::string province, city, district, street, streetNumber;
    int cityCode = 131;
    std::string adcode; // addressComponent.adcode, e.g. "110108"
};

struct Request
{
    std::string method;
    std::string path;                                // e.g. "/geocoder/v2/"
    std::string target;                              // path and query exactly as received, still percent-encoded
    std::string query;                               // the raw query (after "?"), still percent-encoded
    std::multimap<std::string, std::string> params;  // decoded query parameters
    std::multimap<std::string, std::string> headers; // header names in lower case
    long long atMs = 0;                              // when it arrived, in ms of the server's clock
};

enum class FaultKind {
    Delay,         // wait `delayMs` before sending anything (longer than a read time-out)
    Http500,       // HTTP 500 with a short body
    HttpStatus,    // HTTP `httpStatus` (e.g. 404, 503) with a short body
    RedirectChain, // `redirects` 302 responses in a row, then the normal answer
    MalformedJson, // HTTP 200, a body that is not JSON
    InvalidUtf8,   // HTTP 200, a JSON body containing bytes that are not UTF-8
    ErrorStatus,   // HTTP 200, {"status":status,"message":message} (or "msg" when useMsg)
    SizedBody,     // HTTP 200, the normal answer cut, or padded with zero bytes, to `bodySize` bytes
};

struct Fault
{
    FaultKind kind = FaultKind::Http500;
    int count = 1;          // how many matching requests fail this way; -1 = until cleared
    std::string pathPrefix; // only requests whose path starts with this; empty = any
    // Only requests with this query parameter (decoded, e.g. "address") equal to
    // `paramValue` (UTF-8); empty = any.
    std::string paramName;
    std::string paramValue;
    int delayMs = 15000;
    int redirects = 16;
    int status = 302;     // ErrorStatus: the reply's "status"
    int httpStatus = 404; // HttpStatus: the HTTP status line
    std::string message = "天配额超限，限制访问";
    bool useMsg = false;
    // InvalidUtf8: the bytes put into an otherwise normal JSON reply. The default
    // is plainly broken; "\xF0\x9F\x98\x80" (a four-byte sequence) is another case.
    std::string badBytes = "\xFF\xFE\xC3\x28";
    // SizedBody: the exact length of the body (a panorama of 1000 bytes is "none" to the program).
    int bodySize = 1000;
};

class Server
{
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Starts listening on host:port in a thread of its own; port 0 picks a free port.
    bool start(int port = 0, const std::string& host = "127.0.0.1");
    // The same over TLS, with the certificate and private key in these PEM files.
    bool startTls(const std::string& certPath, const std::string& keyPath, int port = 0,
                  const std::string& host = "127.0.0.1");
    void stop();
    int port() const;
    std::string hostPort() const; // "127.0.0.1:PORT", the value for db/service.ini "host"

    void addPlace(const Place& place); // replaces a known place with the same address
    void clearPlaces();                // forget every place, also the built-in ones

    void pushFault(const Fault& fault); // faults apply in the order pushed
    void clearFaults();

    // Every request except the control paths /_sim/...; a request is recorded
    // before any fault applies. A RedirectChain's hops (/_sim/redirect) and its
    // last hop back to the original target (marked with _sim_pass=1) are not
    // recorded, so the original request shows exactly once.
    std::vector<Request> requests() const;
    std::vector<Request> requests(const std::string& pathPrefix) const;
    void clearRequests();

    // The IP-location page body ("...来自：北京市 联通</center>..."), served in GBK.
    void setIpLocationBody(const std::string& utf8Html);

    // How many places the place search finds for a keyword (UTF-8); 45 unless set.
    // Like the service, a search reports and pages through at most 400.
    // 0 gives an empty search. Applies to the keyword however the request spells it
    // (percent-encoded or raw, UTF-8 or GBK).
    void setPlaceTotal(const std::string& keyword, int total);

    // With a security key, every request that carries "ak" must carry the right
    // "sn" last: MD5 of the form-encoded path "?" query (without sn) + key.
    // Otherwise the reply is status 211 "APP SN校验失败". Empty: no check.
    void setSecurityKey(const std::string& securityKey);

    // A key's quota: at most `perSecond` requests of one service (the first
    // part of the path) in any second; the rest get status 401 "当前并发量已经超过
    // 约定并发配额，限制访问". 0: no quota. quotaRefusals() counts those replies.
    void setQuota(int perSecond);
    int quotaRefusals() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace mapsim
