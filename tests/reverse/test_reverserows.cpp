// The row the reverse pass stores for a coordinate line and its reply, without widgets.

#include "TestHelpers.h"
#include "reverse/ReverseRows.h"

#include <QTest>

// Checks ReverseRows::of, which turns a parsed line, a lookup answer and image settings into named
// cells, with no window, store or network involved.
class TestReverseRows : public QObject
{
    Q_OBJECT

private slots:
    void rowOf_data();
    void rowOf();
};

void TestReverseRows::rowOf_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("latFirst");
    QTest::addColumn<bool>("found");
    QTest::addColumn<Cells>("expected");
    // Builds the full row for a found answer. It holds both parts, the point as lng,lat, the
    // answer's fields, and map and panorama URLs. These expectations show the default RowMapSize
    // as 500 by 500 at zoom 11.
    auto result = [](const QString& lng, const QString& lat) {
        const QString point = lng + "," + lat;
        return Cells{{"baiduLatitude", lat},
                     {"baiduLongitude", lng},
                     {"baidulnglat", point},
                     {"baiduaddress", QStringLiteral("北京市海淀区中关村大街27号")},
                     {"baidubusiness", QStringLiteral("中关村")},
                     {"baiduprovince", QStringLiteral("北京市")},
                     {"baiducity", QStringLiteral("北京市")},
                     {"baidudistrict", QStringLiteral("海淀区")},
                     {"baidustreet", QStringLiteral("中关村大街")},
                     {"baidustreetnumber", "27号"},
                     {"baiducitycode", "131"},
                     {"baidumap",
                      "http://h/staticimage?center=" + point + "&markers=" + point + "&width=500&height=500&zoom=11"},
                     {"baidupanorama",
                      "http://h/panorama?width=500&height=500&location=" + point + "&poiid=&panoid=&fov=180&ak=k"}};
    };
    QTest::newRow("longitude first") << "116.31985,39.959836" << false << true << result("116.31985", "39.959836");
    // Trimmed, split on the full-width comma and read latitude first, this line yields the same
    // cells as the plain one.
    QTest::newRow("latitude first, full-width comma")
        << QStringLiteral(" 39.959836，116.31985 ") << true << true << result("116.31985", "39.959836");
    // A no-result row: the two parts only; the panorama stays null.
    Cells none{{"baiduLatitude", "39.9"}, {"baiduLongitude", "116.4"}};
    // Ten columns are added as null QStrings, baidulnglat among them, so a no-result row leaves
    // even the point text unset.
    for (const char* column : {"baidulnglat", "baiduaddress", "baidubusiness", "baiduprovince", "baiducity",
                               "baidudistrict", "baidustreet", "baidustreetnumber", "baiducitycode", "baidumap"})
        none.append({QString::fromLatin1(column), QString()});
    QTest::newRow("no result") << "116.4,39.9" << false << false << none;
}

void TestReverseRows::rowOf()
{
    QFETCH(QString, line);
    QFETCH(bool, latFirst);
    QFETCH(bool, found);
    QFETCH(Cells, expected);
    const auto point = ReverseLookup::parseLine(line, latFirst);
    // Every line in this table is readable, so a failed parse means the table entry itself is
    // wrong.
    QVERIFY(point);
    ReverseAnswer answer;
    // When found is false, the answer stays default-constructed.
    if (found) {
        answer.found = true;
        answer.formattedAddress = QStringLiteral("北京市海淀区中关村大街27号");
        answer.business = QStringLiteral("中关村");
        answer.cityCode = "131";
        answer.province = QStringLiteral("北京市");
        answer.city = QStringLiteral("北京市");
        answer.district = QStringLiteral("海淀区");
        answer.street = QStringLiteral("中关村大街");
        answer.streetNumber = QStringLiteral("27号");
    }
    const RowImages images{QStringLiteral("http://h"), RowMapSize{}, QStringLiteral("k")};
    QCOMPARE(cellsOf(ReverseRows::of(*point, answer, images)), expected);
}

QTEST_GUILESS_MAIN(TestReverseRows)
#include "test_reverserows.moc"
