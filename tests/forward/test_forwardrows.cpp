// The row the forward pass stores for an address and its reply, without widgets.

#include "TestHelpers.h"
#include "core/TextListModel.h"
#include "forward/ForwardRows.h"

#include <QTest>

namespace {
// Shared image settings for every row: host, map width 600, height 400 and zoom 15, and a key with
// a leading and trailing space. The expected map and panorama links in rowOf_data are built from
// these same values, with the key's spaces left as they are.
const RowImages Images{QStringLiteral("http://h"),
                       RowMapSize{QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("15")},
                       QStringLiteral(" key ")};

// Builds a found answer where every field is fixed except the confidence text. Each data row can
// then vary only the confidence, and the precision label that is expected to follow from it.
ForwardAnswer found(const char* confidence)
{
    ForwardAnswer a;
    a.found = true;
    a.lng = QStringLiteral("116.3");
    a.lat = QStringLiteral("40.05");
    a.confidence = QString::fromLatin1(confidence);
    a.level = QStringLiteral("门址");
    a.formattedAddress = QStringLiteral("北京市海淀区上地十街10号");
    return a;
}
} // namespace

// Registers ForwardAnswer as a metatype so QTest can carry it in a data column.
Q_DECLARE_METATYPE(ForwardAnswer)

class TestForwardRows : public QObject
{
    Q_OBJECT

private slots:
    // Each data row feeds ForwardRows::of an answer and a coordinate order, then compares the
    // whole list of stored cells against the expected list.
    void rowOf_data();
    void rowOf();
    void elseInfoOf_data();
    void elseInfoOf();
};

void TestForwardRows::rowOf_data()
{
    QTest::addColumn<ForwardAnswer>("answer");
    QTest::addColumn<bool>("latFirst");
    QTest::addColumn<Cells>("expected");
    const QString map = "http://h/staticimage?center=116.3,40.05&markers=116.3,40.05&width=600&height=400&zoom=15";
    const QString panorama =
        "http://h/panorama?width=600&height=400&location=116.3,40.05&poiid=&panoid=&fov=180&ak= key ";
    // Builds the expected cells of a found row in their stored order. Only the joined coordinate
    // text, the precision label and the confidence differ between cases.
    auto result = [&](const QString& lnglat, const QString& label, const char* confidence) {
        return Cells{{"baiduaddress", " 上地十街10号 "},
                     {"baiduelseinfo", QStringLiteral("百度")},
                     {"baiduLongitude", "116.3"},
                     {"baiduLatitude", "40.05"},
                     {"baidulnglat", lnglat},
                     {"baiduprecise", label},
                     {"baiduconfidence", confidence},
                     {"baidulevel", QStringLiteral("门址")},
                     {"baiduaddressdetail", QStringLiteral("北京市海淀区上地十街10号")},
                     {"baidumap", map},
                     {"baidupanorama", panorama}};
    };
    // Worked cases: confidence "80" expects the label 高 and "50" expects 中. With latFirst the
    // joined text becomes "40.05,116.3", while the separate longitude and latitude cells stay
    // unchanged.
    QTest::newRow("found") << found("80") << false << result("116.3,40.05", QStringLiteral("高"), "80");
    QTest::newRow("latitude first") << found("50") << true << result("40.05,116.3", QStringLiteral("中"), "50");
    // A fractional confidence, "80.5", expects the label 低 rather than 高.
    QTest::newRow("fractional confidence")
        << found("80.5") << false << result("116.3,40.05", QStringLiteral("低"), "80.5");
    // A failure row: the address and its other info, every result column empty
    // text, the panorama not named at all (it stays null).
    Cells failure{{"baiduaddress", " 上地十街10号 "}, {"baiduelseinfo", QStringLiteral("百度")}};
    // Every result column is expected as a null QString. No panorama cell is appended, so a
    // failure row has one cell fewer than a found row.
    for (const char* column : {"baiduLongitude", "baiduLatitude", "baidulnglat", "baiduprecise", "baiduconfidence",
                               "baidulevel", "baiduaddressdetail", "baidumap"})
        failure.append({QString::fromLatin1(column), QString()});
    // A default-constructed ForwardAnswer stands for an address the service did not find.
    QTest::newRow("not found") << ForwardAnswer{} << false << failure;
}

void TestForwardRows::rowOf()
{
    QFETCH(ForwardAnswer, answer);
    QFETCH(bool, latFirst);
    QFETCH(Cells, expected);
    const StoreRow row =
        ForwardRows::of(QStringLiteral(" 上地十街10号 "), QStringLiteral("百度"), answer, latFirst, Images);
    QCOMPARE(cellsOf(row), expected);
}

void TestForwardRows::elseInfoOf_data()
{
    QTest::addColumn<QStringList>("otherInfo");
    QTest::addColumn<QString>("expected");
    // Only the first item is taken. A blank first line is returned as it is, even when a later
    // line has text.
    QTest::newRow("first line") << QStringList{"a", "b"} << "a";
    QTest::newRow("blank first, text later") << QStringList{" ", "b"} << " ";
    // When every line is blank, or the list is empty, the result is a null QString.
    QTest::newRow("all blank") << QStringList{" ", ""} << QString();
    QTest::newRow("none") << QStringList{} << QString();
}

void TestForwardRows::elseInfoOf()
{
    QFETCH(QStringList, otherInfo);
    QFETCH(QString, expected);
    TextListModel list;
    list.setItems(otherInfo);
    const QString info = ForwardRows::elseInfoOf(list);
    QCOMPARE(info, expected);
    // QString equality treats null and empty strings as equal, so nullness is compared separately.
    QCOMPARE(info.isNull(), expected.isNull());
}

QTEST_GUILESS_MAIN(TestForwardRows)
#include "test_forwardrows.moc"
