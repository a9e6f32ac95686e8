// "重新查询失败行" on the forward and reverse grids: the failure rows of the
// selection (or of the grid) back in the waiting lists and their files, gone
// from the table; result rows untouched; nothing lost when the table refuses.

#include "TempAppDir.h"
#include "TestHelpers.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseTab.h"
#include "widgets/MessageBox.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTest>

#include <memory>

class TestRetryFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setRecording(true); }
    void init();
    void cleanup();

    void forwardSelectionMixingRows();
    void forwardWholeGridWithoutInfo();
    void reverseLinesAsTheyWere_data();
    void reverseLinesAsTheyWere();
    void noFailureRows();
    void refusedDeleteLosesNothing();

private:
    void fill(const QString& sql, const char* panel);
    void selectRows(const char* grid, int first, int last);
    QStringList ids(const QString& table);

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestRetryFailures::init()
{
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    m_dir->writeList("address.txt", {QStringLiteral("等待中的地址")});
    m_dir->writeList("elseinfor.txt", {QStringLiteral("甲")});
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    QTRY_COMPARE(m_form->forwardTab()->addresses()->count(), 1);
}

void TestRetryFailures::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestRetryFailures::fill(const QString& sql, const char* panel)
{
    QSqlQuery q(m_form->store()->database());
    for (const QString& statement : sql.split(';', Qt::SkipEmptyParts))
        QVERIFY2(q.exec(statement), qPrintable(statement));
    m_form->findChild<ResultGridPanel*>(panel)->openView();
}

void TestRetryFailures::selectRows(const char* grid, int first, int last)
{
    ResultGrid* g = m_form->findChild<ResultGrid*>(grid);
    g->selectionModel()->select(QItemSelection(g->model()->index(first, 0), g->model()->index(last, 0)),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList TestRetryFailures::ids(const QString& table)
{
    QStringList out;
    for (const QVariantMap& row : storedRows(m_form->store(), table))
        out.append(row["id"].toString());
    return out;
}

void TestRetryFailures::forwardSelectionMixingRows()
{
    // Newest first in the grid: ids 4, 3, 2, 1. Failure rows have no map address.
    // Row 3 holds line breaks (stored from a cell before they were turned into
    // spaces): it goes back as one line in each list.
    fill("insert into t_geocoding (id, baiduaddress, baiduelseinfo, baiduLongitude, baidumap) values "
         "(1, '查不到甲', '一', '', '');"
         "insert into t_geocoding (id, baiduaddress, baiduelseinfo, baiduLongitude, baidumap) values "
         "(2, '找到了', '二', '116.3', 'http://h/staticimage?center=116.3,39.9');"
         "insert into t_geocoding (id, baiduaddress, baiduelseinfo, baiduLongitude, baidumap) values "
         "(3, '查不到' || char(10) || '丙', '三' || char(13, 10) || '号', '', '');"
         "insert into t_geocoding (id, baiduaddress, baiduelseinfo, baiduLongitude, baidumap) values "
         "(4, '查不到丁', '四', '', '')",
         "DBGridEh1Panel");
    selectRows("DBGridEh1", 1, 2); // ids 3 and 2: one failure, one result
    m_form->findChild<QAbstractButton*>("sSpeedButton81")->click();

    QCOMPARE(ids("t_geocoding"), QStringList({"1", "2", "4"}));
    ForwardTab* tab = m_form->forwardTab();
    QCOMPARE(tab->addresses()->toStringList(),
             QStringList({QStringLiteral("等待中的地址"), QStringLiteral("查不到 丙")}));
    QCOMPARE(tab->otherInfo()->toStringList(), QStringList({QStringLiteral("甲"), QStringLiteral("三 号")}));
    // Already in the list files, before the rows left the table.
    QCOMPARE(m_dir->readList("address.txt"), tab->addresses()->toStringList());
    QCOMPARE(m_dir->readList("elseinfor.txt"), tab->otherInfo()->toStringList());
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

void TestRetryFailures::forwardWholeGridWithoutInfo()
{
    ForwardTab* tab = m_form->forwardTab();
    tab->otherInfo()->clear();
    tab->addresses()->clear();
    fill("insert into t_geocoding (id, baiduaddress, baidumap) values (1, 'a', '');"
         "insert into t_geocoding (id, baiduaddress, baidumap) values (2, 'b', 'http://h/x');"
         "insert into t_geocoding (id, baiduaddress, baidumap) values (3, 'c', '')",
         "DBGridEh1Panel");
    // Nothing selected: the whole grid, in grid order (newest first).
    m_form->findChild<ResultGrid*>("DBGridEh1")->clearSelection();
    m_form->findChild<QAbstractButton*>("sSpeedButton81")->click();
    QCOMPARE(ids("t_geocoding"), QStringList({"2"}));
    QCOMPARE(tab->addresses()->toStringList(), QStringList({"c", "a"}));
    QVERIFY(tab->otherInfo()->isEmpty()); // no info anywhere: the info list stays unused
}

void TestRetryFailures::reverseLinesAsTheyWere_data()
{
    QTest::addColumn<bool>("latFirst");
    QTest::addColumn<QStringList>("lines");
    // The reverse grid shows the store's order.
    QTest::newRow("longitude first") << false << QStringList({"116.3, 39.9", "abc"});
    QTest::newRow("latitude first") << true << QStringList({" 39.9,116.3", "abc"});
}

void TestRetryFailures::reverseLinesAsTheyWere()
{
    QFETCH(bool, latFirst);
    QFETCH(QStringList, lines);
    // An unreadable line kept under 经纬度, and a point without an answer (its parts as read).
    fill("insert into t_ingeocoding (id, baidulnglat, baiduLongitude, baiduLatitude, baidumap) values "
         "(1, '116.3, 39.9', '116.3', ' 39.9', '');"
         "insert into t_ingeocoding (id, baidulnglat, baiduLongitude, baiduLatitude, baidumap) values "
         "(2, 'abc', '', '', '');"
         "insert into t_ingeocoding (id, baidulnglat, baiduLongitude, baiduLatitude, baiduaddress, baidumap) values "
         "(3, '121.5,31.2', '121.5', '31.2', '上海市', 'http://h/x')",
         "DBGridEh2Panel");
    if (latFirst)
        QTest::mouseClick(childOf<QCheckBox>(m_form->reverseTab(), "sCheckBox1"), Qt::LeftButton);
    m_form->findChild<QAbstractButton*>("sSpeedButton82")->click();
    QCOMPARE(ids("t_ingeocoding"), QStringList({"3"}));
    QCOMPARE(m_form->reverseTab()->lines()->toStringList(), lines);
    QCOMPARE(m_dir->readList("ll.txt"), lines);
}

void TestRetryFailures::noFailureRows()
{
    fill("insert into t_geocoding (id, baiduaddress, baidumap) values (1, 'a', 'http://h/x')", "DBGridEh1Panel");
    m_form->findChild<QAbstractButton*>("sSpeedButton81")->click();
    QCOMPARE(ids("t_geocoding"), QStringList({"1"}));
    QCOMPARE(m_form->forwardTab()->addresses()->count(), 1);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("没有失败行可以重新查询。"));
}

void TestRetryFailures::refusedDeleteLosesNothing()
{
    fill("insert into t_geocoding (id, baiduaddress, baidumap) values (1, '查不到', '')", "DBGridEh1Panel");
    QVERIFY(refuseDeletes(m_form->store()->path(), "t_geocoding", "disk full"));
    m_form->findChild<QAbstractButton*>("sSpeedButton81")->click();
    // The row stays and its line waits too: shown twice, lost nowhere.
    QCOMPARE(ids("t_geocoding"), QStringList({"1"}));
    QCOMPARE(m_dir->readList("address.txt"), QStringList({QStringLiteral("等待中的地址"), QStringLiteral("查不到")}));
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains("disk full"), qPrintable(shown.at(0).text));
}

QTEST_MAIN(TestRetryFailures)
#include "test_retryfailures.moc"
