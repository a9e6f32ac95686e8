// The queries of a grid's view on a real store: its order (rowid breaking ties
// between repeated ids), pages read from either end, sorted views read by rowid
// chunks, row ranges streamed in the view's order, the rowids of a selection,
// the column search, and reads that fail saying so.

#include "TempAppDir.h"
#include "core/ResultStore.h"
#include "core/StoreViewModel.h"
#include "core/ViewQuery.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
const GridColumns Columns = {{"id", "序号"}, {"baiduaddress", "地址"}};

// The addresses of `rows` (page rows: rowid, id, address).
QStringList addressesOf(const QVector<ViewQuery::Values>& rows)
{
    QStringList out;
    for (const ViewQuery::Values& row : rows)
        out << row.at(2).toString();
    return out;
}
} // namespace

class TestViewQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void orderAndPagesFromBothEnds_data();
    void orderAndPagesFromBothEnds();
    void streamRangesInViewOrder();
    void sortedViewReadsByRowidChunks();
    void rowIdsOfRanges();
    void searchOneColumn();
    void failedReadsSaySo_data();
    void failedReadsSaySo();
    void modelSaysAFailedReadOnce();
    void selectionKeepsItsRowsWhenRowsArrive_data();
    void selectionKeepsItsRowsWhenRowsArrive();
    void otherChangesOpenTheViewAgain_data();
    void otherChangesOpenTheViewAgain();

private:
    // Rows as a pass stores them: the next id, through the store.
    void store(const QStringList& addresses);
    void insert(const QList<QPair<int, QString>>& rows);
    void insertNumbered(int n);

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<ResultStore> m_store;
};

void TestViewQuery::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_store = std::make_unique<ResultStore>();
    QVERIFY(m_store->open(m_dir->file("db.dat")));
}

void TestViewQuery::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

void TestViewQuery::insert(const QList<QPair<int, QString>>& rows)
{
    QSqlQuery q(m_store->database());
    q.prepare("insert into t_geocoding (id, baiduaddress) values (?, ?)");
    for (const auto& [id, address] : rows) {
        q.addBindValue(id);
        q.addBindValue(address);
        QVERIFY(q.exec());
    }
}

void TestViewQuery::insertNumbered(int n)
{
    // Ids in store order, addresses in an order of their own: "a0007", "a0914", …
    QSqlDatabase db = m_store->database();
    db.transaction();
    QList<QPair<int, QString>> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({i, QString("a%1").arg(i * 7919 % n, 4, 10, QChar('0'))});
    insert(rows);
    db.commit();
}

void TestViewQuery::orderAndPagesFromBothEnds_data()
{
    QTest::addColumn<QString>("orderField");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<qint64>>("expected"); // rowids
    // Stored (id, address) with rowids 1 to 5: (1,x) (2,y) (2,x) (3,y) (2,x). Ties
    // go by rowid in the order's direction, with or without an index to help.
    QTest::newRow("id descending") << "id" << true << QList<qint64>({4, 5, 3, 2, 1});
    QTest::newRow("id ascending") << "id" << false << QList<qint64>({1, 2, 3, 5, 4});
    QTest::newRow("text descending") << "baiduaddress" << true << QList<qint64>({4, 2, 5, 3, 1});
    QTest::newRow("text ascending") << "baiduaddress" << false << QList<qint64>({1, 3, 5, 2, 4});
    QTest::newRow("store order") << "" << false << QList<qint64>({1, 2, 3, 4, 5});
}

void TestViewQuery::orderAndPagesFromBothEnds()
{
    QFETCH(QString, orderField);
    QFETCH(bool, descending);
    QFETCH(QList<qint64>, expected);
    insert({{1, "x"}, {2, "y"}, {2, "x"}, {3, "y"}, {2, "x"}});
    ViewQuery view(m_store.get(), "t_geocoding", Columns, orderField, descending);
    QVERIFY(view.open().ok());
    QCOMPARE(view.rowCount(), 5);
    auto rowidsOf = [](const QVector<ViewQuery::Values>& rows) {
        QList<qint64> out;
        for (const ViewQuery::Values& row : rows)
            out << row.at(0).toLongLong();
        return out;
    };
    // Every window: those before the middle are read from the top, the others from the far end.
    for (int count = 1; count <= 5; ++count) {
        for (int first = 0; first + count <= 5; ++first) {
            const auto rows = view.page(first, count);
            QVERIFY(rows.ok());
            QCOMPARE(rowidsOf(*rows), expected.mid(first, count));
        }
    }
    // A page reaching past the end stops at the last row.
    const auto tail = view.page(3, 10);
    QVERIFY(tail.ok());
    QCOMPARE(rowidsOf(*tail), expected.mid(3));
}

void TestViewQuery::streamRangesInViewOrder()
{
    insert({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}, {7, "g"}});
    ViewQuery view(m_store.get(), "t_geocoding", Columns, "id", true); // g f e d c b a
    QVERIFY(view.open().ok());
    QStringList seen;
    // Range after range as given; the last one is cut at the end of the view.
    const Outcome streamed =
        view.forEachRow({{4, 5}, {0, 1}, {6, 40}}, {1, 0}, [&](qint64 position, const ViewQuery::Values& values) {
            seen << QString("%1:%2:%3").arg(position).arg(values.at(0).toString(), values.at(1).toString());
            return true;
        });
    QVERIFY(streamed.ok());
    QCOMPARE(seen, QStringList({"5:c:3", "6:b:2", "1:g:7", "2:f:6", "7:a:1"}));

    // A sink that says stop ends the stream, without failure.
    int calls = 0;
    QVERIFY(view.forEachRow(view.allRows(), {1}, [&](qint64, const ViewQuery::Values&) { return ++calls < 3; }).ok());
    QCOMPARE(calls, 3);
}

void TestViewQuery::sortedViewReadsByRowidChunks()
{
    const int n = ViewQuery::IdChunk * 2 + 37;
    insertNumbered(n);
    ViewQuery view(m_store.get(), "t_geocoding", Columns, "id", true);
    QVERIFY(view.open().ok());
    const auto sortedIds = view.sortedRowIds("baiduaddress", true);
    QVERIFY(sortedIds.ok());
    const QVector<qint64> ids = *sortedIds;
    QCOMPARE(ids.size(), n);
    view.sortAs(ids);
    QVERIFY(view.isSorted());

    // What the sorted view must show: every address, as text, descending.
    QStringList expected;
    for (int i = 1; i <= n; ++i)
        expected << QString("a%1").arg(i * 7919 % n, 4, 10, QChar('0'));
    std::sort(expected.begin(), expected.end(), std::greater<QString>());

    QStringList streamed;
    qint64 lastPosition = 0;
    QVERIFY(view.forEachRow(view.allRows(), {1},
                            [&](qint64 position, const ViewQuery::Values& values) {
                                if (position != lastPosition + 1)
                                    return false;
                                lastPosition = position;
                                streamed << values.at(0).toString();
                                return true;
                            })
                .ok());
    QCOMPARE(streamed, expected);

    QVector<ViewQuery::Values> rows = view.page(ViewQuery::IdChunk - 2, 5).value();
    QCOMPARE(addressesOf(rows), expected.mid(ViewQuery::IdChunk - 2, 5));

    // A row deleted since the sort keeps its place, empty but for its rowid.
    QCOMPARE(*m_store->deleteRows("t_geocoding", {ids.at(1)}), 1);
    rows = view.page(0, 3).value();
    QCOMPARE(rows.at(1).at(0).toLongLong(), ids.at(1));
    QVERIFY(rows.at(1).at(2).isNull());
    QCOMPARE(rows.at(2).at(2).toString(), expected.at(2));

    // Opening again brings back the view's own order.
    QVERIFY(view.open().ok());
    QVERIFY(!view.isSorted());
    QCOMPARE(view.rowCount(), n - 1);
    rows = view.page(0, 1).value();
    QCOMPARE(rows.at(0).at(1).toInt(), n);
}

void TestViewQuery::rowIdsOfRanges()
{
    insert({{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}, {2, "e"}});        // rowids 1 to 5
    ViewQuery view(m_store.get(), "t_geocoding", Columns, "id", true); // d e c b a: rowids 4 5 3 2 1
    QVERIFY(view.open().ok());
    QCOMPARE(view.rowIds({{3, 4}, {0, 1}, {9, 12}}).value(), QVector<qint64>({2, 1, 4, 5}));

    view.sortAs(view.sortedRowIds("baiduaddress", false).value()); // a b c d e
    QCOMPARE(view.rowIds({{2, 3}}).value(), QVector<qint64>({3, 4}));
}

void TestViewQuery::searchOneColumn()
{
    insert({{1, "北京 a"}, {2, "上海 b"}, {3, "北京 c"}, {4, "Shanghai d"}});
    ViewQuery view(m_store.get(), "t_geocoding", Columns, "id", true); // 4 3 2 1
    QVERIFY(view.open().ok());
    QCOMPARE(view.find(1, "北京", true, 0, 4).value(), 1);
    QCOMPARE(view.find(1, "北京", true, 2, 4).value(), 3);
    QCOMPARE(view.find(1, "SHANGHAI", true, 0, 4).value(), 0); // case does not matter
    QCOMPARE(view.find(1, " b", false, 0, 4).value(), 2);      // contains
    QCOMPARE(view.find(1, " b", true, 0, 4).value(), -1);
    QCOMPARE(view.find(1, "北京", true, 2, 3).value(), -1); // the end row is not searched
}

void TestViewQuery::failedReadsSaySo_data()
{
    QTest::addColumn<bool>("closeStore");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("said");
    // -1: whatever kind the driver gives; the reason must be there.
    QTest::newRow("table dropped by another connection") << false << -1 << "no such table";
    QTest::newRow("store closed") << true << int(FailureKind::Connection) << QStringLiteral("数据库未连接");
}

void TestViewQuery::failedReadsSaySo()
{
    QFETCH(bool, closeStore);
    QFETCH(int, kind);
    QFETCH(QString, said);
    insert({{1, "a"}, {2, "b"}, {3, "c"}});
    ViewQuery view(m_store.get(), "t_geocoding", Columns, "id", true);
    QVERIFY(view.open().ok());
    if (closeStore) {
        m_store->close();
    } else {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(m_dir->file("db.dat"));
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec("drop table t_geocoding"));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    }
    auto check = [&](const Outcome& outcome, const char* what) {
        QVERIFY2(!outcome.ok(), what);
        if (kind >= 0)
            QCOMPARE(int(outcome.failure().kind), kind);
        QVERIFY2(outcome.failure().message.contains(said), qPrintable(outcome.failure().message));
    };
    check(view.page(2, 1).outcome(), "page from the far end");
    check(view.page(0, 1).outcome(), "page from the top");
    int streamed = 0;
    check(view.forEachRow(view.allRows(), {1}, [&](qint64, const ViewQuery::Values&) { return ++streamed > 0; }),
          "stream");
    QCOMPARE(streamed, 0);
    check(view.rowIds({{0, 1}}).outcome(), "rowids");
    check(view.find(1, "a", true, 0, 3).outcome(), "search");
    check(view.sortedRowIds("baiduaddress", true).outcome(), "sort");
    check(view.open(), "open");
    QVERIFY(!view.isOpen());
    QCOMPARE(view.rowCount(), 0);
}

void TestViewQuery::modelSaysAFailedReadOnce()
{
    insertNumbered(StoreViewModel::PageSize * 3);
    StoreViewModel model(m_store.get(), "t_geocoding", Columns, "id", true);
    QSignalSpy failed(&model, &StoreViewModel::readFailed);
    QVERIFY(model.refresh());
    QCOMPARE(model.data(model.index(0, 0)).toInt(), StoreViewModel::PageSize * 3); // the first page is loaded
    QVERIFY(QSqlQuery(m_store->database()).exec("alter table t_geocoding rename to t_kept"));
    // Rows of pages not loaded stay empty; the failure is told once, however often they are asked for.
    for (int pass = 0; pass < 3; ++pass) {
        for (int row : {StoreViewModel::PageSize + 1, StoreViewModel::PageSize * 3 - 1, StoreViewModel::PageSize * 2})
            QVERIFY(!model.data(model.index(row, 1)).isValid());
    }
    QCOMPARE(failed.count(), 1);
    const Failure failure = failed.at(0).at(0).value<Failure>();
    QVERIFY2(failure.message.contains("t_geocoding"), qPrintable(failure.message));
    QVERIFY(model.readFailure().has_value());
    QCOMPARE(model.data(model.index(0, 0)).toInt(), StoreViewModel::PageSize * 3); // what was loaded stays

    // Once the table is back, a refresh forgets the failure and reads again.
    QVERIFY(QSqlQuery(m_store->database()).exec("alter table t_kept rename to t_geocoding"));
    QVERIFY(model.refresh());
    QVERIFY(!model.readFailure().has_value());
    QCOMPARE(model.data(model.index(StoreViewModel::PageSize * 3 - 1, 0)).toInt(), 1);
    QCOMPARE(failed.count(), 1);
}

void TestViewQuery::store(const QStringList& addresses)
{
    for (const QString& address : addresses)
        QVERIFY(m_store->insertWithNextId("t_geocoding", {{"baiduaddress", address}}));
}

void TestViewQuery::selectionKeepsItsRowsWhenRowsArrive_data()
{
    QTest::addColumn<QString>("orderField");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("newAtTop");
    QTest::newRow("newest first") << "id" << true << true;
    QTest::newRow("store order") << "" << false << false;
}

void TestViewQuery::selectionKeepsItsRowsWhenRowsArrive()
{
    QFETCH(QString, orderField);
    QFETCH(bool, descending);
    QFETCH(bool, newAtTop);
    store({"b", "d", "a", "e", "c", "g", "f", "h"});
    StoreViewModel model(m_store.get(), "t_geocoding", Columns, orderField, descending);
    QVERIFY(model.refresh());
    QItemSelectionModel selection(&model);
    selection.select(QItemSelection(model.index(2, 0), model.index(4, 1)), QItemSelectionModel::Select);
    selection.setCurrentIndex(model.index(3, 0), QItemSelectionModel::NoUpdate);
    QStringList chosen;
    for (int row = 2; row <= 4; ++row)
        chosen << model.value(row, 1).toString();
    const Result<QVector<qint64>> chosenIds = model.query().rowIds({{2, 4}});
    QVERIFY(chosenIds);

    // A pass stores rows; until the grid takes them in, its places still name the rows it shows.
    store({"x1", "x2", "x3"});
    const Result<QVector<qint64>> stale = model.query().rowIds({{2, 4}});
    QVERIFY(stale);
    QCOMPARE(*stale, *chosenIds);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(model.refresh());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 11);
    const int first = newAtTop ? 0 : 8;
    QStringList arrived;
    for (int row = first; row < first + 3; ++row)
        arrived << model.value(row, 1).toString();
    arrived.sort();
    QCOMPARE(arrived, QStringList({"x1", "x2", "x3"}));

    // The selection and the current row are on the rows the user chose.
    QStringList selected;
    RowRanges ranges;
    for (const QItemSelectionRange& range : selection.selection()) {
        ranges.append({range.top(), range.bottom()});
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected << model.value(row, 1).toString();
    }
    QCOMPARE(selected, chosen);
    QCOMPARE(model.value(selection.currentIndex().row(), 1).toString(), chosen.at(1));
    const Result<QVector<qint64>> ids = model.query().rowIds(ranges);
    QVERIFY(ids);
    QCOMPARE(*ids, *chosenIds);

    // Nothing new: the view stays as it is.
    QVERIFY(model.refresh());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserted.count(), 1);
}

void TestViewQuery::otherChangesOpenTheViewAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rows deleted") << "delete";
    QTest::newRow("a row written by another statement") << "statement";
    QTest::newRow("rows stored with smaller ids") << "small ids";
}

void TestViewQuery::otherChangesOpenTheViewAgain()
{
    QFETCH(QString, change);
    store({"a", "b", "c", "d"});
    StoreViewModel model(m_store.get(), "t_geocoding", Columns, "id", true);
    QVERIFY(model.refresh());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    if (change == "delete") {
        const Result<QVector<qint64>> ids = model.query().rowIds({{0, 1}});
        QVERIFY(ids);
        QVERIFY(m_store->deleteRows("t_geocoding", *ids));
        store({"e"}); // as many rows as before, one of them new
        QVERIFY(m_store->insertWithNextId("t_geocoding", {{"baiduaddress", "f"}}));
    } else if (change == "statement") {
        QVERIFY(QSqlQuery(m_store->database()).exec("update t_geocoding set baiduaddress = 'z' where id = 1"));
    } else {
        QVERIFY(m_store->insert("t_geocoding", {{"id", 0}, {"baiduaddress", "y"}}));
    }
    QVERIFY(model.refresh());
    QCOMPARE(resets.count(), 1);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.value(row, 1).toString();
    const QStringList expected = change == "delete"      ? QStringList{"f", "e", "b", "a"}
                                 : change == "statement" ? QStringList{"d", "c", "b", "z"}
                                                         : QStringList{"d", "c", "b", "a", "y"};
    QCOMPARE(shown, expected);
}

QTEST_GUILESS_MAIN(TestViewQuery)
#include "test_viewquery.moc"
