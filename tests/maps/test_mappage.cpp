// The interactive map page of a row, without widgets: the page as written (its
// template pieces, the three lines made for the row, GBK with CR LF), titles
// and contents per tab and naming mode, the place summary, what each value is
// escaped into, file names, the map folder and the settings the page reads.

#include "TempAppDir.h"
#include "core/DataDir.h"
#include "core/Gbk.h"
#include "maps/MapFolder.h"
#include "maps/MapPage.h"
#include "service/ServiceConfig.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace {
// The time naming mode writes this instant as year, month, day, hour, minute, second and
// milliseconds run together with no separators. The milliseconds are padded to three digits, so 42
// becomes 042, as the "time" row of baseNames expects.
const QDateTime Noon(QDate(2024, 3, 5), QTime(14, 7, 9, 42));

// The loader comes first and the sprite second. pageLayout finds the loader in the script tag with
// "?key=&v=1.1&services=true" appended, and the sprite as the first argument of the icon
// constructor.
MapPageSources sources()
{
    return {QStringLiteral("http://js.example/api"), QStringLiteral("http://js.example/us_mk_icon.png")};
}

// Only the naming mode and the content flag are set; the other fields keep their defaults.
// pageLayout shows what those defaults give: a 697 by 550 container and zoom 12.
MapPageLook lookWith(const QString& names, bool content = false)
{
    MapPageLook look;
    look.names = names;
    look.content = content;
    return look;
}

// The page ends in CR LF, so the split always leaves a trailing empty element, and the line counts
// in pageLayout include it.
QStringList linesOf(const MapPage& page)
{
    return Gbk::decode(page.bytes).split(QStringLiteral("\r\n"));
}

// title 1, content 1, title 2, content 2 of the marker line, as written.
QStringList markerValues(const MapPage& page)
{
    // The regex is static, so it is compiled once. Each capture takes either a character that is
    // neither a quote nor a backslash, or a backslash with whatever follows it, so an escaped
    // quote inside a value does not end the capture early.
    static const QRegularExpression entry(
        QString::fromLatin1(R"re(\{title:"((?:[^"\\]|\\.)*)",content:"((?:[^"\\]|\\.)*)",point:)re"));
    QStringList out;
    auto it = entry.globalMatch(linesOf(page).value(63));
    while (it.hasNext()) {
        const auto m = it.next();
        out << m.captured(1) << m.captured(2);
    }
    return out;
}
} // namespace

// The enum must be a registered metatype before it can be a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(MapPageTab)

class TestMapPage : public QObject
{
    Q_OBJECT

private slots:
    void pageLayout();
    // QTest first runs each _data slot to build named rows, then runs the matching test slot once
    // per row.
    void titlesAndContents_data();
    void titlesAndContents();
    void placeSummary_data();
    void placeSummary();
    void valuesAreEscapedForTheirPlace_data();
    void valuesAreEscapedForTheirPlace();
    void rowsWithoutAPointGetNoPage_data();
    void rowsWithoutAPointGetNoPage();
    void baseNames_data();
    void baseNames();
    void lookAndSourcesFromTheDataFolder();
    void mapFolder();
};

void TestMapPage::pageLayout()
{
    const MapPageBuilder builder(MapPageTab::Forward, lookWith("address"), sources());
    // For the Forward tab the values are longitude, latitude, address, reference address and name.
    // The number 0 is what the number naming mode would use.
    const auto page = builder.build({"116.30815", "40.056878", "北京市海淀区上地十街10号", "参考", "名称"}, 0, Noon);
    QVERIFY(page);
    // This is a UTF-8 byte order mark; a GBK page must not start with one.
    QVERIFY(!page->bytes.contains("\xef\xbb\xbf"));
    QVERIFY(page->bytes.contains(Gbk::encode(QStringLiteral("北京市海淀区"))));
    // A fixed byte table checks the encoder on its own. The line above only shows that encode and
    // decode agree with each other.
    QVERIFY(page->bytes.contains(QByteArray::fromHex("B1B1BEA9CAD0BAA3B5EDC7F8"))); // 北京市海淀区 in GBK
    // Equal counts mean every LF is part of a CR LF, so no bare LF is left anywhere in the page.
    QCOMPARE(page->bytes.count('\n'), page->bytes.count("\r\n"));
    QVERIFY(page->bytes.endsWith("</html>\r\n\r\n"));

    const QStringList lines = linesOf(*page);
    // head (19), blank, container, script start (14), blank, centre, set-up (25),
    // blank, markers, markers and end (57), blank, and the empty rest after the last CR LF.
    QCOMPARE(lines.size(), 19 + 1 + 1 + 14 + 1 + 1 + 25 + 1 + 1 + 57 + 1 + 1);
    // The page begins with CR LF, so the first split element is empty.
    QCOMPARE(lines.at(0), QString());
    QVERIFY(lines.at(1).startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""));
    // The declared charset has to match the GBK bytes, or the browser would misread the Chinese
    // text.
    QCOMPARE(lines.at(4), QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"));
    QCOMPARE(lines.at(14), QStringLiteral("<script type=\"text/javascript\" "
                                          "src=\"http://js.example/api?key=&v=1.1&services=true\"></script>"));
    QCOMPARE(lines.at(18), QStringLiteral("  <!--百度地图容器-->"));
    QCOMPARE(lines.at(19), QString());
    QCOMPARE(
        lines.at(20),
        QStringLiteral("  <div style=\"width:697px;height:550px;border:#ccc solid 1px;\" id=\"dituContent\"></div>"));
    QCOMPARE(lines.at(22), QStringLiteral("</body>"));
    QCOMPARE(lines.at(34),
             QStringLiteral("        var map = new BMap.Map(\"dituContent\");//在百度地图容器中创建一个地图"));
    QCOMPARE(lines.at(35), QString());
    // The point is written longitude first, then latitude, and the zoom 12 comes from the look.
    QCOMPARE(lines.at(36),
             QStringLiteral("        var point = new BMap.Point(116.30815,40.056878);map.centerAndZoom(point,12);"));
    QCOMPARE(lines.at(37), QStringLiteral("        window.map = map;//将map变量存储在全局"));
    QCOMPARE(lines.at(61), QStringLiteral("    //标注点数组"));
    QCOMPARE(lines.at(62), QString());
    const QString entry =
        QStringLiteral("{title:\"北京市海淀区上地十街10号\",content:\"北京市海淀区上地十街10号\",point:"
                       "\"116.30815|40.056878\",isOpen:0,icon:{w:23,h:25,l:46,t:21,x:9,lb:12}}");
    // The same point is marked twice. With "address" naming and content off, the address serves as
    // both title and content, and the reference value "参考" is not used.
    QCOMPARE(lines.at(63), QStringLiteral("        var markerArr = [") + entry + "," + entry + "];");
    QCOMPARE(lines.at(64), QStringLiteral("    //创建marker"));
    QVERIFY(lines.at(114).contains("new BMap.Icon(\"http://js.example/us_mk_icon.png\", new BMap.Size(json.w,json.h)"));
    QCOMPARE(lines.at(118), QStringLiteral("    initMap();//创建和初始化地图"));
    QCOMPARE(lines.at(120), QStringLiteral("</html>"));
    QCOMPARE(lines.at(121), QString());
}

void TestMapPage::titlesAndContents_data()
{
    QTest::addColumn<MapPageTab>("tab");
    QTest::addColumn<QString>("names");
    QTest::addColumn<bool>("content");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected"); // title 1, content 1, title 2, content 2

    // Forward values: longitude, latitude, address, reference address, name.
    const QStringList forward = {"116.3", "40.05", "北京市海淀区", "海淀区上地十街", "软件园"};
    QTest::newRow("forward by address") << MapPageTab::Forward << "address" << false << forward
                                        << QStringList{"北京市海淀区", "北京市海淀区", "北京市海淀区", "北京市海淀区"};
    // With content on, the Forward content becomes the reference address while the title stays the
    // address.
    QTest::newRow("forward reference address")
        << MapPageTab::Forward << "address" << true << forward
        << QStringList{"北京市海淀区", "海淀区上地十街", "北京市海淀区", "海淀区上地十街"};
    QTest::newRow("forward by name") << MapPageTab::Forward << "name" << false << forward
                                     << QStringList{"软件园", "北京市海淀区", "软件园", "北京市海淀区"};
    // Naming by number leaves the title empty, but the content keeps the address.
    QTest::newRow("forward by number: no title")
        << MapPageTab::Forward << "number" << false << forward << QStringList{"", "北京市海淀区", "", "北京市海淀区"};
    // A blank address gives an empty title, yet the content keeps the spaces as they are.
    QTest::newRow("forward blank address")
        << MapPageTab::Forward << "address" << false << QStringList{"116.3", "40.05", "  ", "", "软件园"}
        << QStringList{"", "  ", "", "  "};
    // Reverse rows carry only longitude, latitude and address, so there is no reference value to
    // use as content.
    QTest::newRow("reverse by address") << MapPageTab::Reverse << "address" << false
                                        << QStringList{"116.3", "40.05", "北京市海淀区"}
                                        << QStringList{"北京市海淀区", "北京市海淀区", "北京市海淀区", "北京市海淀区"};
    // With "time" naming only the first marker gets the address as its title; the second title is
    // empty.
    QTest::newRow("reverse by time") << MapPageTab::Reverse << "time" << true
                                     << QStringList{"116.3", "40.05", "北京市海淀区"}
                                     << QStringList{"北京市海淀区", "北京市海淀区", "", "北京市海淀区"};
    // Place values are the point as "longitude,latitude", then address, name, telephone, price,
    // rating and detail link. The title is the name, and the content is the place summary, which
    // here holds only the address line.
    QTest::newRow("place") << MapPageTab::Places << "ll" << true
                           << QStringList{"116.3,40.05", "上地十街10号", "百度大厦", "", "", "", ""}
                           << QStringList{"百度大厦", "地址：上地十街10号<br>", "百度大厦", "地址：上地十街10号<br>"};
}

void TestMapPage::titlesAndContents()
{
    QFETCH(MapPageTab, tab);
    QFETCH(QString, names);
    QFETCH(bool, content);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    const MapPageBuilder builder(tab, lookWith(names, content), sources());
    const auto page = builder.build(values, 0, Noon);
    QVERIFY(page);
    QCOMPARE(markerValues(*page), expected);
}

void TestMapPage::placeSummary_data()
{
    QTest::addColumn<QStringList>("fields"); // telephone, price, rating, address, detail link
    QTest::addColumn<QString>("expected");
    // Every non-blank field gets its label and a <br>, and the price gets a ￥ sign. The & in the
    // link becomes &amp;, and the link text is fixed.
    QTest::newRow("everything") << QStringList{"010-1", "88", "4.5", "上地十街10号",
                                               "http://api.map.baidu.com/place/detail?uid=1&output=html"}
                                << "电话：010-1<br>价格：￥88<br>评分：4.5<br>地址：上地十街10号<br>"
                                   "<a href=http://api.map.baidu.com/place/detail?uid=1&amp;output=html "
                                   "target=_blank>马上预订</a><br>";
    // Fields holding only whitespace are dropped, but the address line is kept.
    QTest::newRow("address only") << QStringList{" ", "", "\t", "上地", ""} << "地址：上地<br>";
    // The address line is written even when the address is empty.
    QTest::newRow("empty address stays") << QStringList{"", "", "", "", ""} << "地址：<br>";
    // The scheme is matched without regard to case and written in lower case.
    QTest::newRow("https link") << QStringList{"", "", "", "a", "HTTPS://x.example/p"}
                                << "地址：a<br><a href=https://x.example/p target=_blank>马上预订</a><br>";
    // Only http and https links are kept.
    QTest::newRow("script link dropped") << QStringList{"", "", "", "a", "javascript:alert(1)"} << "地址：a<br>";
    QTest::newRow("link without host dropped") << QStringList{"", "", "", "a", "http:///x"} << "地址：a<br>";
    // The href is unquoted, so the space, quote and angle brackets are percent-encoded. Without
    // that, the link could close its tag and add markup.
    QTest::newRow("link cannot leave its attribute")
        << QStringList{"", "", "", "a", "http://x.example/a b\"><script>"}
        << "地址：a<br><a href=http://x.example/a%20b%22%3E%3Cscript%3E target=_blank>马上预订</a><br>";
    // Markup in the values is HTML-escaped and so shown as text.
    QTest::newRow("markup in values is text") << QStringList{"<b>1</b>", "", "", "A&B <i>", ""}
                                              << "电话：&lt;b&gt;1&lt;/b&gt;<br>地址：A&amp;B &lt;i&gt;<br>";
}

void TestMapPage::placeSummary()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    QCOMPARE(MapPageText::placeSummary(fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4)), expected);
}

void TestMapPage::valuesAreEscapedForTheirPlace_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("written");
    // The value goes in as the place name, with the address left blank, and comes back as the
    // first marker title.
    QTest::newRow("plain") << "海淀区"
                           << "海淀区";
    QTest::newRow("quote") << "a\"b"
                           << "a&quot;b";
    QTest::newRow("apostrophe") << "a'b"
                                << "a&#39;b";
    QTest::newRow("backslash") << "C:\\x"
                               << "C:\\\\x";
    // CR, LF and U+2028 become JavaScript escapes, because a raw line break would end the string
    // literal in the script.
    QTest::newRow("line breaks") << "a\r\nb\u2028"
                                 << "a\\r\\nb\\u2028";
    QTest::newRow("control character") << QString("a") + QChar(1) << "a\\x01";
    // The angle brackets become HTML entities, so the value cannot close the page's script block.
    QTest::newRow("script end") << "</script><script>alert(1)</script>"
                                << "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;";
}

void TestMapPage::valuesAreEscapedForTheirPlace()
{
    QFETCH(QString, title);
    QFETCH(QString, written);
    const MapPageBuilder builder(MapPageTab::Places, lookWith("address"), sources());
    const auto page = builder.build({"116.3,40.05", "", title, "", "", "", ""}, 0, Noon);
    QVERIFY(page);
    QCOMPARE(markerValues(*page).value(0), written);
    const QString text = Gbk::decode(page->bytes);
    // The page's own script end, and no other.
    QCOMPARE(text.count(QStringLiteral("</script>"), Qt::CaseInsensitive), 2);
    // On its own, jsString escapes < and > as \x3c and \x3e rather than as HTML entities.
    QCOMPARE(MapPageText::jsString(QStringLiteral("<a>")), QStringLiteral("\\x3ca\\x3e"));
}

void TestMapPage::rowsWithoutAPointGetNoPage_data()
{
    QTest::addColumn<MapPageTab>("tab");
    QTest::addColumn<QStringList>("values");
    // build() gives no page unless the point parses as two finite numbers. Blank text, other text,
    // inf, and a place point without its comma-separated second number are all refused.
    QTest::newRow("forward blank longitude") << MapPageTab::Forward << QStringList{" ", "40.05", "a", "", ""};
    QTest::newRow("forward text longitude") << MapPageTab::Forward << QStringList{"1);alert(1", "40", "a", "", ""};
    QTest::newRow("reverse text latitude") << MapPageTab::Reverse << QStringList{"116.3", "x", "a"};
    QTest::newRow("reverse infinite") << MapPageTab::Reverse << QStringList{"inf", "40", "a"};
    QTest::newRow("place blank point") << MapPageTab::Places << QStringList{"", "a", "b", "", "", "", ""};
    QTest::newRow("place one number") << MapPageTab::Places << QStringList{"116.3", "a", "b", "", "", "", ""};
}

void TestMapPage::rowsWithoutAPointGetNoPage()
{
    QFETCH(MapPageTab, tab);
    QFETCH(QStringList, values);
    QVERIFY(!MapPageBuilder(tab, lookWith("address"), sources()).build(values, 0, Noon));
}

void TestMapPage::baseNames_data()
{
    QTest::addColumn<MapPageTab>("tab");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("baseName");
    // Characters that cannot go in a file name are removed: "福田区:1/2" loses ':' and '/' and
    // becomes "福田区12".
    QTest::newRow("address") << MapPageTab::Forward << "address" << QStringList{"116.3", "40.05", "福田区:1/2", "", "n"}
                             << "福田区12";
    // A blank address falls back to the trimmed point, "116.3,40.05".
    QTest::newRow("blank address: point")
        << MapPageTab::Forward << "address" << QStringList{" 116.3 ", "40.05", " ", "", "n"} << "116.3,40.05";
    QTest::newRow("ll") << MapPageTab::Reverse << "ll" << QStringList{"116.3", "40.05", "a"} << "116.3,40.05";
    // The number mode uses the number passed to build(), which is 7 in baseNames.
    QTest::newRow("number") << MapPageTab::Places << "number" << QStringList{"116.3,40.05", "a", "b", "", "", "", ""}
                            << "7";
    QTest::newRow("time") << MapPageTab::Forward << "time" << QStringList{"116.3", "40.05", "a", "", "n"}
                          << "20240305140709042";
    // *, ? and | are removed, leaving "n".
    QTest::newRow("name forward") << MapPageTab::Forward << "name" << QStringList{"116.3", "40.05", "a", "", "n*?|"}
                                  << "n";
    QTest::newRow("name reverse") << MapPageTab::Reverse << "name" << QStringList{"116.3", "40.05", "<a>"} << "a";
    QTest::newRow("name place") << MapPageTab::Places << "name"
                                << QStringList{"116.3,40.05", "a", "\"百度\"", "", "", "", ""} << "百度";
    // An unknown naming mode names the file after the name value.
    QTest::newRow("other value as name") << MapPageTab::Places << "whatever"
                                         << QStringList{"116.3,40.05", "a", "b", "", "", "", ""} << "b";
    // An empty name gives an empty base name, but a page is still built.
    QTest::newRow("empty name") << MapPageTab::Forward << "name" << QStringList{"116.3", "40.05", "a", "", ""} << "";
}

void TestMapPage::baseNames()
{
    QFETCH(MapPageTab, tab);
    QFETCH(QString, names);
    QFETCH(QStringList, values);
    QFETCH(QString, baseName);
    const auto page = MapPageBuilder(tab, lookWith(names), sources()).build(values, 7, Noon);
    QVERIFY(page);
    QCOMPARE(page->baseName, baseName);
}

void TestMapPage::lookAndSourcesFromTheDataFolder()
{
    TempAppDir dir;
    const DataDir dataDir(dir.path());
    // With no settings file, the look takes its defaults.
    const MapPageLook none = MapPageLook::load(dataDir);
    QCOMPARE(QStringList({none.width, none.height, none.zoom, none.names}),
             QStringList({"697", "550", "12", "address"}));
    QVERIFY(!none.content);
    const MapPageSources real = MapPageSources::from(ServiceConfig::load(dataDir));
    // Without service.ini, the loader and sprite take their default addresses.
    QCOMPARE(real.loader, QStringLiteral("http://api.map.baidu.com/api"));
    QCOMPARE(real.sprite, QStringLiteral("http://api.map.baidu.com/lbsapi/createmap/images/us_mk_icon.png"));

    // The width " 800 " is trimmed to 800. The height "40px\"" is not taken, so 550 stays. The
    // other keys are read as written, from a GBK file with CR LF line ends.
    dir.writeBytes("setmap.ini", Gbk::encode("[set]\r\nwidth= 800 \r\nheight=40px\"\r\nzoom=15\r\ncontent=1\r\n"
                                             "names=number\r\nmappaths=/elsewhere\r\n"));
    dir.writeBytes("service.ini", "[set]\r\njsapi=http://127.0.0.1:9/api\r\nsprite=http://127.0.0.1:9/s.png\r\n");
    const MapPageLook look = MapPageLook::load(dataDir);
    QCOMPARE(QStringList({look.width, look.height, look.zoom, look.names, look.mapPaths}),
             QStringList({"800", "550", "15", "number", "/elsewhere"}));
    QVERIFY(look.content);
    const MapPageSources sim = MapPageSources::from(ServiceConfig::load(dataDir));
    QCOMPARE(sim.loader, QStringLiteral("http://127.0.0.1:9/api"));
    const auto page = MapPageBuilder(MapPageTab::Reverse, look, sim).build({"1", "2", "a"}, 0, Noon);
    QVERIFY(page);
    QCOMPARE(linesOf(*page).at(14),
             QStringLiteral("<script type=\"text/javascript\" "
                            "src=\"http://127.0.0.1:9/api?key=&v=1.1&services=true\"></script>"));
    QVERIFY(linesOf(*page).at(20).startsWith("  <div style=\"width:800px;height:550px;"));
    QVERIFY(Gbk::decode(page->bytes).contains("new BMap.Icon(\"http://127.0.0.1:9/s.png\""));
}

void TestMapPage::mapFolder()
{
    TempAppDir dir;
    const DataDir dataDir(dir.path());
    // When no usable folder is given, pages go to "map/" under the database path.
    const QString fallback = dir.dbPath() + "/map/";
    QCOMPARE(MapFolder::settle(QString(), dataDir), fallback);
    // A folder that does not exist also falls back to the default.
    QCOMPARE(MapFolder::settle(dir.path() + "/missing", dataDir), fallback);
    QVERIFY(QDir().mkpath(dir.path() + "/maps"));
    QCOMPARE(MapFolder::settle(dir.path() + "/maps", dataDir), dir.path() + "/maps/");
    // Any number of trailing slashes collapse to one.
    QCOMPARE(MapFolder::settle(dir.path() + "/maps//", dataDir), dir.path() + "/maps/");
    QCOMPARE(MapFolder::file(dir.path() + "/maps/", "a.html"), dir.path() + "/maps/a.html");

    // Writing replaces a file of the same name; a missing folder is a failure naming the file.
    const MapPage page{QStringLiteral("a"), QByteArray("new")};
    // The old file is longer, so reading back exactly "new" shows the file is replaced as a whole
    // and not overwritten in place.
    dir.writeBytes("map/a.html", "old and longer");
    QVERIFY(QDir().mkpath(fallback));
    QVERIFY(MapPageBuilder::write(page, fallback).ok());
    QCOMPARE(dir.readBytes("map/a.html"), QByteArray("new"));
    const Outcome missing = MapPageBuilder::write(page, dir.path() + "/missing/");
    QVERIFY(!missing.ok());
    // The failure is of kind FileCreate, and its message holds the full path of the file.
    QCOMPARE(missing.failure().kind, FailureKind::FileCreate);
    QVERIFY(missing.failure().message.contains(dir.path() + "/missing/a.html"));
}

// Runs the tests with a core application only, and no GUI.
QTEST_GUILESS_MAIN(TestMapPage)
#include "test_mappage.moc"
