// The lookup passes share one thread and never wait inside each other: two
// passes against the simulator with different delays each end in their own
// time, a step waiting for its reply is never run twice, and closing the
// window while a request is out keeps the item in its list file.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "mainwindow/TForm1.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
mapsim::Fault delay(int ms)
{
    mapsim::Fault f;
    f.kind = mapsim::FaultKind::Delay;
    f.delayMs = ms;
    f.count = 1;
    f.pathPrefix = "/geocoder";
    return f;
}
} // namespace

class TestPassesTogether : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachPassEndsInItsOwnTime();
    void stepUnderWayIsNotRunTwice();
    void closingDuringRequestKeepsTheItem();

private:
    void start(const QStringList& addresses, const QStringList& coordinates);
    template <typename T> T* child(const char* name) { return childOf<T>(m_form.get(), name); }

    Simulator m_sim;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestPassesTogether::initTestCase()
{
    MessageBox::setRecording(true);
    QVERIFY(m_sim.port() > 0);
}

void TestPassesTogether::init()
{
    m_sim.clearFaults();
    m_sim.clearRequests();
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    m_dir->setServiceHost(m_sim.host());
}

void TestPassesTogether::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestPassesTogether::start(const QStringList& addresses, const QStringList& coordinates)
{
    m_dir->writeList("address.txt", addresses);
    m_dir->writeList("ll.txt", coordinates);
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    child<QTimer>("Timer1")->setInterval(5);
    child<QTimer>("Timer5")->setInterval(5);
}

void TestPassesTogether::eachPassEndsInItsOwnTime()
{
    // The forward address lookup answers after 300 ms; the reverse lookup,
    // started 50 ms later, after 2.5 s. The forward pass must not wait for it.
    m_sim.pushFault(delay(300));
    m_sim.pushFault(delay(2500));
    // Another point than the forward one's: the same point lookup would share the forward's answer.
    start({QStringLiteral("北京市海淀区中关村")}, {QStringLiteral("116.31985,39.959837")});
    auto* forward = child<QAbstractButton>("sSpeedButton1");
    auto* reverse = child<QAbstractButton>("sSpeedButton4");

    QElapsedTimer clock;
    clock.start();
    qint64 forwardDone = -1;
    qint64 reverseDone = -1;
    QString reverseWhenForwardDone;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (forwardDone < 0 && forward->text() == QStringLiteral("开始查询")) {
            forwardDone = clock.elapsed();
            reverseWhenForwardDone = reverse->text();
        }
        if (reverseDone < 0 && forwardDone >= 0 && reverse->text() == QStringLiteral("开始查询"))
            reverseDone = clock.elapsed();
    });
    poll.start(5);

    forward->click();
    QTimer::singleShot(50, reverse, &QAbstractButton::click);
    QTRY_VERIFY_WITH_TIMEOUT(reverseDone >= 0, 15000);

    // The forward item was stored while the reverse request was still out.
    QCOMPARE(reverseWhenForwardDone, QStringLiteral("停止查询"));
    QVERIFY2(forwardDone < 2000, qPrintable(QString::number(forwardDone)));
    QVERIFY2(reverseDone >= 2500, qPrintable(QString::number(reverseDone)));
    QCOMPARE(storedRows(m_form->store(), "t_geocoding").size(), 1);
    QCOMPARE(storedRows(m_form->store(), "t_ingeocoding").size(), 1);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, QStringLiteral("您好，经纬度已经查询完毕"));
    QCOMPARE(shown.at(1).text, QStringLiteral("您好，反经纬度已经查询完毕"));
}

void TestPassesTogether::stepUnderWayIsNotRunTwice()
{
    m_sim.pushFault(delay(400));
    start({QStringLiteral("北京市海淀区中关村"), QStringLiteral("北京市海淀区上地十街10号")}, {});
    auto* forward = child<QAbstractButton>("sSpeedButton1");
    forward->click();
    QTRY_COMPARE(int(m_sim.requests("/geocoder").size()), 1);
    // The hidden step button, clicked while the first address waits, sends nothing.
    child<QAbstractButton>("sSpeedButton7")->click();
    QTest::qWait(100);
    QCOMPARE(int(m_sim.requests("/geocoder").size()), 1);
    QTRY_COMPARE_WITH_TIMEOUT(forward->text(), QStringLiteral("开始查询"), 10000);
    const auto rows = storedRows(m_form->store(), "t_geocoding");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0)["baiduaddress"].toString(), QStringLiteral("北京市海淀区中关村"));
    QCOMPARE(rows.at(1)["baiduaddress"].toString(), QStringLiteral("北京市海淀区上地十街10号"));
}

void TestPassesTogether::closingDuringRequestKeepsTheItem()
{
    m_sim.pushFault(delay(600));
    m_sim.pushFault(delay(600));
    start({QStringLiteral("北京市海淀区中关村")}, {QStringLiteral("116.31985,39.959836")});
    child<QAbstractButton>("sSpeedButton1")->click();
    child<QAbstractButton>("sSpeedButton4")->click();
    QTRY_COMPARE(int(m_sim.requests("/geocoder").size()), 2);
    m_form->close();
    QTest::qWait(900); // the answers arrive after the window has closed
    ResultStore* store = m_form->store();
    QCOMPARE(storedRows(store, "t_geocoding").size(), 0);
    QCOMPARE(storedRows(store, "t_ingeocoding").size(), 0);
    QCOMPARE(m_dir->readList("address.txt"), QStringList{QStringLiteral("北京市海淀区中关村")});
    QCOMPARE(m_dir->readList("ll.txt"), QStringList{QStringLiteral("116.31985,39.959836")});
    QCOMPARE(child<QAbstractButton>("sSpeedButton1")->text(), QStringLiteral("开始查询"));
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

QTEST_MAIN(TestPassesTogether)
#include "test_passestogether.moc"
