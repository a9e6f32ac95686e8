// What a key's quota costs: answers kept and never paid for twice, several
// keys taken one after the other as the service calls each one spent, and the
// settings of "查询说明". The real main window, store and simulator.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseTab.h"
#include "service/KeyRing.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"
#include "widgets/MessageBox.h"
#include "widgets/PassBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
mapsim::Place place(const char* address, double lng, double lat)
{
    mapsim::Place p;
    p.address = address;
    p.lng = lng;
    p.lat = lat;
    p.confidence = 80;
    p.level = "门址";
    p.formattedAddress = address;
    return p;
}

const QString Known = QStringLiteral("北京市海淀区上地十街10号");
const QString Unknown = QStringLiteral("火星某地");
} // namespace

class TestQuota : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answeredOnceForRepeatedAddresses();
    void keptAnswersSurviveDeletedRowsAndCanBeCleared();
    void spentKeyGivesWayToTheNext();
    void everyKeySpentStopsWithTheServicesMessage();
    void settingsAreWrittenAsTheyChange();

private:
    void open(const QStringList& addresses, const QStringList& infos = {});
    void runForward();
    QList<QVariantMap> rows() { return storedRows(m_form->store(), "t_geocoding"); }
    template <typename T> T* child(const char* name) { return childOf<T>(m_form.get(), name); }

    Simulator m_sim;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestQuota::initTestCase()
{
    MessageBox::setRecording(true);
    QVERIFY(m_sim.port() > 0);
}

void TestQuota::init()
{
    m_sim.clearPlaces();
    m_sim.clearFaults();
    m_sim.clearRequests();
    m_sim.addPlace(place("北京市海淀区上地十街10号", 116.30815063007148, 40.05685561073758));
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    m_dir->setServiceHost(m_sim.host());
}

void TestQuota::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestQuota::open(const QStringList& addresses, const QStringList& infos)
{
    m_dir->writeList("address.txt", addresses);
    m_dir->writeList("elseinfor.txt", infos);
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    child<QTimer>("Timer1")->setInterval(5);
    m_form->forwardTab()->pass()->setRetryBaseMs(5);
}

void TestQuota::runForward()
{
    auto* button = child<QPushButton>("sSpeedButton1");
    QCOMPARE(button->text(), QStringLiteral("开始查询"));
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("开始查询"), 15000);
}

void TestQuota::answeredOnceForRepeatedAddresses()
{
    open({Known, Known, Unknown}, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    runForward();
    // A second pass over the same addresses, the program restarted in between:
    // the answers kept in the store answer them.
    m_form.reset();
    open({Known, Unknown, Known}, {QStringLiteral("丁"), QStringLiteral("戊"), QStringLiteral("己")});
    runForward();

    // One address lookup per distinct address (the unknown one too), one point
    // lookup for the found one, across both passes.
    QCOMPARE(m_sim.targets("/geocoder/v2/?address=").size(), 2);
    QCOMPARE(m_sim.targets("/geocoder/v2/?location=").size(), 1);

    const auto stored = rows();
    QCOMPARE(stored.size(), 6);
    QStringList found;
    for (const QVariantMap& row : stored) {
        if (row["baiduaddress"].toString() != Known)
            continue;
        found << row["baidulnglat"].toString() + QLatin1Char('|') + row["baiduaddressdetail"].toString()
                     + QLatin1Char('|') + row["baiduprecise"].toString();
    }
    QCOMPARE(found.size(), 4);
    QCOMPARE(found.count(found.first()), 4); // four equal rows
    QVERIFY(found.first().startsWith(QStringLiteral("116.308150630071,40.0568556107376|北京市海淀区上地十街10号|高")));
    // Each row keeps its own other-info.
    QCOMPARE(stored.at(5)["baiduelseinfo"].toString(), QStringLiteral("己"));
    // The progress line says how many came from the kept answers.
    const QString progress = m_form->forwardTab()->passBar()->progressLabel()->text();
    QVERIFY2(progress.contains(QStringLiteral("缓存 3")), qPrintable(progress));
}

void TestQuota::keptAnswersSurviveDeletedRowsAndCanBeCleared()
{
    open({Known});
    runForward();
    QCOMPARE(m_sim.targets("/geocoder/v2/?address=").size(), 1);
    // "清空" empties the grid, not what the service answered.
    QVERIFY(m_form->store()->deleteAll("t_geocoding").ok());
    m_form->forwardTab()->inputs()->list(0)->append(Known);
    runForward();
    QCOMPARE(m_sim.targets("/geocoder/v2/?address=").size(), 1);
    QCOMPARE(rows().size(), 1);

    // "清除缓存": asked again.
    child<QPushButton>("clearCacheButton")->click();
    m_form->forwardTab()->inputs()->list(0)->append(Known);
    runForward();
    QCOMPARE(m_sim.targets("/geocoder/v2/?address=").size(), 2);

    // "重复地址不再查询" off: asked every time.
    child<QCheckBox>("cacheCheck")->setChecked(false);
    m_form->forwardTab()->inputs()->list(0)->append(Known);
    runForward();
    QCOMPARE(m_sim.targets("/geocoder/v2/?address=").size(), 3);
    QCOMPARE(rows().size(), 3);
}

void TestQuota::spentKeyGivesWayToTheNext()
{
    m_dir->writeBytes("service.ini",
                      ("[set]\r\nhost=" + m_sim.host() + "\r\nqps=20\r\nkeys=spentkey01,goodkey02\r\n").toUtf8());
    mapsim::Fault spent;
    spent.kind = mapsim::FaultKind::ErrorStatus;
    spent.count = -1;
    spent.status = 302;
    spent.paramName = "ak";
    spent.paramValue = "spentkey01";
    m_sim.pushFault(spent);
    QStringList addresses;
    for (int i = 0; i < 12; ++i)
        addresses << Known + QString::number(i);
    for (int i = 0; i < 12; ++i)
        m_sim.addPlace(place(qPrintable(Known + QString::number(i)), 116.3 + i * 0.001, 40.05));
    open(addresses);
    QCOMPARE(child<QComboBox>("sComboBox2")->currentText(), QStringLiteral("spentkey01,goodkey02"));
    runForward();

    QCOMPARE(rows().size(), 12);
    for (const QVariantMap& row : rows())
        QVERIFY2(!row["baiduLongitude"].toString().isEmpty(), qPrintable(row["baiduaddress"].toString()));
    int spentTries = 0;
    for (const QString& target : m_sim.targets())
        spentTries += target.contains(QStringLiteral("ak=spentkey01")) ? 1 : 0;
    QVERIFY2(spentTries >= 1 && spentTries <= 2, qPrintable(QString::number(spentTries)));
    QVERIFY(MessageBox::takeRecorded().size() <= 1); // no stop, only the finish
    const QString progress = m_form->forwardTab()->passBar()->progressLabel()->text();
    QVERIFY2(progress.contains(QStringLiteral("密钥 spen… 今日配额已用完，已改用下一个密钥")), qPrintable(progress));
    // What each key used today, on "查询说明".
    child<QTabWidget>("sPageControl1")->setCurrentWidget(child<QWidget>("HelpTab"));
    const QString used = child<QLabel>("usedTodayLabel")->text();
    QVERIFY2(used.contains(QStringLiteral("spen… %1 次（配额已用完）").arg(spentTries))
                 && used.contains(QStringLiteral("good… 24 次")),
             qPrintable(used));
    // ... and kept in the store for the next run today.
    m_form->session()->flush();
    m_form.reset();
    open({});
    child<QTabWidget>("sPageControl1")->setCurrentWidget(child<QWidget>("HelpTab"));
    QVERIFY2(child<QLabel>("usedTodayLabel")->text().contains(QStringLiteral("good… 24 次")),
             qPrintable(child<QLabel>("usedTodayLabel")->text()));
}

void TestQuota::everyKeySpentStopsWithTheServicesMessage()
{
    mapsim::Fault spent;
    spent.kind = mapsim::FaultKind::ErrorStatus;
    spent.count = -1;
    spent.status = 302;
    m_sim.pushFault(spent);
    open({Known, Unknown});
    child<QComboBox>("sComboBox2")->setEditText(QStringLiteral("key0001, key0002"));
    runForward();
    QCOMPARE(rows().size(), 0);
    QCOMPARE(m_form->forwardTab()->inputs()->list(0)->count(), 2);
    // Each key was tried once and set aside; then the pass stopped with the service's message.
    QCOMPARE(m_sim.targets("/geocoder/v2/?address=").size(), 2);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("天配额超限，限制访问")), qPrintable(shown.at(0).text));
    // The refusal was not kept as an answer: with a key that has its quota the addresses are asked.
    m_sim.clearFaults();
    child<QComboBox>("sComboBox2")->setEditText(QStringLiteral("key0003"));
    runForward();
    QCOMPARE(rows().size(), 2);
    QCOMPARE(m_sim.targets("/geocoder/v2/?address=").size(), 4);
}

void TestQuota::settingsAreWrittenAsTheyChange()
{
    open({});
    auto* qps = child<QSpinBox>("qpsBox");
    QCOMPARE(qps->value(), 0);
    QVERIFY(qps->toolTip().contains(QStringLiteral("个人认证 3")));
    qps->setValue(30);
    child<QCheckBox>("waitQuotaCheck")->setChecked(true);
    child<QCheckBox>("cacheCheck")->setChecked(false);
    const ServiceConfig settings = m_form->session()->settings();
    QCOMPARE(settings.qps, 30.0);
    QVERIFY(settings.waitForQuota);
    QVERIFY(!settings.cacheAnswers);
    // The pace follows at once: several addresses in flight.
    QCOMPARE(m_form->session()->pace().rate(), 30.0);
    m_form.reset();
    open({});
    QCOMPARE(child<QSpinBox>("qpsBox")->value(), 30);
    QVERIFY(child<QCheckBox>("waitQuotaCheck")->isChecked());
    QVERIFY(!child<QCheckBox>("cacheCheck")->isChecked());
}

QTEST_MAIN(TestQuota)
#include "test_quota.moc"
