// Today's service from the real window against the simulator: the current
// generation of the address lookups, the hint on an old-generation refusal,
// signed requests, and HTTPS with a certificate made for this test only.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "core/IniFile.h"
#include "core/ListJournal.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseTab.h"
#include "widgets/BatchPass.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Numbered names from 1, so places(3) gives 地点1, 地点2 and 地点3; the faults below pick an item by
// this exact text.
QStringList places(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(QStringLiteral("地点%1").arg(i));
    return list;
}

// The fault is matched on the address parameter equal to the given text; the caller fills in the
// kind-specific fields such as status, delayMs or count.
mapsim::Fault faultFor(const QString& address, mapsim::FaultKind kind)
{
    mapsim::Fault fault;
    fault.kind = kind;
    fault.paramName = "address";
    fault.paramValue = address.toStdString();
    return fault;
}

const QString Zhongguancun = QStringLiteral("北京市海淀区中关村");
// refusalHint checks that this exact text is present or absent in the message shown.
const QString Hint =
    QStringLiteral("2019年6月以后创建的密钥只能使用 v3 接口：请在“查询说明”页的“接口版本”中选择“v3”。");

// The point reappears in the expected reverse lookups with latitude first: lat 39.959836 and lng
// 116.31985 give location=39.959836,116.31985.
mapsim::Place zhongguancun()
{
    mapsim::Place p;
    p.address = "北京市海淀区中关村";
    p.lng = 116.31985;
    p.lat = 39.959836;
    p.confidence = 80;
    p.level = "门址";
    p.formattedAddress = "北京市海淀区中关村大街27号";
    p.province = "北京市";
    p.city = "北京市";
    p.district = "海淀区";
    return p;
}
} // namespace

class TestServiceGeneration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void currentGenerationForward();
    void currentGenerationReverse();
    void refusalHint_data();
    void refusalHint();
    void generationChosenOnHelpTab();
    void signedRequests();
    void wrongSecurityKeyStops();
    void https();
    void busyRepliesSlowThePace();
    void settingsEditedWhileOpen();
    void stopDropsItemsStillOut();
    void refusalInTheMiddle();
    void retryInTheMiddle();

private:
    void writeService(const QString& lines, const QString& host = QString());
    void start(const QStringList& addresses, const QStringList& coordinates = {});
    void runForward();
    // The addresses db/address.txt still holds, its journal of done lines applied.
    QStringList waitingInFile();
    // The stored addresses in the order of their ids.
    QStringList storedAddresses();
    template <typename T> T* child(const char* name) { return childOf<T>(m_form.get(), name); }

    // One simulator serves every test and is reset in init(); the directory and the window are
    // made anew for each test.
    Simulator m_sim;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestServiceGeneration::initTestCase()
{
    // Messages are recorded instead of shown, so no dialog blocks the run and each test can take
    // what would have appeared.
    MessageBox::setRecording(true);
    QVERIFY(m_sim.port() > 0);
}

void TestServiceGeneration::init()
{
    m_sim.clearPlaces();
    m_sim.clearFaults();
    m_sim.clearRequests();
    m_sim.setSecurityKey("");
    m_sim.setQuota(0);
    m_sim.addPlace(zhongguancun());
    // Drops messages left over from the previous test, so each test counts only its own.
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
}

void TestServiceGeneration::cleanup()
{
    // The window goes first, so it is closed before the directory it reads is removed.
    m_form.reset();
    m_dir.reset();
}

void TestServiceGeneration::writeService(const QString& lines, const QString& host)
{
    // Writes CRLF lines under [set], host first; writeService("api=v3\r\n") gives
    // "[set]\r\nhost=<simulator>\r\napi=v3\r\n", so every line passed in must end with \r\n.
    m_dir->writeBytes("service.ini",
                      ("[set]\r\nhost=" + (host.isEmpty() ? m_sim.host() : host) + "\r\n" + lines).toUtf8());
}

void TestServiceGeneration::start(const QStringList& addresses, const QStringList& coordinates)
{
    // The lists are written before the window is built, since the window reads them during
    // startup.
    m_dir->writeList("address.txt", addresses);
    m_dir->writeList("ll.txt", coordinates);
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    // 5 ms intervals keep the timed steps and retries short enough for QTRY's waits.
    child<QTimer>("Timer1")->setInterval(5);
    m_form->forwardTab()->pass()->setRetryBaseMs(5);
}

void TestServiceGeneration::runForward()
{
    auto* button = child<QPushButton>("sSpeedButton1");
    button->click();
    // The button showing its start caption again marks the end of the pass.
    QTRY_COMPARE(button->text(), QStringLiteral("开始查询"));
}

void TestServiceGeneration::currentGenerationForward()
{
    writeService("api=v3\r\n");
    start({Zhongguancun});
    runForward();
    const auto rows = storedRows(m_form->store(), "t_geocoding");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0)["baiduLongitude"].toString(), QStringLiteral("116.31985"));
    QCOMPARE(rows.at(0)["baiduaddressdetail"].toString(), QStringLiteral("北京市海淀区中关村大街27号"));
    const QStringList sent = m_sim.targets();
    // One address gives two requests: the address lookup, then a reverse lookup of the point it
    // returned.
    QCOMPARE(sent.size(), 2);
    QVERIFY2(sent.at(0).startsWith("/geocoding/v3/?address=%E5%8C%97") && sent.at(0).contains("&output=json&ak="),
             qPrintable(sent.at(0)));
    QVERIFY2(sent.at(1).startsWith("/reverse_geocoding/v3/?location=39.959836,116.31985&output=json&pois=0&ak="),
             qPrintable(sent.at(1)));
}

void TestServiceGeneration::currentGenerationReverse()
{
    writeService("api=v3\r\n");
    start({}, {QStringLiteral("116.31985,39.959836")});
    auto* button = child<QPushButton>("sSpeedButton4");
    // The reverse pass has its own timer, shortened separately from Timer1.
    child<QTimer>("Timer5")->setInterval(5);
    button->click();
    QTRY_COMPARE(button->text(), QStringLiteral("开始查询"));
    const auto rows = storedRows(m_form->store(), "t_ingeocoding");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0)["baiduaddress"].toString(), QStringLiteral("北京市海淀区中关村大街27号"));
    QCOMPARE(m_sim.targets().size(), 1);
    // The same point lookup as the forward pass sends.
    QVERIFY2(
        m_sim.targets().at(0).startsWith("/reverse_geocoding/v3/?location=39.959836,116.31985&output=json&pois=0&ak="),
        qPrintable(m_sim.targets().at(0)));
}

void TestServiceGeneration::refusalHint_data()
{
    QTest::addColumn<QString>("api");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hint");
    // Only v2 with status 240 or 261 expects the hint; 211, 302 and any v3 refusal must not carry
    // it.
    QTest::newRow("v2, service disabled for the key") << "v2" << 240 << true;
    QTest::newRow("v2, service missing") << "v2" << 261 << true;
    QTest::newRow("v2, signature check") << "v2" << 211 << false;
    QTest::newRow("v2, quota") << "v2" << 302 << false;
    QTest::newRow("v3, service disabled") << "v3" << 240 << false;
}

void TestServiceGeneration::refusalHint()
{
    QFETCH(QString, api);
    QFETCH(int, status);
    QFETCH(bool, hint);
    writeService("api=" + api + "\r\n");
    mapsim::Fault refusal;
    refusal.kind = mapsim::FaultKind::ErrorStatus;
    refusal.status = status;
    refusal.message = "APP 服务被禁用";
    m_sim.pushFault(refusal);
    start({Zhongguancun});
    runForward();
    // A refused address stays in the list, ready for the next pass.
    QCOMPARE(m_form->forwardTab()->addresses()->toStringList(), QStringList({Zhongguancun}));
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains(QString::number(status)), qPrintable(shown.at(0).text));
    QVERIFY2(shown.at(0).text.contains(Hint) == hint, qPrintable(shown.at(0).text));
}

void TestServiceGeneration::generationChosenOnHelpTab()
{
    writeService("");
    start({});
    auto* selector = child<QComboBox>("apiSelector");
    // With no api line in the file, the selector starts at v2; index 1 is v3, and choosing it
    // writes the file at once.
    QCOMPARE(selector->currentText(), QStringLiteral("v2"));
    selector->setCurrentIndex(1);
    // Read fresh from disk, so this checks what was saved, not what the window holds.
    const IniFile ini(m_dir->file("service.ini"));
    QCOMPARE(ini.value("set", "api"), QStringLiteral("v3"));
    QCOMPARE(ini.value("set", "host"), m_sim.host()); // the other keys stay
    // The next pass reads the choice.
    m_form->forwardTab()->addresses()->append(Zhongguancun);
    runForward();
    QVERIFY(!m_sim.targets("/geocoding/v3/").isEmpty());
}

void TestServiceGeneration::signedRequests()
{
    m_sim.setSecurityKey("s3cret+key");
    writeService("sk=s3cret+key\r\n");
    start({Zhongguancun});
    runForward();
    // A stored row shows that the simulator, holding the same key, accepted both signed requests.
    QCOMPARE(storedRows(m_form->store(), "t_geocoding").size(), 1); // the simulator accepted both signatures
    const QStringList sent = m_sim.targets();
    QCOMPARE(sent.size(), 2);
    for (const QString& target : sent)
        QVERIFY2(target.contains(QRegularExpression("&sn=[0-9a-f]{32}$")), qPrintable(target));
    const auto shown = MessageBox::takeRecorded();
    QVERIFY2(shown.size() == 1 && shown.at(0).text == QStringLiteral("您好，经纬度已经查询完毕"),
             qPrintable(shown.value(0).text));
}

void TestServiceGeneration::wrongSecurityKeyStops()
{
    m_sim.setSecurityKey("right");
    writeService("sk=wrong\r\n");
    start({Zhongguancun});
    runForward();
    QVERIFY(storedRows(m_form->store(), "t_geocoding").isEmpty());
    QCOMPARE(m_form->forwardTab()->addresses()->toStringList(), QStringList({Zhongguancun}));
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    // The refusal code is shown, but the configured key text never appears in the message.
    QVERIFY2(shown.at(0).text.contains("211") && !shown.at(0).text.contains("wrong"), qPrintable(shown.at(0).text));
}

void TestServiceGeneration::https()
{
    // A certificate for 127.0.0.1 made now, trusted by this test process only.
    QTemporaryDir certs;
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", certs.filePath("key.pem"), "-out",
                              certs.filePath("cert.pem")});
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    // A separate TLS server, so the plain simulator must see no requests at all, as checked at the
    // end.
    mapsim::Server tls;
    QVERIFY(tls.startTls(certs.filePath("cert.pem").toStdString(), certs.filePath("key.pem").toStdString()));
    tls.addPlace(zhongguancun());
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    const QSslConfiguration before = trusted;
    trusted.addCaCertificates(QSslCertificate::fromPath(certs.filePath("cert.pem")));
    // The default configuration is process-wide; it is put back right after the pass.
    QSslConfiguration::setDefaultConfiguration(trusted);

    writeService("scheme=https\r\n", QString::fromStdString(tls.hostPort()));
    start({Zhongguancun});
    runForward();
    QSslConfiguration::setDefaultConfiguration(before);
    const auto rows = storedRows(m_form->store(), "t_geocoding");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0)["baiduLongitude"].toString(), QStringLiteral("116.31985"));
    // The stored picture addresses use the same scheme.
    const QString base = "https://" + QString::fromStdString(tls.hostPort());
    QVERIFY2(rows.at(0)["baidumap"].toString().startsWith(base + "/staticimage?"),
             qPrintable(rows.at(0)["baidumap"].toString()));
    QVERIFY(rows.at(0)["baidupanorama"].toString().startsWith(base + "/panorama?"));
    // Two requests, the lookup and its reverse lookup, both reached the TLS server.
    QCOMPARE(tls.requests().size(), size_t(2));
    QVERIFY(m_sim.requests().empty());
}

void TestServiceGeneration::busyRepliesSlowThePace()
{
    // The key allows five a second, the program was told ten: the refusals slow
    // it down, and every address still gets its row.
    m_sim.setQuota(5);
    writeService("qps=10\r\ncache=0\r\n"); // each address asked: none answered from another's
    start(QStringList(8, Zhongguancun));
    runForward();
    QCOMPARE(storedRows(m_form->store(), "t_geocoding").size(), 8);
    // At least one refusal shows the slowdown path was actually exercised.
    QVERIFY(m_sim.quotaRefusals() > 0);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("您好，经纬度已经查询完毕"));
}

void TestServiceGeneration::settingsEditedWhileOpen()
{
    // The window is open when db/service.ini gets a pace and a security key:
    // the next pass keeps the quota and signs every request, with no restart.
    writeService("cache=0\r\n");
    // The window is started before the settings change, so the new file is read only by the pass.
    start(QStringList(12, Zhongguancun));
    m_sim.setQuota(10);
    m_sim.setSecurityKey("s3cret");
    // Rewritten while the window is open, with the pace at the quota and a key that matches the
    // simulator's.
    writeService("qps=10\r\nsk=s3cret\r\ncache=0\r\n");
    runForward();
    QCOMPARE(storedRows(m_form->store(), "t_geocoding").size(), 12);
    QCOMPARE(m_sim.quotaRefusals(), 0);
    const QStringList sent = m_sim.targets("/geocoder/");
    // Twelve addresses, each with a lookup and a reverse lookup on the /geocoder/ paths, give 24
    // targets.
    QCOMPARE(sent.size(), 24);
    for (const QString& target : sent)
        QVERIFY2(target.contains(QRegularExpression("&sn=[0-9a-f]{32}$")), qPrintable(target));
}

QStringList TestServiceGeneration::waitingInFile()
{
    QStringList lines;
    qint64 fileLines = 0;
    const Outcome read = ListJournal::load(m_dir->file("address.txt"), &lines, &fileLines);
    // A failed load returns its failure text as a one-line list, so the QCOMPARE that uses it
    // prints the reason.
    return read ? lines : QStringList{read.failure().text()};
}

QStringList TestServiceGeneration::storedAddresses()
{
    QStringList addresses;
    int id = 0;
    // With ids 1, 2, 4 the list reads a1, a2, "(no row 3)", a4; after a gap the counter stays one
    // behind, so later rows get markers too and any gap makes the list differ.
    for (const QVariantMap& row : storedRows(m_form->store(), "t_geocoding")) {
        // storedRows reads in id order; a gap in the ids shows in the list.
        if (row["id"].toInt() != ++id)
            addresses.append(QStringLiteral("(no row %1)").arg(id));
        addresses.append(row["baiduaddress"].toString());
    }
    return addresses;
}

void TestServiceGeneration::stopDropsItemsStillOut()
{
    // A stop while items are out: the rows of the items answered so far, in
    // order; every other line still waits, in order; a second start finishes.
    writeService("qps=20\r\n");
    // The first place is answered 800 ms late, so items are still out when the stop comes.
    mapsim::Fault late = faultFor("地点1", mapsim::FaultKind::Delay);
    late.delayMs = 800;
    m_sim.pushFault(late);
    const QStringList all = places(30);
    start(all);
    auto* button = child<QPushButton>("sSpeedButton1");
    button->click();
    // Waits until at least four lookups have reached the simulator before stopping.
    QTRY_VERIFY(m_sim.requests("/geocoder/").size() >= 4);
    // Queued, so the stop click is delivered from the event loop while the QTRY below spins it.
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    // The longer timeout covers the 800 ms delayed reply still out.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("开始查询"), 10000);
    const QStringList stored = storedAddresses();
    const QStringList waiting = m_form->forwardTab()->addresses()->toStringList();
    QVERIFY2(!stored.isEmpty() && !waiting.isEmpty(), qPrintable(QString::number(stored.size())));
    // Stored rows followed by the waiting lines must rebuild the original list in order, with
    // nothing lost or doubled.
    QCOMPARE(stored + waiting, all);
    // The file, with its journal applied, must agree with the list in the window.
    QCOMPARE(waitingInFile(), waiting);
    QVERIFY(MessageBox::takeRecorded().isEmpty());

    // A second start has to finish the rest and leave rows for all thirty in order.
    runForward();
    QCOMPARE(storedAddresses(), all);
}

void TestServiceGeneration::refusalInTheMiddle()
{
    // The fifth address is refused: the four before it are stored, the pass
    // stops with the service's word, and the rest waits, the fifth first.
    writeService("qps=20\r\n");
    mapsim::Fault refused = faultFor("地点5", mapsim::FaultKind::ErrorStatus);
    // Status 302 is the quota case in refusalHint; here it is raised for the fifth address only.
    refused.status = 302;
    m_sim.pushFault(refused);
    const QStringList all = places(20);
    start(all);
    runForward();
    // The refused fifth is not stored, and it heads the waiting list.
    QCOMPARE(storedAddresses(), all.mid(0, 4));
    QCOMPARE(m_form->forwardTab()->addresses()->toStringList(), all.mid(4));
    QCOMPARE(waitingInFile(), all.mid(4));
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains("302"), qPrintable(shown.at(0).text));
}

void TestServiceGeneration::retryInTheMiddle()
{
    // The third address gets no answer twice: it is sent again in its place,
    // and every row comes in list order.
    writeService("qps=20\r\n");
    mapsim::Fault broken = faultFor("地点3", mapsim::FaultKind::Http500);
    // It fails twice and then gets through: ten addresses plus the two failed attempts make twelve
    // requests.
    broken.count = 2;
    m_sim.pushFault(broken);
    start(places(10));
    runForward();
    QCOMPARE(storedAddresses(), places(10));
    QCOMPARE(m_sim.requests("/geocoder/").size(), size_t(12));
    QVERIFY(MessageBox::takeRecorded().size() == 1); // the finish message
}

// QTEST_MAIN builds the application object that the window needs.
QTEST_MAIN(TestServiceGeneration)
#include "test_servicegeneration.moc"
