// The item a pass step works on: the lines it takes and the lines it removes,
// while the user edits the lists meanwhile; and the pause before a retry.

#include "core/PassItem.h"
#include "core/RetryPause.h"
#include "core/TextListModel.h"

#include <QTest>

class TestPassItem : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void removesItsOwnLines();
    void lastItemFinishes();
    void withoutCompanions();
    void retryPauseGrows_data();
    void retryPauseGrows();

private:
    TextListModel m_list;
    TextListModel m_info;
};

void TestPassItem::init()
{
    m_list.setItems({"a", "b", "c"});
    m_info.setItems({"ia", "ib"});
}

void TestPassItem::removesItsOwnLines()
{
    const PassItem item(&m_list, {&m_info});
    QCOMPARE(item.line(), QString("a"));
    // While the request waits the user adds a line on top of both lists and deletes "c".
    m_list.insert(0, "new");
    m_info.insert(0, "new info");
    m_list.removeAt(3);
    QCOMPARE(item.currentRow(), 1);
    QCOMPARE(item.consume().kind, PassStep::Next);
    QCOMPARE(m_list.toStringList(), QStringList({"new", "b"}));
    QCOMPARE(m_info.toStringList(), QStringList({"new info", "ib"}));
}

void TestPassItem::lastItemFinishes()
{
    m_list.setItems({"only"});
    m_info.clear(); // no partner line: nothing else is touched
    const PassItem item(&m_list, {&m_info});
    QCOMPARE(item.consume().kind, PassStep::Finished);
    QVERIFY(m_list.isEmpty());
    QVERIFY(m_info.isEmpty());
}

void TestPassItem::withoutCompanions()
{
    const PassItem item(&m_list);
    m_list.insert(1, "x");
    QCOMPARE(item.consume().kind, PassStep::Next);
    QCOMPARE(m_list.toStringList(), QStringList({"x", "b", "c"}));
    QCOMPARE(m_info.toStringList(), QStringList({"ia", "ib"}));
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
