// The place search's requests and rows, without widgets: the area keys in
// their order, the encoding of every typed value, the page count, the region
// name rule, the category names and every column of a row read from a reply.

#include "places/PlaceSearch.h"
#include "places/StoredPlaces.h"

#include <QTest>

namespace {
// Builds the circle query that most tests start from. Its key, keyword, centre, radius and sort
// value show up again in the expected URLs and columns below, so changing any of them means
// changing those expectations too.
PlaceQuery circle()
{
    PlaceQuery q;
    q.area = PlaceArea::Circle;
    q.key = "k";
    q.keyword = QStringLiteral("酒店");
    q.lat = "39.915";
    q.lng = "116.404";
    q.radius = "3000";
    q.sortValue = "0";
    return q;
}

// Image settings shared by the row tests. With a default RowMapSize, the expected map and panorama
// URLs below are 500 by 500. The key " key " is passed on with its blanks, untrimmed, as the
// panorama's ak.
const RowImages kImages{"http://h", RowMapSize{}, " key "};

// An entry as the service sends it, with every detail.
const char* const kFull =
    "{\"name\":\"甲\",\"location\":{\"lat\":39.91,\"lng\":116.4},\"address\":\"人民路1号\","
    " \"telephone\":\"(010)1\",\"uid\":\"u1\",\"detail\":1,\"detail_info\":{\"distance\":43,\"type\":\"hotel\",\"tag\":"
    "\"酒店;快捷酒店\","
    " \"detail_url\":\"http://"
    "d\",\"price\":\"150.0\",\"shop_hours\":\"10:00-22:00\",\"overall_rating\":\"4.5\",\"taste_rating\":\"4.1\","
    " \"service_rating\":\"4.2\",\"environment_rating\":\"4.3\",\"facility_rating\":\"4.4\",\"hygiene_rating\":\"4.6\","
    " \"technology_rating\":\"4.7\",\"image_num\":\"11\",\"groupon_num\":2,\"discount_num\":\"1\",\"comment_num\":"
    "\"53\","
    " \"favorite_num\":\"17\",\"checkin_num\":\"97\"}}";
} // namespace

class TestPlaceSearch : public QObject
{
    Q_OBJECT

private slots:
    void urls_data();
    void urls();
    void lastPage_data();
    void lastPage();
    void regionFor_data();
    void regionFor();
    void newPlacesOnly();
    void typeText_data();
    void typeText();
    void searchColumns();
    void fullEntry();
    void missingKeysAreEmpty_data();
    void missingKeysAreEmpty();
    void keywordAsType_data();
    void keywordAsType();
    void statuses_data();
    void statuses();
};

void TestPlaceSearch::urls_data()
{
    QTest::addColumn<int>("kind"); // PlaceArea
    QTest::addColumn<int>("page"); // -1: the count request
    QTest::addColumn<QString>("url");
    // Every URL starts with the endpoint, the search path, the key from the query and the typed
    // keyword percent-encoded, in this fixed parameter order. Area parameters follow page_size and
    // page_num.
    const QString head = QStringLiteral("http://h/place/v2/search?ak=k&output=json&query=%E9%85%92%E5%BA%97");
    // The count request asks for one entry of page 0, so a single reply yields the total without
    // fetching whole pages.
    QTest::newRow("circle count") << int(PlaceArea::Circle) << -1
                                  << head
                                         + "&page_size=1&page_num=0&scope=2&location=39.915,116.404&radius=3000"
                                           "&sort_rule=0";
    QTest::newRow("circle page 2") << int(PlaceArea::Circle) << 2
                                   << head
                                          + "&page_size=20&page_num=2&scope=2&location=39.915,116.404&radius=3000"
                                            "&sort_rule=0";
    // Rectangle requests keep sort_rule on the count but drop it on pages. These two rows pin that
    // asymmetry.
    QTest::newRow("rectangle count has sort_rule")
        << int(PlaceArea::Rectangle) << -1
        << head + "&page_size=1&page_num=0&scope=2&bounds=39.9,116.3,40.0,116.4&sort_rule=0";
    // Rectangle pages hold 10 entries, while circle and city pages hold 20. lastPage below relies
    // on the same sizes.
    QTest::newRow("rectangle page has none")
        << int(PlaceArea::Rectangle) << 1 << head + "&page_size=10&page_num=1&scope=2&bounds=39.9,116.3,40.0,116.4";
    QTest::newRow("city page") << int(PlaceArea::City) << 0
                               << head
                                      + "&page_size=20&page_num=0&scope=2&region=%E5%8C%97%E4%BA%AC%E5%B8%82"
                                        "&sort_rule=0";
}

void TestPlaceSearch::urls()
{
    QFETCH(int, kind);
    QFETCH(int, page);
    QFETCH(QString, url);
    // All area fields are filled whatever the kind, so each row also checks that only its own
    // area's keys (location and radius, bounds, or region) are sent.
    PlaceQuery q = circle();
    q.area = PlaceArea(kind);
    q.lat1 = "39.9";
    q.lng1 = "116.3";
    q.lat2 = "40.0";
    q.lng2 = "116.4";
    q.region = QStringLiteral("北京市");
    // A page of -1 selects the count URL instead of a page URL.
    QCOMPARE(page < 0 ? PlaceSearch::countUrl(ServiceEndpoint("http://h"), q)
                      : PlaceSearch::pageUrl(ServiceEndpoint("http://h"), q, page),
             url);
}

void TestPlaceSearch::lastPage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("last");
    // The last page index is the page count minus one, and -1 means there is no page to fetch. The
    // rows fit (total + size - 1) / size - 1 with the sizes from the URLs.
    QTest::newRow("nothing") << int(PlaceArea::Circle) << 0 << -1;
    // For example, 45 in a circle gives (45 + 19) / 20 - 1 = 2, so pages 0 to 2. 40 gives exactly
    // two pages, so 1.
    QTest::newRow("45 in a circle") << int(PlaceArea::Circle) << 45 << 2;
    QTest::newRow("40 in a circle") << int(PlaceArea::Circle) << 40 << 1;
    // A rectangle with 10 per page: 25 gives (25 + 9) / 10 - 1 = 2, and 400 gives 39.
    QTest::newRow("25 in a rectangle") << int(PlaceArea::Rectangle) << 25 << 2;
    QTest::newRow("1 in a city") << int(PlaceArea::City) << 1 << 0;
    QTest::newRow("400 in a rectangle") << int(PlaceArea::Rectangle) << 400 << 39;
}

void TestPlaceSearch::lastPage()
{
    QFETCH(int, kind);
    QFETCH(int, total);
    QFETCH(int, last);
    QCOMPARE(PlaceSearch::lastPage(total, PlaceArea(kind)), last);
}

void TestPlaceSearch::regionFor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("region");
    QTest::newRow("item") << QStringLiteral("hzs-杭州市") << QStringLiteral("杭州市");
    QTest::newRow("blanks") << QStringLiteral(" bjs-北京市 ") << QStringLiteral("北京市");
    // With a dash, the region is the trimmed text after the first dash, up to the next dash if
    // there is one.
    QTest::newRow("up to the next dash") << QStringLiteral("a-b-c") << QStringLiteral("b");
    QTest::newRow("only a dash") << QStringLiteral("hzs-") << QString("");
    // Without "-": the city of that name or abbreviation, else as typed; never the previous one.
    QTest::newRow("name") << QStringLiteral(" 南京市 ") << QStringLiteral("南京市");
    // Abbreviations match without regard to case: "HZS" finds the "hzs-" item.
    QTest::newRow("abbreviation") << QStringLiteral("HZS") << QStringLiteral("杭州市");
    // An abbreviation shared by two different cities picks neither, so the text comes back as
    // typed.
    QTest::newRow("abbreviation of two cities") << QStringLiteral("szs") << QStringLiteral("szs");
    QTest::newRow("as typed") << QStringLiteral("杭州") << QStringLiteral("杭州");
    QTest::newRow("empty") << QStringLiteral("  ") << QString("");
}

void TestPlaceSearch::regionFor()
{
    QFETCH(QString, text);
    QFETCH(QString, region);
    // The list holds "szs" for two cities and the same "dys" item twice, so ambiguous and
    // duplicated entries are both present.
    const QStringList items{QStringLiteral("hzs-杭州市"), QStringLiteral("njs-南京市"), QStringLiteral("szs-苏州市"),
                            QStringLiteral("szs-深圳市"), QStringLiteral("dys-东阳市"), QStringLiteral("dys-东阳市")};
    QCOMPARE(PlaceSearch::regionFor(text, items), region);
}

void TestPlaceSearch::newPlacesOnly()
{
    const auto place = [](const QString& uid, const QString& name, const QString& point) {
        return StoreRow{{"place_name", name}, {"place_longitude_latitude", point}, {"place_uid", uid}};
    };
    // Rows are compared by uid when they have one, otherwise by name and point. Duplicates inside
    // one page are dropped as well as rows already known.
    const QVector<StoreRow> page{
        place("u1", "A", "1,1"), // stored before
        place("u2", "A", "1,1"), // same name and point, another uid: another place
        place("", "B", "2,2"),   // without a uid: its name and point tell it
        place("", "B", "2,2"),   // the same again in one page
        place("", "B", "2,3"),   // another point
        place("", "C", "3,3"),   // stored before
    };
    // The known uid row has a different name and point, which shows that a uid alone decides the
    // key when present.
    const QSet<QString> known{StoredPlaces::keyOf(place("u1", "X", "9,9")), StoredPlaces::keyOf(place("", "C", "3,3"))};
    QStringList kept;
    for (const StoreRow& row : StoredPlaces::newRows(page, known))
        kept << row.at(2).second.toString() + row.at(0).second.toString() + row.at(1).second.toString();
    QCOMPARE(kept, (QStringList{"u2A1,1", "B2,2", "B2,3"}));
}

void TestPlaceSearch::typeText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hotel") << "hotel" << QStringLiteral("宾馆");
    QTest::newRow("cater") << "cater" << QStringLiteral("餐饮");
    QTest::newRow("life") << "life" << QStringLiteral("生活娱乐");
    // The mapping is case-sensitive: only the lower-case type names are translated, and any other
    // text is shown unchanged.
    QTest::newRow("other") << "Hotel"
                           << "Hotel";
    QTest::newRow("chinese") << QStringLiteral("酒店") << QStringLiteral("酒店");
}

void TestPlaceSearch::typeText()
{
    QFETCH(QString, type);
    QFETCH(QString, shown);
    QCOMPARE(PlaceSearch::typeText(type), shown);
}

void TestPlaceSearch::searchColumns()
{
    PlaceQuery q = circle();
    q.lat1 = "1";
    q.lng1 = "2";
    q.lat2 = "3";
    q.lng2 = "4";
    q.region = QStringLiteral("北京市");
    const PlaceSearchColumns c = PlaceSearch::searchColumns(q);
    QCOMPARE(c.type, QStringLiteral("圆形区域"));
    QCOMPARE(c.centre, QString("39.915,116.404")); // latitude first, as sent
    // Bounds join lat1, lng1, lat2 and lng2 in that order.
    QCOMPARE(c.bounds, QString("1,2,3,4"));
    QCOMPARE(c.radius, QString("3000"));
    QCOMPARE(c.city, QStringLiteral("北京市"));
    QCOMPARE(c.keyword, QStringLiteral("酒店"));
    // Clearing one coordinate empties the whole centre or bounds column, rather than leaving a
    // half-filled pair.
    q.lat.clear();
    q.lat1.clear();
    QCOMPARE(PlaceSearch::searchColumns(q).centre, QString());
    QCOMPARE(PlaceSearch::searchColumns(q).bounds, QString());
}

namespace {
// Wraps the given entries in a successful reply and returns its only row as column-to-text pairs.
// keyword feeds the search columns, which matter only when keywordAsType is set.
QMap<QString, QString> rowOf(const QString& entries, bool keywordAsType = false, const QString& keyword = "k")
{
    PlaceSearchColumns search;
    search.keyword = keyword;
    const PlacePage page = PlaceSearch::readPage(
        QStringLiteral("{\"status\":0,\"message\":\"ok\",\"total\":1,\"results\":[%1]}").arg(entries), search,
        keywordAsType, kImages);
    // qFatal stops the whole run instead of failing one case, because the callers index into a row
    // that would not exist.
    if (!page.readable || page.rows.size() != 1)
        qFatal("no single row");
    QMap<QString, QString> out;
    for (const auto& [column, value] : page.rows.first())
        out.insert(column, value.toString());
    return out;
}
} // namespace

void TestPlaceSearch::fullEntry()
{
    const auto row = rowOf(QString::fromUtf8(kFull));
    QCOMPARE(row.size(), 32); // every column of t_place but id
    QCOMPARE(row["place_name"], QStringLiteral("甲"));
    // Columns built from the location put longitude first, unlike the search's centre column,
    // which puts latitude first.
    QCOMPARE(row["place_longitude_latitude"], QString("116.4,39.91")); // longitude first
    QCOMPARE(row["place_address"], QStringLiteral("人民路1号"));
    QCOMPARE(row["place_telephone"], QString("(010)1"));
    QCOMPARE(row["place_uid"], QString("u1"));
    QCOMPARE(row["place_distance"], QString("43"));
    QCOMPARE(row["place_type"], QStringLiteral("宾馆"));
    QCOMPARE(row["place_tag"], QStringLiteral("酒店;快捷酒店"));
    QCOMPARE(row["place_price"], QString("150.0"));
    QCOMPARE(row["place_technology_rating"], QString("4.7"));
    QCOMPARE(row["place_groupon_num"], QString("2"));
    QCOMPARE(row["place_checkin_num"], QString("97"));
    // The map URL uses the images base with the entry's point as both centre and marker.
    QCOMPARE(row["place_map"], QString("http://h/staticimage?center=116.4,39.91&markers=116.4,39.91&width=500"
                                       "&height=500&zoom=11"));
    // poiid and panoid stay empty, and the key is appended exactly as held in kImages.
    QCOMPARE(row["place_panorama"], QString("http://h/panorama?width=500&height=500&location=116.4,39.91"
                                            "&poiid=&panoid=&fov=180&ak= key "));
}

void TestPlaceSearch::missingKeysAreEmpty_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<QStringList>("filled");
    const QStringList details{"place_distance", "place_type",           "place_tag",         "place_detail_url",
                              "place_price",    "place_overall_rating", "place_groupon_num", "place_checkin_num"};
    // The address and telephone are empty here only because this entry lacks them; uid and map
    // still come from the entry's own keys.
    QTest::newRow("no detail_info") << "{\"name\":\"a\",\"location\":{\"lat\":1,\"lng\":2},\"uid\":\"u\",\"detail\":0}"
                                    << details + QStringList{"place_address", "place_telephone"}
                                    << QStringList{"place_name", "place_uid", "place_map"};
    QTest::newRow("detail_info not an object")
        << "{\"name\":\"a\",\"location\":{\"lat\":1,\"lng\":2},\"detail_info\":\"x\"}" << details
        << QStringList{"place_name"};
    // The type comes from detail_info even without a location. Only the columns derived from the
    // point go empty.
    QTest::newRow("no location") << "{\"name\":\"a\",\"detail_info\":{\"type\":\"life\"}}"
                                 << QStringList{"place_longitude_latitude", "place_map", "place_panorama"}
                                 << QStringList{"place_type"};
}

void TestPlaceSearch::missingKeysAreEmpty()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, empty);
    QFETCH(QStringList, filled);
    // The entry before has every key: nothing of it may show up in the next row.
    PlaceSearchColumns search;
    // The full entry is read first, so any value left over from its parse would show up in the
    // second row's empty columns.
    const PlacePage page = PlaceSearch::readPage(
        QStringLiteral("{\"status\":0,\"total\":2,\"results\":[%1,%2]}").arg(QString::fromUtf8(kFull), entry), search,
        false, kImages);
    QCOMPARE(page.rows.size(), 2);
    QMap<QString, QString> row;
    for (const auto& [column, value] : page.rows.at(1))
        row.insert(column, value.toString());
    // Missing keys still yield their columns, just empty, so every row has the same 32 columns.
    QCOMPARE(row.size(), 32);
    for (const QString& column : empty)
        QVERIFY2(row.value(column).isEmpty(), qPrintable(column));
    for (const QString& column : filled)
        QVERIFY2(!row.value(column).isEmpty(), qPrintable(column));
}

void TestPlaceSearch::keywordAsType_data()
{
    QTest::addColumn<bool>("asType");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("type");
    QTest::newRow("service's type") << false << QStringLiteral("酒店") << QStringLiteral("宾馆");
    // With keywordAsType, place_type is the keyword passed through typeText in place of the
    // service's type. A known English name is translated, and other text is kept.
    QTest::newRow("keyword hotel") << true << "hotel" << QStringLiteral("宾馆");
    QTest::newRow("keyword 酒店") << true << QStringLiteral("酒店") << QStringLiteral("酒店");
    QTest::newRow("keyword life") << true << "life" << QStringLiteral("生活娱乐");
}

void TestPlaceSearch::keywordAsType()
{
    QFETCH(bool, asType);
    QFETCH(QString, keyword);
    QFETCH(QString, type);
    QCOMPARE(rowOf(QString::fromUtf8(kFull), asType, keyword)["place_type"], type);
}

void TestPlaceSearch::statuses_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("total"); // -1: none read
    QTest::newRow("count") << "{\"status\":0,\"message\":\"ok\",\"total\":45,\"results\":[]}" << false << ""
                           << qint64(45);
    // Both status and total are read whether they come as JSON numbers or as numeric strings.
    QTest::newRow("status as text") << "{\"status\":\"0\",\"total\":\"3\"}" << false << "" << qint64(3);
    QTest::newRow("invalid parameter") << "{\"status\":2,\"message\":\"Parameter Invalid\"}" << true
                                       << QStringLiteral("查询失败：2\nParameter Invalid") << qint64(-1);
    QTest::newRow("quota") << QStringLiteral("{\"status\":302,\"message\":\"天配额超限\"}") << true
                           << QStringLiteral("查询失败：302\n天配额超限") << qint64(-1);
    // A reply without a status counts as failed. Its text is the prefix alone, with no code or
    // message.
    QTest::newRow("no status") << "{\"total\":3}" << true << QStringLiteral("查询失败：") << qint64(-1);
    // Status 401 is not treated as a failure, yet no total is read from it.
    QTest::newRow("busy is no failure") << "{\"status\":401,\"message\":\"并发\"}" << false << "" << qint64(-1);
    // A successful status without a total leaves total unset, which the test reads as -1.
    QTest::newRow("no total") << "{\"status\":0}" << false << "" << qint64(-1);
}

void TestPlaceSearch::statuses()
{
    QFETCH(QString, reply);
    QFETCH(bool, failed);
    QFETCH(QString, text);
    QFETCH(qint64, total);
    // readCount keeps the parsed reply, and isFailedStatus and failedText judge that same reply,
    // so the count and the failure check come from one parse.
    const PlaceCount count = PlaceSearch::readCount(reply);
    QCOMPARE(PlaceSearch::isFailedStatus(count.reply), failed);
    if (failed)
        QCOMPARE(PlaceSearch::failedText(count.reply), text);
    QCOMPARE(count.total.value_or(-1), total);
}

// The tests create no widgets, so the main function runs without a GUI application.
QTEST_GUILESS_MAIN(TestPlaceSearch)
#include "test_placesearch.moc"
