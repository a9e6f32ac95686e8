// Building request values and reading replies (pure), and sending requests over
// real loopback HTTP to the map service simulator.

#include "OwnSession.h"
#include "Simulator.h"
#include "service/LookupReply.h"
#include "service/MapServiceClient.h"
#include "service/ReplyStatus.h"
#include "service/RequestPace.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace MapServiceClient;

namespace {
// Sends a request the program's way, in a session of its own, and waits here,
// in the test, for its one answer.
ServiceReply fetchReply(const QString& url, int timeoutMs, const QString& contentType = QString())
{
    // Each call gets a session of its own. The session and the context below live only until the
    // answer has been waited for.
    OwnSession own;
    // The handler is bound to this context. The last test in the file shows that destroying the
    // context means the handler never runs.
    QObject context;
    int calls = 0;
    ServiceReply result;
    getText(
        own.session, url, timeoutMs, &context,
        [&](const ServiceReply& r) {
            ++calls;
            result = r;
        },
        contentType);
    // Waits up to 20 s. A missing answer is reported through errorString, so callers print a
    // readable reason.
    if (!QTest::qWaitFor([&] { return calls > 0; }, 20000))
        result.errorString = QStringLiteral("the test gave up waiting");
    QTest::qWait(20); // a second call would come now
    // A handler that ran twice becomes an error, so the calling test fails on it.
    if (calls > 1)
        result.errorString = QStringLiteral("the handler ran %1 times").arg(calls);
    return result;
}
} // namespace

// Tests the map service client's pure helpers through data tables, and its HTTP behaviour against
// the simulator over loopback.
class TestMapServiceClient : public QObject
{
    Q_OBJECT

private slots:
    void encodeValueTable_data();
    void encodeValueTable();
    void memberTextTable_data();
    void memberTextTable();
    void memberTextOfNothing();
    void parseIsStrict();
    void decodeBodyTable_data();
    void decodeBodyTable();
    void replyStatusTable_data();
    void replyStatusTable();
    void accessKeyTrims();
    void paceLaneOfService_data();
    void paceLaneOfService();

    void fetchPlainReply();
    void fetchSendsContentType();
    void fetchTimeout();
    void fetchRedirectLimit();
    void fetchHttpErrorAndRefusedConnection();
    void fetchInvalidUtf8IsReadLeniently();
    void lookupReplyKinds_data();
    void lookupReplyKinds();
    void requestsRunSideBySide();
    void handlerNeverRunsBeforeGetReturns();
    void contextGoneOrAbortEndsWithoutHandler();

private:
    Simulator m_sim;
    // One session shared by the tests that call getText or LookupReply::send directly.
    OwnSession m_own;
};

void TestMapServiceClient::encodeValueTable_data()
{
    // encodeValue sends non-ASCII as percent-escaped UTF-8 bytes in upper-case hex. It also
    // escapes &, =, ?, control bytes and the seven characters % space * + < > #, where space
    // becomes %20 rather than '+'. Other printable ASCII passes unchanged.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("documented example") << QStringLiteral("北京市 1#") << "%E5%8C%97%E4%BA%AC%E5%B8%82%201%23";
    QTest::newRow("query syntax escaped") << QStringLiteral("A&B路") << "A%26B%E8%B7%AF";
    QTest::newRow("= and ?") << "a=b?c"
                             << "a%3Db%3Fc";
    QTest::newRow("the seven characters") << "% *+<>#"
                                          << "%25%20%2A%2B%3C%3E%23";
    QTest::newRow("control bytes") << "a\tb\x01"
                                   << "a%09b%01";
    QTest::newRow("other printable bytes pass") << "x/y,z:1-_.~!$'()[]{}|^`\"\\;@"
                                                << "x/y,z:1-_.~!$'()[]{}|^`\"\\;@";
    // A character outside the basic plane is encoded from its four UTF-8 bytes, not from its two
    // UTF-16 units.
    QTest::newRow("four-byte character") << QStringLiteral("\U0001F600") << "%F0%9F%98%80";
}

void TestMapServiceClient::encodeValueTable()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(encodeValue(text), encoded);
}

void TestMapServiceClient::memberTextTable_data()
{
    // memberText gives a value as text. Numbers keep at most 15 significant digits and drop
    // trailing zeros; for example, 116.30815063007148 becomes 116.308150630071 and 39.900 becomes
    // 39.9. Arrays and objects come out as compact JSON, strings unquoted, and true and null as
    // words.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction to 15 digits") << "a"
                                           << "116.308150630071";
    QTest::newRow("integer") << "b"
                             << "80";
    QTest::newRow("empty array") << "c"
                                 << "[]";
    QTest::newRow("object as compact JSON") << "d"
                                            << "{\"x\":1,\"y\":\"s\"}";
    QTest::newRow("string") << "e" << QStringLiteral("文本");
    QTest::newRow("true") << "f"
                          << "true";
    QTest::newRow("null") << "g"
                          << "null";
    QTest::newRow("short fraction unchanged") << "h"
                                              << "116.40387397";
    QTest::newRow("fractional confidence") << "i"
                                           << "80.5";
    QTest::newRow("trailing zeros dropped") << "j"
                                            << "39.9";
    QTest::newRow("latitude") << "k"
                              << "40.0568556107376";
    QTest::newRow("negative integer") << "l"
                                      << "-3";
}

void TestMapServiceClient::memberTextTable()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const auto obj = parse(
        QStringLiteral(R"({"a":116.30815063007148,"b":80,"c":[],"d":{"x":1,"y":"s"},"e":"文本","f":true,"g":null,)"
                       R"("h":116.40387397,"i":80.5,"j":39.900,"k":40.05685561073758,"l":-3})"));
    QVERIFY(obj);
    // "<missing>" makes an absent member fail with a visible value.
    QCOMPARE(memberText(obj, name).value_or("<missing>"), text);
}

void TestMapServiceClient::memberTextOfNothing()
{
    // Both an absent object and an absent member give no text.
    QVERIFY(!memberText(std::nullopt, "a"));
    QVERIFY(!memberText(parse("{\"a\":1}"), "b"));
    // Nested members are read by parsing the parent's text again.
    const auto result = memberText(parse(R"({"result":{"location":{"lng":116.30815063007148}}})"), "result");
    QVERIFY(result);
    const auto location = memberText(parse(*result), "location");
    QVERIFY(location);
    // The 15-digit rounding applies at the innermost read, just as at top level.
    QCOMPARE(memberText(parse(*location), "lng").value_or(QString()), QString("116.308150630071"));
}

void TestMapServiceClient::parseIsStrict()
{
    // parse accepts only a single JSON object spanning the whole text. Empty text, a top-level
    // array, trailing text, single quotes and HTML all give nothing.
    QVERIFY(parse("{}"));
    QVERIFY(!parse(""));
    QVERIFY(!parse("[1]"));
    QVERIFY(!parse("{\"a\":1} trailing"));
    QVERIFY(!parse("{'a':1}"));
    QVERIFY(!parse("<html></html>"));
}

void TestMapServiceClient::decodeBodyTable_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("\xE5\x8C\x97 ok") << QStringLiteral("北 ok");
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600");
    // Leniently: a byte that is not part of a valid sequence becomes U+FFFD, the rest stays.
    QTest::newRow("cut sequence") << QByteArray("ab\xE5\x8C") << QStringLiteral("ab\uFFFD\uFFFD");
    // These bytes are not decoded as GBK. Each of the four invalid bytes becomes its own U+FFFD.
    QTest::newRow("gbk bytes") << QByteArray("\xB1\xB1\xBE\xA9") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("invalid byte") << QByteArray("{\"a\":\"\xFF\",\"b\":\"\xE5\x8C\x97\"}")
                                  << QStringLiteral("{\"a\":\"\uFFFD\",\"b\":\"北\"}");
}

void TestMapServiceClient::decodeBodyTable()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(decodeBody(body), text);
}

void TestMapServiceClient::replyStatusTable_data()
{
    // Each row is a reply, its expected verdict and its message. Statuses 0, 1, 2 and 303, a
    // missing status and non-JSON text all count as an answer. Statuses 3, 4, 5, 101, 302 and 1001
    // are refused, and 401 and 402 are busy. The message is taken from msg or message, and a
    // status given as text counts like a number.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    const int answer = int(ReplyStatus::Verdict::Answer);
    const int refused = int(ReplyStatus::Verdict::Refused);
    const int busy = int(ReplyStatus::Verdict::Busy);
    QTest::newRow("ok") << R"({"status":0,"result":[]})" << answer << "";
    QTest::newRow("no result") << QStringLiteral(R"({"status":1,"msg":"Internal Service Error:无相关结果"})") << answer
                               << QStringLiteral("Internal Service Error:无相关结果");
    QTest::newRow("bad parameter") << R"({"status":2,"msg":"Parameter Invalid"})" << answer << "Parameter Invalid";
    QTest::newRow("3") << R"({"status":3})" << refused << "";
    QTest::newRow("key missing, message")
        << QStringLiteral(R"({"status":5,"message":"AK不存在"})") << refused << QStringLiteral("AK不存在");
    QTest::newRow("101") << R"({"status":101,"message":"AK参数不存在"})" << refused << QStringLiteral("AK参数不存在");
    QTest::newRow("302 quota") << R"({"status":302,"message":"q"})" << refused << "q";
    QTest::newRow("303 is not a refusal") << R"({"status":303})" << answer << "";
    QTest::newRow("status as text") << R"({"status":"4"})" << refused << "";
    QTest::newRow("401 concurrency") << R"({"status":401})" << busy << "";
    QTest::newRow("402 concurrency") << R"({"status":402})" << busy << "";
    QTest::newRow("1001") << R"({"status":1001})" << refused << "";
    QTest::newRow("no status") << R"({"result":{}})" << answer << "";
    QTest::newRow("not JSON") << "oops" << answer << "";
}

void TestMapServiceClient::replyStatusTable()
{
    QFETCH(QString, reply);
    QFETCH(int, verdict);
    QFETCH(QString, message);
    const ReplyStatus s = ReplyStatus::of(parse(reply));
    QCOMPARE(int(s.verdict), verdict);
    QCOMPARE(s.message, message);
    // A refusal's description must name its status, for example 302 for the quota row.
    if (s.verdict == ReplyStatus::Verdict::Refused)
        QVERIFY(s.describe().contains(s.status));
}

void TestMapServiceClient::accessKeyTrims()
{
    // Spaces and tabs around the key are stripped.
    QCOMPARE(accessKey("  abc \t"), QString("abc"));
}

void TestMapServiceClient::fetchPlainReply()
{
    QVERIFY(m_sim.port() > 0);
    m_sim.clearRequests();
    const QString url = m_sim.baseUrl() + "/geocoder/v2/?address=" + encodeValue(QStringLiteral("北京市海淀区中关村"))
                        + "&output=json&ak=k";
    const ServiceReply r = fetchReply(url, LookupTimeoutMs);
    QVERIFY2(r.ok, qPrintable(r.errorString));
    QCOMPARE(r.httpStatus, 200);
    const auto reply = parse(r.text);
    QVERIFY(reply);
    QCOMPARE(memberText(reply, "status").value_or(QString()), QString("0"));
    // The recorded target shows the address arrived percent-encoded exactly as encodeValue
    // produced it.
    QCOMPARE(m_sim.targets("/geocoder"),
             QStringList{"/geocoder/v2/?address=%E5%8C%97%E4%BA%AC%E5%B8%82%E6%B5%B7%E6%B7%80%E5%8C%BA"
                         "%E4%B8%AD%E5%85%B3%E6%9D%91&output=json&ak=k"});
    // No Content-Type unless asked for.
    QCOMPARE(m_sim.requests().front().headers.count("content-type"), size_t(0));
}

void TestMapServiceClient::fetchSendsContentType()
{
    m_sim.clearRequests();
    // When formContentType() is passed, the request carries the form content type, which the
    // simulator logs under a lower-case header name.
    const ServiceReply r = fetchReply(m_sim.baseUrl()
                                          + "/place/v2/search?ak=k&output=json&query=a&page_size=1"
                                            "&page_num=0&scope=2&region=x&sort_rule=0",
                                      SearchTimeoutMs, formContentType());
    QVERIFY(r.ok);
    const auto requests = m_sim.requests();
    QCOMPARE(requests.size(), size_t(1));
    const auto header = requests.front().headers.find("content-type");
    QVERIFY(header != requests.front().headers.end());
    QCOMPARE(QString::fromStdString(header->second), QString("application/x-www-form-urlencoded"));
}

void TestMapServiceClient::fetchTimeout()
{
    mapsim::Fault slow;
    slow.kind = mapsim::FaultKind::Delay;
    slow.delayMs = 3000;
    m_sim.pushFault(slow);
    // A 3000 ms delay against a 300 ms timeout must end in a failure with an error text.
    const ServiceReply r = fetchReply(m_sim.baseUrl() + "/geocoder/v2/?address=x&output=json&ak=k", 300);
    QVERIFY(!r.ok);
    QVERIFY(!r.errorString.isEmpty());
    m_sim.clearFaults();
}

void TestMapServiceClient::fetchRedirectLimit()
{
    // The two hop counts sit either side of the limit only when MaxRedirects is 15. The check
    // itself follows MaxRedirects whatever its value.
    for (int hops : {15, 16}) {
        mapsim::Fault chain;
        chain.kind = mapsim::FaultKind::RedirectChain;
        chain.redirects = hops;
        m_sim.pushFault(chain);
        const ServiceReply r = fetchReply(m_sim.baseUrl() + "/geocoder/v2/?address="
                                              + encodeValue(QStringLiteral("北京市海淀区中关村")) + "&output=json&ak=k",
                                          LookupTimeoutMs);
        QCOMPARE(r.ok, hops <= MaxRedirects);
        if (r.ok)
            QVERIFY(parse(r.text));
        m_sim.clearFaults();
    }
}

void TestMapServiceClient::fetchHttpErrorAndRefusedConnection()
{
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::Http500;
    m_sim.pushFault(fault);
    const ServiceReply r = fetchReply(m_sim.baseUrl() + "/geocoder/v2/?address=x&output=json&ak=k", 2000);
    QVERIFY(!r.ok);
    // An HTTP 500 keeps its status but arrives with no body text.
    QCOMPARE(r.httpStatus, 500);
    QVERIFY(r.text.isEmpty());

    // A server started on port 0 receives a free port. Stopping it leaves an address that nothing
    // listens on, which yields status 0.
    mapsim::Server closed;
    QVERIFY(closed.start(0));
    const QString deadUrl = QString("http://%1/geocoder/v2/").arg(QString::fromStdString(closed.hostPort()));
    closed.stop();
    const ServiceReply dead = fetchReply(deadUrl, 2000);
    QVERIFY(!dead.ok);
    QCOMPARE(dead.httpStatus, 0);
}

void TestMapServiceClient::fetchInvalidUtf8IsReadLeniently()
{
    // One stray byte in a field nobody reads leaves the answer readable.
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::InvalidUtf8;
    m_sim.pushFault(fault);
    const ServiceReply r = fetchReply(m_sim.baseUrl() + "/geocoder/v2/?address="
                                          + encodeValue(QStringLiteral("北京市海淀区中关村")) + "&output=json&ak=k",
                                      2000);
    QVERIFY(r.ok);
    QVERIFY(r.text.contains(QChar(0xFFFD)));
    // resultOf reads the result member. The location's lng is then read by parsing nested text,
    // keeping the full digits.
    const auto result = resultOf(r.text);
    QVERIFY(result);
    QCOMPARE(memberText(parse(memberText(result, "location").value_or("")), "lng").value_or(""), QString("116.31985"));
}

void TestMapServiceClient::lookupReplyKinds_data()
{
    // What comes back from the simulator, and what a pass makes of it.
    QTest::addColumn<int>("faultKind"); // -1: no fault
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<int>("addressLength");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("step"); // -1: the item is settled (its row is stored)
    const int none = -1;
    const int status = int(mapsim::FaultKind::HttpStatus);
    // Intact bodies and bodies with a stray byte are answers. A cut-off body, 500, 503 and a
    // redirect loop are transport failures with a retry step. 400, 404, 413 and the over-long
    // request are rejections that settle the item.
    QTest::newRow("answer") << none << 0 << 1 << int(LookupReply::Answer) << none;
    QTest::newRow("cut-off body") << int(mapsim::FaultKind::MalformedJson) << 0 << 1
                                  << int(LookupReply::TransportFailure) << int(PassStep::Retry);
    QTest::newRow("stray byte") << int(mapsim::FaultKind::InvalidUtf8) << 0 << 1 << int(LookupReply::Answer) << none;
    QTest::newRow("500") << int(mapsim::FaultKind::Http500) << 0 << 1 << int(LookupReply::TransportFailure)
                         << int(PassStep::Retry);
    QTest::newRow("503") << status << 503 << 1 << int(LookupReply::TransportFailure) << int(PassStep::Retry);
    QTest::newRow("400") << status << 400 << 1 << int(LookupReply::Rejected) << none;
    QTest::newRow("404") << status << 404 << 1 << int(LookupReply::Rejected) << none;
    QTest::newRow("413") << status << 413 << 1 << int(LookupReply::Rejected) << none;
    // The simulator's HTTP server answers 414 to a very long request line itself.
    QTest::newRow("414, 10,000 characters") << none << 0 << 10000 << int(LookupReply::Rejected) << none;
    QTest::newRow("redirect loop") << int(mapsim::FaultKind::RedirectChain) << 0 << 1
                                   << int(LookupReply::TransportFailure) << int(PassStep::Retry);
}

void TestMapServiceClient::lookupReplyKinds()
{
    QFETCH(int, faultKind);
    QFETCH(int, httpStatus);
    QFETCH(int, addressLength);
    QFETCH(int, kind);
    QFETCH(int, step);
    m_sim.clearFaults();
    if (faultKind >= 0) {
        mapsim::Fault fault;
        fault.kind = mapsim::FaultKind(faultKind);
        fault.httpStatus = httpStatus;
        m_sim.pushFault(fault);
    }
    // An addressLength of 1 sends the real address. Otherwise the address is that many copies of
    // one character, and 10000 of them make the request line long enough for the simulator's HTTP
    // server to answer 414.
    const QString address = addressLength == 1 ? QStringLiteral("北京市海淀区中关村") : QString(addressLength, u'路');
    QObject context;
    std::optional<LookupReply> reply;
    LookupReply::send(m_own.session,
                      m_sim.baseUrl() + "/geocoder/v2/?address=" + encodeValue(address) + "&output=json&ak=k",
                      LookupTimeoutMs, &context, [&](const LookupReply& r) { reply = r; });
    QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 15000);
    QCOMPARE(int(reply->kind), kind);
    QCOMPARE(reply->settlesItem(), step < 0);
    // A settled reply has no unanswered step. value_or with kind -1 lets that case equal the
    // table's -1.
    QCOMPARE(int(reply->unansweredStep().value_or(PassStep{PassStep::Kind(-1), {}, -1, false}).kind), step);
    // The error text must name the HTTP status, or 414 for the long-address row.
    if (httpStatus > 0 || addressLength > 1)
        QVERIFY2(reply->errorString.contains(QString::number(httpStatus > 0 ? httpStatus : 414)),
                 qPrintable(reply->errorString));
    m_sim.clearFaults();
}

void TestMapServiceClient::requestsRunSideBySide()
{
    // A slow request sent first does not hold back a quick one sent after it.
    mapsim::Fault slow;
    slow.kind = mapsim::FaultKind::Delay;
    slow.delayMs = 800;
    // A count of 1 means only the first request takes the delay.
    slow.count = 1;
    m_sim.pushFault(slow);
    QObject context;
    QStringList order;
    QElapsedTimer clock;
    clock.start();
    qint64 quickAt = -1;
    getText(m_own.session, m_sim.baseUrl() + "/geocoder/v2/?address=slow&output=json&ak=k", 5000, &context,
            [&](const ServiceReply& r) { order << (r.ok ? "slow" : "slow failed"); });
    QTest::qWait(50); // the slow request has taken the fault
    getText(m_own.session, m_sim.baseUrl() + "/geocoder/v2/?address=quick&output=json&ak=k", 5000, &context,
            [&](const ServiceReply& r) {
                order << (r.ok ? "quick" : "quick failed");
                quickAt = clock.elapsed();
            });
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 10000);
    // The quick reply must come first and within 700 ms, which is under the slow request's 800 ms
    // delay.
    QCOMPARE(order, QStringList({"quick", "slow"}));
    QVERIFY2(quickAt < 700, qPrintable(QString::number(quickAt)));
    m_sim.clearFaults();
}

void TestMapServiceClient::handlerNeverRunsBeforeGetReturns()
{
    // Also an address that cannot be sent answers from the event loop, not inside get().
    QObject context;
    for (const QString& url :
         {m_sim.baseUrl() + "/geocoder/v2/?address=x&output=json&ak=k", QStringLiteral("http://exa mple.com:99999/")}) {
        int calls = 0;
        bool ok = true;
        getText(m_own.session, url, 2000, &context, [&](const ServiceReply& r) {
            ++calls;
            ok = r.ok;
        });
        // Nothing has run when getText returns, not even for the URL containing a space and a port
        // above 65535. The single call comes later, from the event loop.
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        // Only the simulator URL succeeds.
        QCOMPARE(ok, url.startsWith(m_sim.baseUrl()));
    }
}

void TestMapServiceClient::contextGoneOrAbortEndsWithoutHandler()
{
    mapsim::Fault slow;
    slow.kind = mapsim::FaultKind::Delay;
    slow.delayMs = 300;
    // A count of 2 delays both requests by 300 ms. Both are therefore still pending when the first
    // context is destroyed and the second request is aborted.
    slow.count = 2;
    m_sim.clearRequests();
    m_sim.pushFault(slow);
    int calls = 0;
    auto context = std::make_unique<QObject>();
    getText(m_own.session, m_sim.baseUrl() + "/geocoder/v2/?address=x&output=json&ak=k", 5000, context.get(),
            [&](const ServiceReply&) { ++calls; });
    QObject other;
    ServiceRequest* request = getText(m_own.session, m_sim.baseUrl() + "/geocoder/v2/?address=y&output=json&ak=k", 5000,
                                      &other, [&](const ServiceReply&) { ++calls; });
    QTest::qWait(50);
    context.reset();   // the window of the first request closes
    request->abort();  // the second is abandoned
    QTest::qWait(600); // both answers would have come by now
    QCOMPARE(calls, 0);
    // No handler ran, yet the simulator logged both requests, so they had already been sent when
    // they were abandoned.
    QTRY_COMPARE(int(m_sim.requests("/geocoder").size()), 2);
    m_sim.clearFaults();
}

void TestMapServiceClient::paceLaneOfService_data()
{
    // Each service counts against the key's quota on its own.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("service");
    QTest::newRow("address lookup") << "http://h/geocoding/v3/?address=a&ak=k"
                                    << "geocoding";
    QTest::newRow("point lookup") << "https://h:8/reverse_geocoding/v3/?location=1,2"
                                  << "reverse_geocoding";
    QTest::newRow("old generation") << "http://h/geocoder/v2/?address=a"
                                    << "geocoder";
    QTest::newRow("place search") << "http://h/place/v2/search?q=x"
                                  << "place";
    // The lane is the first non-empty path segment, so a doubled slash still yields geoconv.
    QTest::newRow("doubled slash") << "http://h//geoconv/v1/?coords=1,2"
                                   << "geoconv";
}

void TestMapServiceClient::paceLaneOfService()
{
    QFETCH(QString, url);
    QFETCH(QString, service);
    QCOMPARE(RequestPace::serviceOf(url), service);
}

QTEST_MAIN(TestMapServiceClient)
#include "test_mapserviceclient.moc"
