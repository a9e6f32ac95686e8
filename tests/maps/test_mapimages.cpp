// The logic of the map pictures: the multi-point address (markers numbered by
// their place in the selection, labels and paths as set, label texts encoded),
// the columns and point text of each result table, file naming for single and
// multi-point pictures, and the panorama placeholder.

#include "TempAppDir.h"
#include "core/DataDir.h"
#include "maps/MapImages.h"
#include "maps/RunFileNames.h"
#include "maps/StaticMapSettings.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QUrl>

// Qt Test runs each private slot as a test; a slot whose name ends in _data supplies the named
// rows that the slot of the same name runs once each, reading the columns with QFETCH.
class TestMapImages : public QObject
{
    Q_OBJECT

private slots:
    void multiPointAddress_data();
    void multiPointAddress();
    void labelTextsAreEncoded();
    void rowOfEachTable_data();
    void rowOfEachTable();
    void singlePointFiles_data();
    void singlePointFiles();
    void multiPointFiles_data();
    void multiPointFiles();
    void panoramaPlaceholder_data();
    void panoramaPlaceholder();
    void repeatedNamesGetANumber_data();
    void repeatedNamesGetANumber();
    void namesByTimeKeepFilesThere();
    void onlyPicturesArePictures_data();
    void onlyPicturesArePictures();
};

namespace {
// The expected URLs below take their size 500 by 500, zoom 11 and marker size L from these reader
// defaults, built over a fresh temporary app directory.
StaticMapSettings readerSettings()
{
    TempAppDir dir;
    return StaticMapSettings::readerDefaults(DataDir(dir.path()));
}

// Five selected rows, the third without a point.
QVector<RowImageAddress::Point> fiveRowsThirdWithoutPoint()
{
    // Row numbers 1, 2, 4 and 5 skip 3, so a marker's number is its row's place in the selection
    // and not its index in this list: the third point here is marked 4.
    return {{1, "116.1,39.1", "甲"}, {2, "116.2,39.2", "乙"}, {4, "116.4,39.4", "丁"}, {5, "116.5,39.5", "戊"}};
}
} // namespace

// Each row switches one setting; tail is what must follow the shared part, which holds the centre,
// size, zoom, markers and marker styles.
void TestMapImages::multiPointAddress_data()
{
    QTest::addColumn<bool>("labels");
    QTest::addColumn<bool>("byAddress");
    QTest::addColumn<bool>("paths");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QString>("tail"); // after the markers and their styles

    // The label points are the markers' points, in the same order.
    const QString points = "116.1,39.1|116.2,39.2|116.4,39.4|116.5,39.5";
    // The style fields after each label text: with the text first, a label style has six
    // comma-separated fields, as labelTextsAreEncoded also checks.
    const QString style = ",1,14,0x000000,0x5aff00,1";
    // The path joins the same points with ';' and has a single style of three fields.
    const QString path = "&paths=116.1,39.1;116.2,39.2;116.4,39.4;116.5,39.5&pathStyles=ff4400,3,0.5";
    // With labels off, byAddress changes nothing: nothing follows the markers.
    QTest::newRow("no labels, no paths") << false << true << false << false << QString();
    QTest::newRow("labels by address") << true << true << false << false
                                       << "&labels=" + points + "&labelStyles=%E7%94%B2" + style + "|%E4%B9%99" + style
                                              + "|%E4%B8%81" + style + "|%E6%88%8A" + style;
    // With byAddress off, all four points get one fixed text instead of their rows' labels.
    QTest::newRow("labels with the fixed text")
        << true << false << false << false
        << "&labels=" + points + "&labelStyles=" + QStringList(4, "%E5%86%85%E5%AE%B9" + style).join('|');
    QTest::newRow("paths, not filled: three style fields") << false << true << true << false << path;
    // Filling adds a fourth path style field after the three.
    QTest::newRow("paths filled: four") << false << true << true << true << path + ",000000";
}

// Only the switches under test change from the reader defaults, so the whole-URL comparison also
// catches any change in the other defaults.
void TestMapImages::multiPointAddress()
{
    QFETCH(bool, labels);
    QFETCH(bool, byAddress);
    QFETCH(bool, paths);
    QFETCH(bool, fill);
    QFETCH(QString, tail);
    StaticMapSettings s = readerSettings();
    s.labels = labels;
    s.labelsContentAddress = byAddress;
    s.paths = paths;
    s.pathsFill = fill;
    // The centre 116.3,39.3 is passed in and is not taken from the points.
    const QString url = RowImageAddress::multiPoint("http://h:1", "116.3,39.3", s, fiveRowsThirdWithoutPoint());
    QCOMPARE(url, "http://h:1/staticimage?center=116.3,39.3&width=500&height=500&zoom=11"
                  "&markers=116.1,39.1|116.2,39.2|116.4,39.4|116.5,39.5"
                  "&markerStyles=L,1,0xff0000|L,2,0xff0000|L,4,0xff0000|L,5,0xff0000"
                      + tail);
    // These checks tie the label parameters to the labels switch, even if a row's tail were edited
    // to match a wrong URL.
    QCOMPARE(url.contains("&labels="), labels);
    QCOMPARE(url.contains("&labelStyles="), labels);
}

// A label text holding '&', ',' and '|' between padding spaces must stay inside its own label
// style.
void TestMapImages::labelTextsAreEncoded()
{
    StaticMapSettings s = readerSettings();
    s.labels = true;
    // The padding spaces in the width are trimmed, as the check for &width=640& shows.
    s.width = " 640 ";
    // The label size M also becomes the marker size letter in place of the default L.
    s.labelsSize = "M";
    const QString address = " 福田区&会展,中心|1号 ";
    const QString url = RowImageAddress::multiPoint("http://h", "1,2", s, {{1, "1,2", address}, {2, "3,4", "b"}});
    // 13 is the length of "&labelStyles=", so styles is everything after it; paths are off in the
    // defaults, so no later parameter follows.
    const QString styles = url.mid(url.indexOf("&labelStyles=") + 13);
    // No raw "&", "," or "|" of the text cuts the query or splits a style.
    QCOMPARE(styles.count('&'), 0);
    // Two styles, one for each point; a raw '|' in the text would make three.
    QCOMPARE(styles.split('|').size(), 2);
    // The encoded text plus five style fields; a raw comma in the text would make more than six.
    QCOMPARE(styles.split('|').first().split(',').size(), 6);
    // Decoding the first field gives back the address with its outer spaces trimmed.
    QCOMPARE(QUrl::fromPercentEncoding(styles.split('|').first().split(',').first().toUtf8()), address.trimmed());
    QVERIFY(url.contains("&width=640&"));
    QVERIFY(url.contains("&markerStyles=M,1,0xff0000|M,2,0xff0000"));
}

void TestMapImages::rowOfEachTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("values"); // in fields() order
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("hasPoint");
    QTest::addColumn<QString>("mode");
    // Shared leading values: map address, panorama address, then a lone 116.3 that must not be
    // taken as the point.
    const QStringList head = {"m", "p", "116.3", "地址", "名称", "标签"};
    // For the geocoding tables, the point joins the last two values with a comma, giving
    // 116.3,40.1.
    QTest::newRow("forward") << "t_geocoding" << head + QStringList{"116.3", "40.1"} << "116.3,40.1" << true << "0";
    // Table names match regardless of letter case; each table also carries its own chooserMode
    // string.
    QTest::newRow("reverse, letter case")
        << "T_inGeocoding" << head + QStringList{"116.3", "40.1"} << "116.3,40.1" << true << "1";
    // Empty last two values give an empty point and hasPoint false; the blank third value plays no
    // part.
    QTest::newRow("forward without a point")
        << "t_geocoding" << QStringList{"m", "p", " ", "a", "n", "l", "", ""} << "" << false << "0";
    // The places table holds the point in a single value, so it has seven fields where the others
    // have eight.
    QTest::newRow("places") << "t_place" << head.mid(0, 2) + QStringList{"116.3,40", "a", "n", "l", "116.3,40"}
                            << "116.3,40" << true << "2";
}

void TestMapImages::rowOfEachTable()
{
    QFETCH(QString, table);
    QFETCH(QStringList, values);
    QFETCH(QString, point);
    QFETCH(bool, hasPoint);
    QFETCH(QString, mode);
    const auto columns = MapImageColumns::ofTable(table);
    QVERIFY(columns);
    QCOMPARE(columns->fields().size(), values.size());
    QCOMPARE(columns->chooserMode, mode);
    const MapImageRow row = MapImageRow::from(*columns, values);
    QCOMPARE(row.point, point);
    QCOMPARE(row.hasPoint(), hasPoint);
    QCOMPARE(row.mapAddress, QString("m"));
    QCOMPARE(row.panoramaAddress, QString("p"));
    // A table without map pictures yields no columns.
    QVERIFY(!MapImageColumns::ofTable("t_distance"));
}

void TestMapImages::singlePointFiles_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("panorama");
    // Reserved file-name characters are dropped, not replaced: 福田区:1/2 becomes 福田区12.
    QTest::newRow("address, reserved characters gone") << "address"
                                                       << "福田区:1/2"
                                                       << "n"
                                                       << "福田区12.jpg"
                                                       << "福田区12_p.jpg";
    // A blank address falls back to the row's point.
    QTest::newRow("blank address: the point") << "address"
                                              << "  "
                                              << "n"
                                              << "116.3,40.1.jpg"
                                              << "116.3,40.1_p.jpg";
    QTest::newRow("point") << "ll"
                           << "a"
                           << "n"
                           << "116.3,40.1.jpg"
                           << "116.3,40.1_p.jpg";
    // number uses the row number passed to baseName, 7 here.
    QTest::newRow("number") << "number"
                            << "a"
                            << "n"
                            << "7.jpg"
                            << "7_p.jpg";
    // time writes the moment as 17 zero-padded digits, year first down to milliseconds, so 7
    // seconds and 6 milliseconds end in 07006.
    QTest::newRow("time") << "time"
                          << "a"
                          << "n"
                          << "20240305090807006.jpg"
                          << "20240305090807006_p.jpg";
    QTest::newRow("name") << "name"
                          << "a"
                          << "客户<1>"
                          << "客户1.jpg"
                          << "客户1_p.jpg";
    // An unknown naming value uses the name; an empty name leaves only the extension, and the
    // panorama file puts _p before it.
    QTest::newRow("empty name: only the extension") << "other"
                                                    << "a"
                                                    << ""
                                                    << ".jpg"
                                                    << "_p.jpg";
    // All nine reserved characters go: backslash, slash, colon, asterisk, question mark, double
    // quote, both angle brackets and bar.
    QTest::newRow("all nine characters") << "name"
                                         << "a"
                                         << "\\/:*?\"<>|x"
                                         << "x.jpg"
                                         << "x_p.jpg";
}

void TestMapImages::singlePointFiles()
{
    QFETCH(QString, names);
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(QString, image);
    QFETCH(QString, panorama);
    MapImageRow row;
    row.address = address;
    row.name = name;
    row.point = "116.3,40.1";
    // A fixed moment keeps the time-based names predictable.
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 8, 7, 6));
    // baseName gets the naming choice, the row, its number and the time; imageFile and
    // panoramaFile then add .jpg or _p.jpg to that base.
    const QString base = MapImages::baseName(Naming::parse(names), row, 7, now);
    QCOMPARE(MapImages::imageFile(base), image);
    QCOMPARE(MapImages::panoramaFile(base), panorama);
}

void TestMapImages::multiPointFiles_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("file");
    // The centre's label 中心:1/2 loses its reserved characters, giving 中心12.
    QTest::newRow("address: the centre's label") << "t_geocoding"
                                                 << "address"
                                                 << "中心12.jpg";
    QTest::newRow("ll: the centre point") << "t_place"
                                          << "ll"
                                          << "116.3,40.1.jpg";
    // number uses the count of selected rows, 5.
    QTest::newRow("number: the selected rows") << "t_ingeocoding"
                                               << "number"
                                               << "5.jpg";
    QTest::newRow("time") << "t_place"
                          << "time"
                          << "20240305090807006.jpg";
    // Forward geocoding takes the last row's name, 末|行 with its bar dropped; reverse geocoding and
    // places use the centre's label.
    QTest::newRow("name, forward: the last row's name") << "t_geocoding"
                                                        << "name"
                                                        << "末行.jpg";
    QTest::newRow("name, reverse: the centre's label") << "t_ingeocoding"
                                                       << "name"
                                                       << "中心12.jpg";
    QTest::newRow("name, places: the centre's label") << "t_place"
                                                      << "name"
                                                      << "中心12.jpg";
}

void TestMapImages::multiPointFiles()
{
    QFETCH(QString, table);
    QFETCH(QString, names);
    QFETCH(QString, file);
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 8, 7, 6));
    // Arguments in order: naming, the table's columns, centre point, centre label, last row's
    // name, number of selected rows and time.
    QCOMPARE(MapImages::multiPointFile(Naming::parse(names), *MapImageColumns::ofTable(table), "116.3,40.1", "中心:1/2",
                                       "末|行", 5, now),
             file);
}

void TestMapImages::panoramaPlaceholder_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("placeholder");
    // Bodies of up to 1000 bytes count as no panorama and are replaced by the placeholder; 1001
    // bytes is the smallest body that is kept.
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("1000 bytes") << 1000 << true;
    QTest::newRow("1001 bytes") << 1001 << false;
}

void TestMapImages::panoramaPlaceholder()
{
    QFETCH(int, size);
    QFETCH(bool, placeholder);
    const QByteArray picture = MapImages::placeholderPicture();
    QImage image;
    // The placeholder must decode as a JPEG of 525 by 296 pixels.
    QVERIFY(image.loadFromData(picture, "JPEG"));
    QCOMPARE(image.size(), QSize(525, 296));
    const QByteArray body(size, 'x');
    // QByteArray compares by content, so the result must equal the placeholder or the body byte
    // for byte.
    QCOMPARE(MapImages::panoramaBytes(body, picture), placeholder ? picture : body);
}

void TestMapImages::repeatedNamesGetANumber_data()
{
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<QStringList>("given");
    // A repeat gets a space and a number in parentheses, starting at 2.
    QTest::newRow("three alike") << QStringList{"客户", "客户", "客户"} << QStringList{"客户", "客户 (2)", "客户 (3)"};
    // A base that already looks numbered is claimed as it stands, so the third "a" skips to (3).
    QTest::newRow("a numbered name of its own") << QStringList{"a", "a (2)", "a"} << QStringList{"a", "a (2)", "a (3)"};
    // Names clash regardless of letter case, so ROAD becomes ROAD (2).
    QTest::newRow("letter case alike") << QStringList{"Road", "ROAD"} << QStringList{"Road", "ROAD (2)"};
    // Empty bases are numbered too, giving " (2)".
    QTest::newRow("empty names") << QStringList{"", ""} << QStringList{"", " (2)"};
}

void TestMapImages::repeatedNamesGetANumber()
{
    QFETCH(QStringList, bases);
    QFETCH(QStringList, given);
    TempAppDir dir;
    QVERIFY(QDir().mkpath(dir.dbPath() + "/map"));
    // The third constructor argument is false, so only names claimed during this run count, and
    // this file does not push the first 客户 to (2).
    dir.writeBytes("map/客户.jpg", "earlier run"); // replaced as before: not a name of this run
    RunFileNames names(dir.dbPath() + "/map/", {".jpg", "_p.jpg"}, false);
    QStringList out;
    for (const QString& base : bases)
        out << names.claim(base);
    QCOMPARE(out, given);
}

void TestMapImages::namesByTimeKeepFilesThere()
{
    TempAppDir dir;
    const QString folder = dir.dbPath() + "/map/";
    QVERIFY(QDir().mkpath(folder));
    // Either suffix blocks a base: the _p.jpg file takes the plain name and this .jpg file takes
    // (2), so the first claim gets (3).
    dir.writeBytes("map/20240305090807006_p.jpg", "made a moment ago");
    dir.writeBytes("map/20240305090807006 (2).jpg", "made a moment ago");
    // With true, files already in the folder count as taken.
    RunFileNames names(folder, {".jpg", "_p.jpg"}, true);
    QCOMPARE(names.claim("20240305090807006"), QStringLiteral("20240305090807006 (3)"));
    // A second claim of the same base in this run moves on to (4).
    QCOMPARE(names.claim("20240305090807006"), QStringLiteral("20240305090807006 (4)"));
}

void TestMapImages::onlyPicturesArePictures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason"); // empty: a picture
    // The leading bytes decide: PNG, JPEG, GIF and WebP signatures count as pictures whatever
    // follows them.
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n....", 12) << QString();
    QTest::newRow("JPEG") << QByteArray("\xFF\xD8\xFF\xE0..") << QString();
    QTest::newRow("GIF") << QByteArray("GIF89a..") << QString();
    // The explicit length 16 keeps the embedded zero bytes, which a C string would cut short.
    QTest::newRow("WebP") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << QString();
    // A JSON refusal puts its status and message into the reason, whether the status is a number
    // or a string.
    QTest::newRow("the service's refusal") << QByteArray("{\"status\":302,\"message\":\"天配额超限，限制访问\"}")
                                           << QStringLiteral("地图服务拒绝了请求（状态 302）：天配额超限，限制访问");
    // msg is read in place of message.
    QTest::newRow("a refusal saying msg") << QByteArray("{\"status\":\"211\",\"msg\":\"APP SN校验失败\"}")
                                          << QStringLiteral("地图服务拒绝了请求（状态 211）：APP SN校验失败");
    // Any other body, an empty one included, gets the general reason.
    QTest::newRow("an error page") << QByteArray("<html>502 Bad Gateway</html>")
                                   << QStringLiteral("地图服务的回复不是图片");
    QTest::newRow("nothing") << QByteArray() << QStringLiteral("地图服务的回复不是图片");
}

void TestMapImages::onlyPicturesArePictures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    // notAPicture returns no value for a picture, and value_or turns that into the empty reason.
    QCOMPARE(MapImages::notAPicture(body).value_or(QString()), reason);
}

QTEST_GUILESS_MAIN(TestMapImages)
#include "test_mapimages.moc"
