// A deletion and a pass on the same grid at once, through the real window
// against the simulator: a forward pass paced at 20 requests a second stores
// rows into the forward grid while the user selects every row of it (Ctrl+A)
// and clicks "删除". Both run to their end: exactly the selected rows go, every
// row stored after the click stays, and the only message is the pass's own.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "core/ResultStore.h"
#include "core/StoreViewModel.h"
#include "mainwindow/TForm1.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Rows in the grid before the pass; one insert statement fills them.
constexpr int FilledRows = 300000;
constexpr int Addresses = 80;

QString addressOf(int i)
{
    return QStringLiteral("北京市海淀区测试路%1号").arg(i);
}
} // namespace

class TestDeleteWhilePassing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deleteEverySelectedRowWhileThePassStores_data();
    void deleteEverySelectedRowWhileThePassStores();

private:
    // Rowid and address of every row of the forward table, in rowid order.
    QVector<QPair<qint64, QString>> tableRows() const;
    void fillTable() const;

    Simulator m_sim;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestDeleteWhilePassing::initTestCase()
{
    MessageBox::setRecording(true);
    QVERIFY(m_sim.port() > 0);
    for (int i = 0; i < Addresses; ++i) {
        mapsim::Place p;
        p.address = addressOf(i).toStdString();
        p.lng = 116.3 + i / 1000.0;
        p.lat = 39.9 + i / 1000.0;
        p.confidence = 80;
        p.level = "门址";
        m_sim.addPlace(p);
    }
}

void TestDeleteWhilePassing::init()
{
    MessageBox::takeRecorded();
    m_sim.clearRequests();
    m_dir = std::make_unique<TempAppDir>();
    m_dir->writeBytes("service.ini", "[set]\r\nhost=" + m_sim.host().toLatin1() + "\r\nqps=20\r\n");
}

void TestDeleteWhilePassing::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestDeleteWhilePassing::fillTable() const
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(m_dir->file("db.dat"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) "
                                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "select i, 'old ' || i, '116.' || i, '39.' || i from n")
                           .arg(FilledRows)));
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("fill");
}

QVector<QPair<qint64, QString>> TestDeleteWhilePassing::tableRows() const
{
    QVector<QPair<qint64, QString>> rows;
    QSqlQuery q(m_form->store()->database());
    q.setForwardOnly(true);
    q.exec("select rowid, baiduaddress from t_geocoding order by rowid");
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    return rows;
}

void TestDeleteWhilePassing::deleteEverySelectedRowWhileThePassStores_data()
{
    QTest::addColumn<bool>("rowsArriveBeforeTheClick");
    QTest::newRow("click at once") << false;
    QTest::newRow("rows arrive above the selection before the click") << true;
}

void TestDeleteWhilePassing::deleteEverySelectedRowWhileThePassStores()
{
    QFETCH(bool, rowsArriveBeforeTheClick);
    fillTable();
    QStringList addresses;
    for (int i = 0; i < Addresses; ++i)
        addresses << addressOf(i);
    m_dir->writeList("address.txt", addresses);
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    auto* grid = childOf<ResultGrid>(m_form.get(), "DBGridEh1");
    auto* panel = childOf<ResultGridPanel>(m_form.get(), "DBGridEh1Panel");
    auto* start = childOf<QAbstractButton>(m_form.get(), "sSpeedButton1");
    auto* deleteButton = childOf<QAbstractButton>(m_form.get(), "sSpeedButton16");
    QCOMPARE(grid->viewModel()->rowCount(), FilledRows);

    start->click();
    // A few rows of the pass are stored and shown before the user acts.
    QTRY_VERIFY_WITH_TIMEOUT(grid->viewModel()->rowCount() >= FilledRows + 10, 20000);
    QCOMPARE(start->text(), QStringLiteral("停止查询"));

    // Every row the grid shows is selected with the keys, and "删除" clicked.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    const int shown = grid->viewModel()->rowCount();
    const QVector<QPair<qint64, QString>> atClick = tableRows();
    if (rowsArriveBeforeTheClick) {
        // The grid shows rows the pass stored meanwhile, above the selection,
        // which stays on the rows the user selected.
        QTRY_VERIFY_WITH_TIMEOUT(grid->viewModel()->rowCount() > shown, 20000);
        const QItemSelection selection = grid->selectionModel()->selection();
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.first().bottom() - selection.first().top() + 1, shown);
        QCOMPARE(selection.first().bottom(), grid->viewModel()->rowCount() - 1);
    }
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    QVERIFY(panel->progress()->isBusy());

    // The grid shows the rows in store order, newest first: the selection is
    // the `shown` oldest rows; rows stored since the grid last showed them
    // were never selected.
    QVERIFY(atClick.size() >= shown);
    QSet<QString> storedBeforeClick;
    for (const auto& row : atClick)
        if (!row.second.startsWith("old "))
            storedBeforeClick.insert(row.second);

    // The pass goes on while the rows go: paced, it needs seconds more for
    // its addresses, and it is still under way when the deletion has ended.
    QString passAtDeleteEnd;
    connect(panel->progress()->job(), &Job::finished, this, [&] { passAtDeleteEnd = start->text(); });
    QTRY_VERIFY_WITH_TIMEOUT(!panel->progress()->isBusy(), 50000);
    QCOMPARE(passAtDeleteEnd, QStringLiteral("停止查询"));
    QTRY_COMPARE_WITH_TIMEOUT(start->text(), QStringLiteral("开始查询"), 50000);
    QVERIFY(storedBeforeClick.size() < Addresses);

    // Every selected row is gone (new rows may take the rowids of deleted
    // ones, so rows are told apart by address); every other row is there, and
    // so is every row the pass stored after the click, in the order stored.
    const QVector<QPair<qint64, QString>> after = tableRows();
    QStringList kept;
    for (const auto& row : after) {
        const QString& address = row.second;
        QVERIFY2(!address.startsWith("old "), qPrintable(address));
        kept << address;
    }
    for (int i = shown; i < atClick.size(); ++i)
        QVERIFY2(kept.contains(atClick.at(i).second), qPrintable(atClick.at(i).second));
    QStringList notSelectedBeforeClick;
    for (int i = shown; i < atClick.size(); ++i)
        notSelectedBeforeClick << atClick.at(i).second;
    QStringList storedAfterClick;
    for (const QString& address : addresses)
        if (!storedBeforeClick.contains(address))
            storedAfterClick << address;
    QCOMPARE(kept, notSelectedBeforeClick + storedAfterClick);
    QCOMPARE(m_dir->readList("address.txt"), QStringList());
    QCOMPARE(grid->viewModel()->rowCount(), int(after.size()));

    const auto messages = MessageBox::takeRecorded();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text, QStringLiteral("您好，经纬度已经查询完毕"));
}

QTEST_MAIN(TestDeleteWhilePassing)
#include "test_deletewhilepassing.moc"
