// Reading the replies of one forward lookup, without the network.

#include "forward/ForwardLookup.h"

#include <QTest>

class TestForwardLookup : public QObject
{
    Q_OBJECT

private slots:
    void precisionLabel_data();
    void precisionLabel();
    void addressReply_data();
    void addressReply();
    void pointReply_data();
    void pointReply();
    void requestAddresses();
};

// The rows pin the thresholds. Confidence 80 or above, up to at least 100, gives "高"; 50 through
// 79 gives "中"; 49 gives "低". The text "80.5" and "abc" also give "低", so anything that is not a
// whole number falls to the lowest label rather than being rounded up to "高".
void TestForwardLookup::precisionLabel_data()
{
    QTest::addColumn<QString>("confidence");
    QTest::addColumn<QString>("label");
    QTest::newRow("80") << "80" << QStringLiteral("高");
    QTest::newRow("100") << "100" << QStringLiteral("高");
    QTest::newRow("79") << "79" << QStringLiteral("中");
    QTest::newRow("50") << "50" << QStringLiteral("中");
    QTest::newRow("49") << "49" << QStringLiteral("低");
    QTest::newRow("80.5 is not an integer") << "80.5" << QStringLiteral("低");
    QTest::newRow("text") << "abc" << QStringLiteral("低");
}

void TestForwardLookup::precisionLabel()
{
    QFETCH(QString, confidence);
    QFETCH(QString, label);
    // precisionLabel is static and takes the confidence as text, the same form in which it is
    // later stored in the row.
    QCOMPARE(ForwardLookup::precisionLabel(confidence), label);
}

// Each row gives a reply body, the kind readAddressReply must report, whether a location was
// found, and the expected lng + "," + lat. A lone "," means both coordinates stayed empty.
void TestForwardLookup::addressReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("lnglat");
    const QString ok = R"({"status":0,"result":{"location":{"lng":116.30815063007148,"lat":40.05685561073758},)"
                       R"("precise":1,"confidence":80,"comprehension":100,"level":"门址"}})";
    // The coordinates come back cut to 15 significant digits. For example, 116.30815063007148
    // becomes "116.308150630071" and 40.05685561073758 becomes "40.0568556107376".
    QTest::newRow("resolved") << ok << int(LookupReply::Answer) << true << "116.308150630071,40.0568556107376";
    // A non-zero status with an empty result list still counts as an Answer, not a refusal. The
    // address is settled as not found rather than kept for another try.
    QTest::newRow("no result") << QStringLiteral(
        R"({"status":1,"msg":"Internal Service Error:无相关结果","results":[]})")
                               << int(LookupReply::Answer) << false << ",";
    QTest::newRow("empty result") << R"({"status":0,"result":[]})" << int(LookupReply::Answer) << false << ",";
    QTest::newRow("blank result") << R"({"status":0,"result":"  "})" << int(LookupReply::Answer) << false << ",";
    // Status 0 is not enough: a result without "precise", or a location without "lat", is read as
    // not found.
    QTest::newRow("precise missing")
        << R"({"status":0,"result":{"location":{"lng":1,"lat":2},"confidence":80,"level":"x"}})"
        << int(LookupReply::Answer) << false << ",";
    QTest::newRow("lat missing")
        << R"({"status":0,"result":{"location":{"lng":1},"precise":1,"confidence":80,"level":"x"}})"
        << int(LookupReply::Answer) << false << ",";
    // A reply that cannot be read is no answer: the address is kept and tried again.
    QTest::newRow("not JSON") << "<html>busy</html>" << int(LookupReply::TransportFailure) << false << ",";
    // Empty text and a truncated body are handled like non-JSON: TransportFailure, so the address
    // stays in the list.
    QTest::newRow("empty text") << "" << int(LookupReply::TransportFailure) << false << ",";
    QTest::newRow("cut off") << R"({"status":0,"result":{"location":{"lng":116.3081)"
                             << int(LookupReply::TransportFailure) << false << ",";
    // Status 2 is a plain Answer. 302 and 5 are Refused, which stops the pass, and 401 is Busy,
    // which the pass retries.
    QTest::newRow("bad parameter") << R"({"status":2,"msg":"Parameter Invalid"})" << int(LookupReply::Answer) << false
                                   << ",";
    QTest::newRow("quota refused") << R"({"status":302,"message":"天配额超限"})" << int(LookupReply::Refused) << false
                                   << ",";
    QTest::newRow("key refused") << R"({"status":5,"msg":"AK不存在"})" << int(LookupReply::Refused) << false << ",";
    QTest::newRow("concurrency") << R"({"status":401,"message":"并发量超限"})" << int(LookupReply::Busy) << false
                                 << ",";
}

void TestForwardLookup::addressReply()
{
    QFETCH(QString, reply);
    QFETCH(int, kind);
    QFETCH(bool, found);
    QFETCH(QString, lnglat);
    const ForwardAnswer a = ForwardLookup::readAddressReply(reply);
    QCOMPARE(int(a.reply.kind), kind);
    QCOMPARE(a.found, found);
    // Joining both strings also checks the failure rows: the coordinates must be empty strings,
    // which leaves just ",".
    QCOMPARE(a.lng + "," + a.lat, lnglat);
    // Confidence and level are compared only for found rows, because every found row here comes
    // from the same reply, with confidence 80 and level "门址".
    if (a.found) {
        QCOMPARE(a.confidence, QString("80"));
        QCOMPARE(a.level, QStringLiteral("门址"));
    }
}

// readPointReply returns "无" when there is nothing to read: text that is not JSON, no result
// member, or an empty result array. When a result is present but holds no formatted_address, even
// as a plain string, the return value is an empty string instead.
void TestForwardLookup::pointReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("found") << QStringLiteral(
        R"({"status":0,"result":{"formatted_address":"北京市海淀区上地十街10号"}})")
                           << QStringLiteral("北京市海淀区上地十街10号");
    QTest::newRow("result without formatted address") << R"({"status":0,"result":{"business":""}})"
                                                      << "";
    QTest::newRow("empty result") << R"({"status":0,"result":[]})" << QStringLiteral("无");
    QTest::newRow("no result member") << R"({"status":1})" << QStringLiteral("无");
    QTest::newRow("not JSON") << "garbage" << QStringLiteral("无");
    QTest::newRow("result that is not an object") << R"({"status":0,"result":"text"})"
                                                  << "";
}

void TestForwardLookup::pointReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, formatted);
    QCOMPARE(ForwardLookup::readPointReply(reply), formatted);
}

void TestForwardLookup::requestAddresses()
{
    // The address is percent-encoded, so '&' becomes %26 and cannot split the query. The point URL
    // puts its second argument first, then the third, joined by a raw comma.
    QCOMPARE(ForwardLookup::addressLookupUrl(ServiceEndpoint(QStringLiteral("http://h")), QStringLiteral("A&B路"), "k"),
             QString("http://h/geocoder/v2/?address=A%26B%E8%B7%AF&output=json&ak=k"));
    QCOMPARE(ForwardLookup::pointLookupUrl(ServiceEndpoint(QStringLiteral("http://h")), "40.1", "116.3", "k"),
             QString("http://h/geocoder/v2/?location=40.1,116.3&output=json&ak=k"));
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestForwardLookup)
#include "test_forwardlookup.moc"
