// A kept sheet read back with its results: the sheet's own title row and the
// result titles, every kept row in sheet order with the newest result of its
// own line, "未查询" for a row no pass has answered, results lined up under
// their titles also after a short row.

#include "TempAppDir.h"
#include "core/ResultStore.h"
#include "core/SheetResults.h"
#include "core/SourceSheets.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

class TestSheetResults : public QObject
{
    Q_OBJECT

private slots:
    void rowsWithTheirResults_data();
    void rowsWithTheirResults();
    void csvFile();
};

void TestSheetResults::rowsWithTheirResults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field"); // the first result column
    QTest::newRow("forward") << SourceSheets::forwardKind() << "t_geocoding"
                             << "baiduLongitude";
    QTest::newRow("reverse") << SourceSheets::reverseKind() << "t_ingeocoding"
                             << "baiduaddress";
}

void TestSheetResults::rowsWithTheirResults()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, field);
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(dir.file("db.dat")));
    // A sheet of another kind stays out of this one's list.
    const QString other =
        kind == SourceSheets::forwardKind() ? SourceSheets::reverseKind() : SourceSheets::forwardKind();
    QVERIFY(SourceSheets::addSheet(&store, other, "b.xlsx", "其他", {"x"}).ok());
    const auto sheetId = SourceSheets::addSheet(&store, kind, "a.xlsx", "门店", {"名称", "地址"});
    QVERIFY(sheetId.ok());
    // Kept out of order on purpose: the walk goes by row number.
    const auto ids = SourceSheets::addRows(
        &store, *sheetId, {{4, {"丙", "北京"}}, {2, {"甲", "北京"}}, {3, {"乙"}}, {5, {"丁", "上海"}}});
    QVERIFY(ids.ok());
    QCOMPARE(ids.value().size(), 4);
    QSqlQuery q(store.database());
    auto result = [&](qint64 source, const QString& value, const QString& status) {
        QVERIFY(q.exec(QString("insert into %1 (%2, source_id, baidustatus) values ('%3', '%4', '%5')")
                           .arg(table, field, value, QString::number(source), status)));
    };
    // 甲 failed first, was found on the retry; 丙 has the same address and its own answer; 丁 not yet.
    result(ids.value().at(1), "", QStringLiteral("失败：地图服务不接受这一请求（404）"));
    result(ids.value().at(0), "丙的", QStringLiteral("已找到"));
    result(ids.value().at(1), "甲的", QStringLiteral("已找到"));
    result(ids.value().at(2), "", QStringLiteral("未找到"));

    const auto sheets = SourceSheets::sheets(&store, kind);
    QVERIFY(sheets.ok());
    QCOMPARE(sheets.value().size(), 1);
    QCOMPARE(sheets.value().at(0).titles, QStringList({"名称", "地址"}));
    const SheetResults::ResultColumns columns = SheetResults::forKind(kind);
    QCOMPARE(columns.titles.last(), QStringLiteral("状态"));
    QList<QStringList> rows;
    QVERIFY(SheetResults::walk(&store, sheets.value().at(0), columns, [&](const QStringList& cells) {
        rows.append(cells);
        return true;
    }));
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(0), QStringList({"名称", "地址"}) + columns.titles);
    const int width = int(rows.at(0).size());
    for (const QStringList& row : rows)
        QCOMPARE(row.size(), width);
    const int first = 2;          // the first result column
    const int status = width - 1; // the status column
    QCOMPARE(rows.at(1).mid(0, 2), QStringList({"甲", "北京"}));
    QCOMPARE(rows.at(1).at(first), QStringLiteral("甲的"));
    QCOMPARE(rows.at(1).at(status), QStringLiteral("已找到"));
    QCOMPARE(rows.at(2).mid(0, 2), QStringList({"乙", ""}));
    QCOMPARE(rows.at(2).at(status), QStringLiteral("未找到"));
    QCOMPARE(rows.at(3).at(first), QStringLiteral("丙的"));
    QCOMPARE(rows.at(4).mid(0, 2), QStringList({"丁", "上海"}));
    QCOMPARE(rows.at(4).at(first), QString());
    QCOMPARE(rows.at(4).at(status), QStringLiteral("未查询"));

    // A sink that stops ends the walk.
    int seen = 0;
    QVERIFY(SheetResults::walk(&store, sheets.value().at(0), columns, [&](const QStringList&) { return ++seen < 2; }));
    QCOMPARE(seen, 2);
}

void TestSheetResults::csvFile()
{
    TempAppDir dir;
    ResultStore store;
    QVERIFY(store.open(dir.file("db.dat")));
    const auto sheetId = SourceSheets::addSheet(&store, SourceSheets::forwardKind(), "a.xlsx", "表", {"名称", "地址"});
    QVERIFY(sheetId.ok());
    const auto ids = SourceSheets::addRows(&store, *sheetId, {{2, {"甲,乙", "北京\n海淀"}}, {3, {"说\"明\"", "上海"}}});
    QVERIFY(ids.ok());
    QSqlQuery q(store.database());
    QVERIFY(q.exec(QString("insert into t_geocoding (baiduLongitude, source_id, baidustatus) values ('116.3', '%1', "
                           "'已找到')")
                       .arg(ids.value().at(0))));
    const auto sheets = SourceSheets::sheets(&store, SourceSheets::forwardKind());
    QVERIFY(sheets.ok());
    const QString path = dir.file("out.csv");
    QVERIFY(SheetResults::writeCsv(&store, sheets.value().at(0), SheetResults::forward(), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = QStringLiteral("\uFEFF名称,地址,经度,纬度,经纬度,精确度,可信度,级别,参考地址,状态\r\n"
                                               "\"甲,乙\",\"北京\n海淀\",116.3,,,,,,,已找到\r\n"
                                               "\"说\"\"明\"\"\",上海,,,,,,,,未查询\r\n")
                                    .toUtf8();
    QCOMPARE(file.readAll(), expected);
    // A folder that cannot take the file: the failure names it, nothing is left behind.
    const QString missing = dir.file("no/such/out.csv");
    const Outcome failed = SheetResults::writeCsv(&store, sheets.value().at(0), SheetResults::forward(), missing);
    QVERIFY(!failed);
    QVERIFY2(failed.failure().message.contains("out.csv"), qPrintable(failed.failure().message));
}

QTEST_GUILESS_MAIN(TestSheetResults)
#include "test_sheetresults.moc"
