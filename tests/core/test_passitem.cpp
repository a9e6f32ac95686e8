// The item a pass step works on: the lines it takes, the row it stores and the
// lines it removes, on a real store, while the user edits the lists meanwhile.

#include "TempAppDir.h"
#include "TestHelpers.h"
#include "core/PassItem.h"
#include "core/RetryPause.h"
#include "core/TextListModel.h"

#include <QTest>

class TestPassItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesAndRemovesItsOwnLines();
    void lastItemFinishes();
    void refusedRowKeepsTheLines();
    void consumeWithoutRow();
    void retryPauseGrows_data();
    void retryPauseGrows();

private:
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<ResultStore> m_store;
    TextListModel m_list;
    TextListModel m_info;
};

void TestPassItem::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_store = std::make_unique<ResultStore>();
    QVERIFY(m_store->open(m_dir->file("db.dat")));
    m_list.setItems({"a", "b", "c"});
    m_info.setItems({"ia", "ib"});
}

void TestPassItem::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

void TestPassItem::storesAndRemovesItsOwnLines()
{
    const PassItem item(&m_list, {&m_info});
    QCOMPARE(item.line(), QString("a"));
    // While the request waits the user adds a line on top of both lists and deletes "c".
    m_list.insert(0, "new");
    m_info.insert(0, "new info");
    m_list.removeAt(3);
    const PassStep step = item.store(m_store.get(), "t_geocoding", {{"baiduaddress", item.line()}}, nullptr);
    QCOMPARE(step.kind, PassStep::Next);
    QCOMPARE(m_list.toStringList(), QStringList({"new", "b"}));
    QCOMPARE(m_info.toStringList(), QStringList({"new info", "ib"}));
    const auto rows = storedRows(m_store.get(), "t_geocoding");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0)["baiduaddress"].toString(), QString("a"));
    QCOMPARE(rows.at(0)["id"].toInt(), 1);
}

void TestPassItem::lastItemFinishes()
{
    m_list.setItems({"only"});
    m_info.clear(); // no partner line: nothing else is touched
    const PassItem item(&m_list, {&m_info});
    QCOMPARE(item.store(m_store.get(), "t_geocoding", {{"baiduaddress", item.line()}}, nullptr).kind,
             PassStep::Finished);
    QVERIFY(m_list.isEmpty());
    QCOMPARE(storedRows(m_store.get(), "t_geocoding").size(), 1);
}

void TestPassItem::refusedRowKeepsTheLines()
{
    QVERIFY(refuseInserts(m_dir->file("db.dat"), "t_geocoding", "disk is full"));
    const PassItem item(&m_list, {&m_info});
    const PassStep step = item.store(m_store.get(), "t_geocoding", {{"baiduaddress", item.line()}}, nullptr);
    QCOMPARE(step.kind, PassStep::Stopped);
    QVERIFY2(step.reason.startsWith(QStringLiteral("类型：")) && step.reason.contains("disk is full"),
             qPrintable(step.reason));
    QCOMPARE(m_list.toStringList(), QStringList({"a", "b", "c"}));
    QCOMPARE(m_info.toStringList(), QStringList({"ia", "ib"}));
}

void TestPassItem::consumeWithoutRow()
{
    const PassItem item(&m_list);
    m_list.insert(1, "x");
    QCOMPARE(item.consume().kind, PassStep::Next);
    QCOMPARE(m_list.toStringList(), QStringList({"x", "b", "c"}));
    QCOMPARE(m_info.toStringList(), QStringList({"ia", "ib"}));
    QCOMPARE(storedRows(m_store.get(), "t_geocoding").size(), 0);
}

void TestPassItem::retryPauseGrows_data()
{
    QTest::addColumn<int>("baseMs");
    QTest::addColumn<QList<int>>("pauses"); // after 1, 2, 3, ... failed tries in a row
    QTest::newRow("one second") << 1000 << QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000};
    QTest::newRow("tests' short base") << 20 << QList<int>{20, 40, 80, 160};
    QTest::newRow("base above the cap") << 60000 << QList<int>{30000, 30000};
}

void TestPassItem::retryPauseGrows()
{
    QFETCH(int, baseMs);
    QFETCH(QList<int>, pauses);
    for (int i = 0; i < pauses.size(); ++i)
        QCOMPARE(RetryPause::after(i + 1, baseMs), pauses.at(i));
    QCOMPARE(RetryPause::after(1000000, baseMs), RetryPause::MaxMs); // no overflow after a long outage
}

QTEST_GUILESS_MAIN(TestPassItem)
#include "test_passitem.moc"
