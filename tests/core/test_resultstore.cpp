// The result store on a real SQLite file made from the schema: it never creates
// a missing file, ids follow max(id) + 1, rows are deleted by rowid only, and
// row counts stay right under this connection's writes and another's.

#include "TempAppDir.h"
#include "core/ResultStore.h"
#include "core/StoreViewModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Each slot makes its own TempAppDir, so every test works on a fresh db.dat.
// TempAppDir::WithoutStore leaves the file out. The default constructor provides a store that the
// tests open and query at once, with every result table already present.
class TestResultStore : public QObject
{
    Q_OBJECT

private slots:
    void missingFileIsNotCreated();
    void brokenFileFailsToOpen();
    void incompleteStoreNamesWhatIsMissing();
    void olderResultTablesGainSourceColumns();
    void schemaAndMappingRows();
    void nextIdByMax();
    void insertNamesEveryColumn();
    void deleteByRowIdOnly();
    void insertEachKeepsRowsBeforeAFailure();
    void countsFollowOtherConnections();
    void viewPagesThroughLargeTable();

private:
    // Every test reaches the store as db.dat inside its temporary directory, so the open call and
    // the later file checks name the same path.
    static QString db(const TempAppDir& dir) { return dir.file("db.dat"); }
};

void TestResultStore::missingFileIsNotCreated()
{
    TempAppDir dir(TempAppDir::WithoutStore);
    ResultStore store;
    const Outcome opened = store.open(db(dir));
    QVERIFY(!opened);
    QVERIFY(!store.isOpen());
    QCOMPARE(opened.failure().kindName(), QString("ConnectionError"));
    QVERIFY(opened.failure().message.contains(db(dir)));
    // SQLite would normally create an empty database when asked to open a path that does not
    // exist; this check proves that open() refused instead of leaving a new file behind.
    QVERIFY(!QFile::exists(db(dir)));
}

void TestResultStore::brokenFileFailsToOpen()
{
    TempAppDir dir(TempAppDir::WithoutStore);
    // This writes 2080 bytes of plain text (52 repeated 40 times). The file exists and is not
    // empty, so open() must fail because of what the file holds, not because it is missing.
    dir.writeBytes("db.dat", QByteArray("this is not a database, just text of some length....", 52).repeated(40));
    ResultStore store;
    const Outcome opened = store.open(db(dir));
    QVERIFY(!opened);
    QCOMPARE(opened.failure().message, QStringLiteral("结果库 %1：不是数据库文件").arg(db(dir)));
}

void TestResultStore::incompleteStoreNamesWhatIsMissing()
{
    TempAppDir dir;
    {
        // A second named connection edits the file behind the store's back. It has to be closed,
        // and its query released, before removeDatabase; otherwise Qt reports that the connection
        // is still in use.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(db(dir));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("alter table t_geocoding drop column baidumap"));
        QVERIFY(q.exec("drop table t_rm"));
        // Assigning an empty query drops q's hold on the connection before close() and
        // removeDatabase run.
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    ResultStore store;
    const Outcome opened = store.open(db(dir));
    QVERIFY(!opened);
    QVERIFY(!store.isOpen());
    // Both gaps are reported in a single message. The missing table comes first, then the missing
    // column, joined by "；", and the message names the file path.
    QCOMPARE(opened.failure().message,
             QStringLiteral("结果库 %1 缺少表 t_rm；表 t_geocoding 缺少列 baidumap").arg(db(dir)));
}

void TestResultStore::olderResultTablesGainSourceColumns()
{
    // A db.dat of an earlier version: the lookup tables without the link to a
    // kept sheet row and without the status, holding rows.
    TempAppDir dir;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(db(dir));
        QVERIFY(other.open());
        QSqlQuery q(other);
        for (const char* table : {"t_geocoding", "t_ingeocoding"}) {
            QVERIFY(q.exec(QString("alter table %1 drop column source_id").arg(table)));
            QVERIFY(q.exec(QString("alter table %1 drop column baidustatus").arg(table)));
            QVERIFY(q.exec(QString("insert into %1 (id, baiduaddress) values (7, '旧行')").arg(table)));
        }
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    ResultStore store;
    const Outcome opened = store.open(db(dir));
    // If open() fails, QVERIFY2 prints its failure message, so a failed upgrade shows what went
    // wrong.
    QVERIFY2(opened, opened ? "" : qPrintable(opened.failure().message));
    for (const char* table : {"t_geocoding", "t_ingeocoding"}) {
        QSqlQuery q(store.database());
        QVERIFY(q.exec(QString("select id, baiduaddress, source_id, baidustatus from %1").arg(table)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("旧行"));
        // The row written before the upgrade keeps its id and text. The two added columns read as
        // null for it.
        QVERIFY(q.value(2).isNull() && q.value(3).isNull());
        QVERIFY(!q.next());
        // The columns come last, after every column the compatible exports know.
        QVERIFY(q.exec(QString("pragma table_info(%1)").arg(table)));
        QStringList columns;
        while (q.next())
            columns.append(q.value(1).toString());
        QCOMPARE(columns.mid(columns.size() - 2), QStringList({"source_id", "baidustatus"}));
    }
}

void TestResultStore::schemaAndMappingRows()
{
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(db(dir)));
    for (const char* table : {"t_geocoding", "t_ingeocoding", "t_place", "t_distance", "t_rm"})
        QCOMPARE(*store.rowCount(table), 0);
    QSqlQuery q(store.database());
    // Ordering by id fixes which mapping row is checked first: Longitude, then Latitude.
    QVERIFY(q.exec("select sql_field, system_field from t_inport order by id"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Longitude"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("经度"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Latitude"));
    QVERIFY(q.exec("select sql_field from t_address order by id"));
    QStringList keys;
    while (q.next())
        keys << q.value(0).toString();
    QCOMPARE(keys, QStringList({"baiduaddress", "baiduelseinfo"}));
    // Only id is an integer column; every other column of the result tables holds text.
    QVERIFY(q.exec("select name, type from pragma_table_info('t_geocoding')"));
    while (q.next())
        QCOMPARE(q.value(1).toString(), q.value(0).toString() == "id" ? QString("INTEGER") : QString("TEXT"));
}

void TestResultStore::nextIdByMax()
{
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(db(dir)));
    QCOMPARE(*store.nextIdByMax("t_geocoding", 1), 1);
    for (int id = 1; id <= 5; ++id)
        QVERIFY(store.insert("t_Geocoding", {{"id", id}, {"baiduaddress", QString("a%1").arg(id)}}));
    QSqlQuery(store.database()).exec("delete from t_geocoding where id = 2");
    // Five rows minus one: a count would give 5, an id that exists; max + 1 never repeats.
    QCOMPARE(*store.nextIdByMax("t_geocoding", 1), 6);
    // For an empty table the second argument is returned unchanged, so t_ingeocoding gives 7.
    QCOMPARE(*store.nextIdByMax("t_ingeocoding", 7), 7);
    const Result<qint64> missing = store.nextIdByMax("no_such_table", 1);
    QVERIFY(!missing);
    // An unknown table yields a failure that names the table, not a number.
    QVERIFY(missing.failure().message.contains("no_such_table"));
}

void TestResultStore::insertNamesEveryColumn()
{
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(db(dir)));
    QVERIFY(store.insert(
        "t_geocoding", {{"id", 1}, {"baiduaddress", QStringLiteral("北京\U0001F600")}, {"baiduelseinfo", QString()}}));
    QSqlQuery q(store.database());
    QVERIFY(q.exec("select baiduaddress, baiduelseinfo, baidupanorama is null, typeof(id) from t_geocoding"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("北京\U0001F600")); // full Unicode kept
    QCOMPARE(q.value(1).isNull(), false);                              // empty text, not null
    QCOMPARE(q.value(1).toString(), QString(""));
    QCOMPARE(q.value(2).toInt(), 1); // unnamed column stays null
    // typeof(id) is 'integer', so the id is bound as a number and not as its text.
    QCOMPARE(q.value(3).toString(), QString("integer"));
    QVERIFY(!store.insert("t_geocoding", {{"no_such_column", "x"}}));
    // The rejected insert with an unknown column leaves the table at the single earlier row.
    QCOMPARE(*store.rowCount("t_geocoding"), 1);
}

void TestResultStore::deleteByRowIdOnly()
{
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(db(dir)));
    for (const char* a : {"a", "b", "c"})
        QVERIFY(store.insert("t_distance", {{"id", 4}, {"baiduaddress", QString(a)}}));
    QSqlQuery q(store.database());
    QVERIFY(q.exec("select rowid from t_distance where baiduaddress = 'b'"));
    QVERIFY(q.next());
    const qint64 b = q.value(0).toLongLong();
    // deleteRows returns how many rows it deleted: exactly 1 for the one rowid given.
    QCOMPARE(*store.deleteRows("t_distance", {b}), 1);
    QCOMPARE(*store.rowCount("t_distance"), 2); // the two other rows with id 4 stay
    QVERIFY(store.deleteAll("t_distance"));
    QCOMPARE(*store.rowCount("t_distance"), 0);
}

void TestResultStore::insertEachKeepsRowsBeforeAFailure()
{
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(db(dir)));
    QVERIFY(store.insert("t_place", {{"id", 7}}));
    // The trigger aborts any insert whose place_name is 'bad', which makes the third of the four
    // rows fail.
    QVERIFY(QSqlQuery(store.database())
                .exec("create trigger refuse before insert on t_place when new.place_name = 'bad' "
                      "begin select raise(fail, 'refused'); end"));
    // The view reads through the same store. Refreshing it inside the insert callback shows
    // whether each row is visible at that moment.
    StoreViewModel view(&store, "t_place", {{"id", "id", 50}, {"place_name", "name", 50}}, QString(), false);
    QVERIFY(view.refresh());
    QList<int> seen; // rows the view shows after each insert
    // Each row gets max(id) + 1: the existing 7 leads to 8 and 9. The callback runs after each
    // successful insert. After "a" the view has 2 rows and after "b" it has 3. "bad" fails, so the
    // callback does not run for it, and "c" is never tried.
    const Outcome outcome = store.insertEachWithNextId(
        "t_place", {{{"place_name", "a"}}, {{"place_name", "b"}}, {{"place_name", "bad"}}, {{"place_name", "c"}}}, [&] {
            view.refresh();
            seen.append(view.rowCount());
        });
    QVERIFY(!outcome);
    QVERIFY(outcome.failure().message.contains("refused"));
    QCOMPARE(seen, QList<int>({2, 3})); // each row shows at once, before the commit
    QSqlQuery q(store.database());
    QVERIFY(q.exec("select id, place_name from t_place order by rowid"));
    QList<QPair<int, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    QCOMPARE(rows, (QList<QPair<int, QString>>{{7, ""}, {8, "a"}, {9, "b"}})); // committed, the rest not stored
    // rollback() returns false when no transaction is active, which proves the failure path closed
    // its transaction.
    QVERIFY(!store.database().rollback());                                     // no transaction left open
}

void TestResultStore::countsFollowOtherConnections()
{
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(db(dir)));
    // The count is read before and after each write, so a value cached from an earlier call would
    // show up as a wrong count.
    QCOMPARE(*store.rowCount("t_place"), 0);
    QVERIFY(store.insert("t_place", {{"id", 1}}));
    QCOMPARE(*store.rowCount("t_place"), 1);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(db(dir));
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec("insert into t_place (id) values (2), (3)"));
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    // The count includes the two rows written through the other connection: 1 + 2 = 3.
    QCOMPARE(*store.rowCount("t_place"), 3);
}

void TestResultStore::viewPagesThroughLargeTable()
{
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(db(dir)));
    // This is more rows than MaxPages full pages hold, plus a partial last page of 17. Rows past
    // that page limit must still be reachable.
    const int n = StoreViewModel::PageSize * (StoreViewModel::MaxPages + 3) + 17;
    QSqlDatabase sql = store.database();
    // A single transaction around all the inserts means SQLite commits once instead of once per
    // row.
    sql.transaction();
    QSqlQuery ins(sql);
    ins.prepare("insert into t_geocoding (id, baiduaddress) values (?, ?)");
    for (int i = 1; i <= n; ++i) {
        ins.addBindValue(i);
        ins.addBindValue(QString("addr %1").arg(i));
        QVERIFY(ins.exec());
    }
    sql.commit();

    // The model is ordered by id with the flag set, so row 0 holds the largest id, n.
    StoreViewModel model(&store, "t_geocoding", {{"id", "序号"}, {"baiduaddress", "地址"}}, "id", true);
    // The tester checks the model's consistency on every later change and reports breaches as
    // QtTest failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.refresh());
    QCOMPARE(model.rowCount(), n);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("地址"));
    // Newest first; the last row is the oldest; every page in between is reachable.
    QCOMPARE(model.data(model.index(0, 0)).toInt(), n);
    QCOMPARE(model.data(model.index(n - 1, 1)).toString(), QString("addr 1"));
    for (int row = 0; row < n; row += 997)
        QCOMPARE(model.data(model.index(row, 0)).toInt(), n - row);
    QCOMPARE(model.data(model.index(StoreViewModel::PageSize, 0)).toInt(), n - StoreViewModel::PageSize);

    // Sorted by a text column: the whole table, compared as text, until the next refresh.
    QVERIFY(model.sortBy("baiduaddress", true));
    QCOMPARE(model.rowCount(), n);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("addr 9999"));
    // As text, "addr 1" is a prefix of "addr 10" and sorts below it. Descending order therefore
    // puts "addr 1" last and "addr 10" just above it.
    QCOMPARE(model.data(model.index(n - 1, 1)).toString(), QString("addr 1"));
    QCOMPARE(model.data(model.index(n - 2, 1)).toString(), QString("addr 10"));
    // With hits set to 1, match() stops at the first row from the start index whose text begins
    // with "addr 17".
    const QModelIndexList hit = model.match(model.index(0, 1), Qt::DisplayRole, "addr 17", 1,
                                            Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap));
    QCOMPARE(hit.size(), 1);
    QVERIFY(hit.first().data().toString().startsWith("addr 17"));
    // refresh() drops the text sort and goes back to descending id order.
    QVERIFY(model.refresh());
    QCOMPARE(model.data(model.index(0, 0)).toInt(), n);
    // The search starts at the last row ("addr 1"), which does not match, and then wraps to row 0.
    // It returns the first row from the top in id order whose text starts with "addr 2".
    const QModelIndexList late = model.match(model.index(n - 1, 1), Qt::DisplayRole, "addr 2", 1,
                                             Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap));
    QCOMPARE(late.size(), 1); // wrapped round to the top: the newest "addr 2…"
    QCOMPARE(late.first().data().toString(), QString("addr 2999"));

    // With no sort column and the flag false, rows come in store order, so the first row has id 1.
    StoreViewModel storeOrder(&store, "t_geocoding", {{"id", "序号"}}, QString(), false);
    QVERIFY(storeOrder.refresh());
    QCOMPARE(storeOrder.data(storeOrder.index(0, 0)).toInt(), 1);
    store.close();
    // Once the store is closed, refresh() fails and the model clears to zero rows instead of
    // keeping stale ones.
    QVERIFY(!storeOrder.refresh());
    QCOMPARE(storeOrder.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestResultStore)
#include "test_resultstore.moc"
