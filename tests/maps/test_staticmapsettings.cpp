// The map settings record: the colour forms, the defaults of each reader, what
// the window and the readers read from db/setmap.ini, the saved file, and the
// sample address of the preview.

#include "TempAppDir.h"
#include "core/DataDir.h"
#include "maps/MapColour.h"
#include "maps/MapPreview.h"
#include "maps/RowImageAddress.h"
#include "maps/StaticMapSettings.h"

#include <QTest>

// Each slot checks one part of the map settings record. Slots that read or write setmap.ini make
// their own TempAppDir, so no test sees a file left by another.
class TestStaticMapSettings : public QObject
{
    Q_OBJECT

private slots:
    void colourForms_data();
    void colourForms();
    void colourTextRead_data();
    void colourTextRead();
    void readerDefaults();
    void windowAndReadersReadTheirKeys();
    void booleansReadAsIntegers_data();
    void booleansReadAsIntegers();
    void passesReadThroughTheSettings();
    void savedInKeyOrder();
    void previewAddress_data();
    void previewAddress();
};

// Each row gives one colour in three forms. The first is the stored integer, whose lowest byte is
// red: 0x0000FF gives FF0000 in rgbHex. The second is the six-digit RGB text. The third is the
// colour text: a name such as clRed where one matches, otherwise "$" and eight upper-case hex
// digits of the integer, so 0x0045FF gives $000045FF.
void TestStaticMapSettings::colourForms_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("rgbHex");
    QTest::addColumn<QString>("colourText");
    QTest::newRow("red is the lowest byte") << quint32(0x0000FF) << "FF0000"
                                            << "clRed";
    QTest::newRow("line default") << quint32(0x0045FF) << "FF4500"
                                  << "$000045FF";
    QTest::newRow("label background") << quint32(0x09FF09) << "09FF09"
                                      << "$0009FF09";
    QTest::newRow("blue") << quint32(0xFF0000) << "0000FF"
                          << "clBlue";
    QTest::newRow("sky blue") << quint32(0xF0CAA6) << "A6CAF0"
                              << "clSkyBlue";
    QTest::newRow("black") << quint32(0) << "000000"
                           << "clBlack";
    QTest::newRow("white") << quint32(0xFFFFFF) << "FFFFFF"
                           << "clWhite";
    // 0xabcdef shows two rules at once: the colour text is upper-cased, and rgbHex reverses the
    // bytes, so AB CD EF comes out as EF CD AB.
    QTest::newRow("lowercase digits go up") << quint32(0xabcdef) << "EFCDAB"
                                            << "$00ABCDEF";
}

// Every form must lead back to the same integer. Parsing the colour text gives the value again,
// and a round trip through QColor loses nothing, so the three forms can replace one another for
// any row.
void TestStaticMapSettings::colourForms()
{
    QFETCH(quint32, value);
    QFETCH(QString, rgbHex);
    QFETCH(QString, colourText);
    QCOMPARE(MapColour::rgbHex(value), rgbHex);
    QCOMPARE(MapColour::colourText(value), colourText);
    QCOMPARE(MapColour::parse(colourText), std::optional<quint32>(value));
    QCOMPARE(MapColour::fromColor(MapColour::toColor(value)), value);
}

// parse takes names in any case, "$" hex of any length, and plain decimal. A value of -1 marks
// text for which parse must return no value at all.
void TestStaticMapSettings::colourTextRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value"); // -1: not a colour
    QTest::newRow("name any case") << "CLMONEYGREEN" << qint64(0xC0DCC0);
    QTest::newRow("hex") << "$00181818" << qint64(0x181818);
    QTest::newRow("short hex") << "$FF" << qint64(0xFF);
    QTest::newRow("decimal") << "255" << qint64(0xFF);
    // The top byte here is not zero, and the row expects a refusal rather than a value masked down
    // to its low three bytes.
    QTest::newRow("system colour") << "$FF00000F" << qint64(-1);
    QTest::newRow("unknown name") << "clBtnFace" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    // A negative decimal is refused, not wrapped round to a large unsigned value.
    QTest::newRow("negative") << "-1" << qint64(-1);
}

void TestStaticMapSettings::colourTextRead()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    const auto parsed = MapColour::parse(text);
    // has_value is compared first, so a refused text fails on this line instead of by reading an
    // empty optional on the next.
    QCOMPARE(parsed.has_value(), value >= 0);
    if (parsed)
        QCOMPARE(qint64(*parsed), value);
}

// There is no setmap.ini in the new directory, so each loader returns its defaults. The reader and
// page defaults are passed into load; loadForWindow supplies its own.
void TestStaticMapSettings::readerDefaults()
{
    TempAppDir dir;
    const DataDir data(dir.path());
    // With nothing to read, load returns the defaults it was given: here 500 by 500 at zoom 11.
    const StaticMapSettings readers = StaticMapSettings::load(data, StaticMapSettings::readerDefaults(data));
    QCOMPARE(QStringList({readers.width, readers.height, readers.zoom}), QStringList({"500", "500", "11"}));
    QCOMPARE(readers.names, QStringLiteral("address"));
    QCOMPARE(readers.labelsFontSize, QStringLiteral("14"));
    // The reader keeps colours as lower-case RGB text. The window below keeps them as quint32 in
    // the low-byte-red form.
    QCOMPARE(
        QStringList({readers.labelsFontColor, readers.labelsFillColor, readers.pathsColor, readers.pathsFillColor}),
        QStringList({"000000", "5aff00", "ff4400", "000000"}));
    QCOMPARE(readers.labelsContent, QStringLiteral("内容"));
    QVERIFY(readers.labelsContentAddress);
    QVERIFY(!readers.labels && !readers.paths && !readers.pathsFill && !readers.panorama && !readers.content);
    QCOMPARE(readers.labelsSize, QStringLiteral("L"));
    QCOMPARE(readers.pathsSize, QStringLiteral("3"));
    QCOMPARE(readers.pathsFillOpacity, QStringLiteral("0.5"));
    // The reader's map folder ends in a slash; the window's default, checked below, does not.
    QCOMPARE(readers.mapPaths, dir.path() + QStringLiteral("/db/map/"));

    // As far as these checks go, the page defaults differ from the reader's only in size and zoom.
    const StaticMapSettings page = StaticMapSettings::load(data, StaticMapSettings::pageDefaults(data));
    QCOMPARE(QStringList({page.width, page.height, page.zoom}), QStringList({"697", "550", "12"}));
    QVERIFY(!page.content);

    const StaticMapSettings window = StaticMapSettings::loadForWindow(data);
    QCOMPARE(QStringList({window.width, window.height, window.zoom}), QStringList({"400", "300", "15"}));
    QCOMPARE(window.mapPaths, dir.path() + QStringLiteral("/db/map"));
    QCOMPARE(window.names, QStringLiteral("name"));
    // Window colours are integers. For example 0x0045FF, whose rgbHex is FF4500, is the line
    // default in the colourForms rows.
    QCOMPARE(
        QList<quint32>({window.labelsFontColour, window.labelsFillColour, window.pathsColour, window.pathsFillColour}),
        QList<quint32>({0x181818, 0x09FF09, 0x0045FF, 0xFDFDFD}));
    QVERIFY(!window.labelsContentAddress && !window.labels);
    QCOMPARE(window.pathsFillOpacity, QStringLiteral("0.8"));
}

// One file is read by three loaders. The shared keys come out the same for all three, but each
// colour is read from a different key depending on the side.
void TestStaticMapSettings::windowAndReadersReadTheirKeys()
{
    // The ColourText and RgbHex keys disagree on purpose: each side reads only its own.
    TempAppDir dir;
    // Keys ending in "temp" or "tmp" hold colour text and are read only by the window. The plain
    // colour keys hold RGB hex and are read only by the readers.
    dir.writeList("setmap.ini", {"[set]", "width=640", "height=480", "zoom=13", "names=ll", "labelsfontcolortemp=clRed",
                                 "labelsfontcolor=abcdef", "pathscolortmp=$00123456", "pathscolor=00ff00",
                                 "labelscontent=门店", "mappaths=/data/maps/"});
    const DataDir data(dir.path());
    for (const StaticMapSettings& s : {StaticMapSettings::load(data, StaticMapSettings::readerDefaults(data)),
                                       StaticMapSettings::load(data, StaticMapSettings::pageDefaults(data)),
                                       StaticMapSettings::loadForWindow(data)}) {
        QCOMPARE(QStringList({s.width, s.height, s.zoom, s.names}), QStringList({"640", "480", "13", "ll"}));
        QCOMPARE(s.labelsContent, QStringLiteral("门店"));
        QCOMPARE(s.mapPaths, QStringLiteral("/data/maps/"));
    }
    const StaticMapSettings reader = StaticMapSettings::load(data, StaticMapSettings::readerDefaults(data));
    QCOMPARE(reader.labelsFontColor, QStringLiteral("abcdef")); // as written, not recomputed
    QCOMPARE(reader.pathsColor, QStringLiteral("00ff00"));
    QCOMPARE(reader.labelsFillColor, QStringLiteral("5aff00")); // missing: the reader's default

    const StaticMapSettings window = StaticMapSettings::loadForWindow(data);
    // clRed parses to 0x0000FF, red in the lowest byte. The abcdef on the readers' key plays no
    // part here.
    QCOMPARE(window.labelsFontColour, quint32(0x0000FF));
    QCOMPARE(window.pathsColour, quint32(0x123456));
    QCOMPARE(window.labelsFillColour, quint32(0x09FF09)); // missing: the window's default
}

// The rows set one boolean key whose reader default is true; expected is what the reader ends up
// with.
void TestStaticMapSettings::booleansReadAsIntegers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("expected"); // for a default of yes
    QTest::newRow("zero") << "labelscontentaddress=0" << false;
    QTest::newRow("one") << "labelscontentaddress=1" << true;
    // Any non-zero integer counts as yes, negative ones included.
    QTest::newRow("any non-zero") << "labelscontentaddress=-7" << true;
    // "no" is not an integer, so the key is treated as absent and the default stays, rather than
    // being read as false.
    QTest::newRow("unreadable keeps default") << "labelscontentaddress=no" << true;
    QTest::newRow("missing keeps default") << "other=0" << true;
}

void TestStaticMapSettings::booleansReadAsIntegers()
{
    QFETCH(QString, line);
    QFETCH(bool, expected);
    TempAppDir dir;
    dir.writeList("setmap.ini", {"[set]", line});
    const DataDir data(dir.path());
    QCOMPARE(StaticMapSettings::load(data, StaticMapSettings::readerDefaults(data)).labelsContentAddress, expected);
    // The window's default is no: only a readable non-zero value ticks it.
    const bool readable = line.endsWith("=1") || line.endsWith("=-7");
    QCOMPARE(StaticMapSettings::loadForWindow(data).labelsContentAddress, readable);
}

// RowMapSize reads the same file. When keys are missing it falls back to 500, 500 and 11, the same
// as readerDefaults.
void TestStaticMapSettings::passesReadThroughTheSettings()
{
    TempAppDir dir;
    const DataDir data(dir.path());
    RowMapSize size = RowMapSize::load(data);
    QCOMPARE(QStringList({size.width, size.height, size.zoom}), QStringList({"500", "500", "11"}));
    // The section and key match regardless of case ("[SET]", "Width"). height is left out and
    // keeps its default of 500.
    dir.writeList("setmap.ini", {"[SET]", "Width=640", "zoom=16"});
    size = RowMapSize::load(data);
    QCOMPARE(QStringList({size.width, size.height, size.zoom}), QStringList({"640", "500", "16"}));
}

// save writes the whole file from the record: windowDefaults plus the changes made below.
void TestStaticMapSettings::savedInKeyOrder()
{
    TempAppDir dir;
    const DataDir data(dir.path());
    StaticMapSettings s = StaticMapSettings::windowDefaults(data);
    // Width, height and zoom are trimmed on save, so " 350 " is written as 350. labelsContent is
    // written exactly as given, spaces included.
    s.height = " 350 ";
    s.width = "450\t";
    s.zoom = " 9";
    s.labelsContent = " 门店 ";
    s.labels = true;
    s.pathsFill = true;
    s.labelsFontColour = 0x0000FF;
    s.pathsColour = 0xabcdef;
    QVERIFY(s.save(data).ok());
    // The key order is fixed, with height before width. Each colour is written twice from the same
    // integer, first as colour text and then as RGB hex: 0xabcdef gives $00ABCDEF and EFCDAB.
    // Booleans are written as 0 or 1.
    const QStringList expected = {
        "[set]",
        "height=350",
        "width=450",
        "zoom=9",
        "names=name",
        "content=0",
        "labels=1",
        "labelsfontsize=14",
        "labelsfontcolortemp=clRed",
        "labelsfontcolor=FF0000",
        "labelsfillcolortmp=$0009FF09",
        "labelsfillcolor=09FF09",
        "labelscontent= 门店 ",
        "labelscontentaddress=0",
        "labelssize=L",
        "paths=0",
        "pathssize=3",
        "pathscolortmp=$00ABCDEF",
        "pathscolor=EFCDAB",
        "pathsfillcolortmp=$00FDFDFD",
        "pathsfillcolor=FDFDFD",
        "pathsfill=1",
        "pathsfillopacity=0.8",
        "mappaths=" + dir.path() + "/db/map",
        "panorama=0",
    };
    QCOMPARE(dir.readList("setmap.ini"), expected);
    // readList hides line endings, so the raw bytes are checked for CRLF between lines.
    QVERIFY(dir.readBytes("setmap.ini").contains("height=350\r\nwidth=450\r\n"));
    // What was written reads back the same in the window.
    const StaticMapSettings back = StaticMapSettings::loadForWindow(data);
    QCOMPARE(back.labelsFontColour, quint32(0x0000FF));
    QCOMPARE(back.pathsColour, quint32(0xabcdef));
    QVERIFY(back.labels && back.pathsFill && !back.paths);
}

// Each row switches labels and paths on or off. tail is everything after markerStyles, and it is
// empty when neither labels nor paths are shown.
void TestStaticMapSettings::previewAddress_data()
{
    QTest::addColumn<bool>("labels");
    QTest::addColumn<bool>("byAddress");
    QTest::addColumn<bool>("paths");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QString>("tail"); // what follows the marker styles

    const QString haidian = "%E6%B5%B7%E6%B7%80%E5%8C%BA";
    const QString fengtai = "%E4%B8%B0%E5%8F%B0%E5%8C%BA";
    const QString chaoyang = "%E6%9C%9D%E9%98%B3%E5%8C%BA";
    // There are five label names, joined with a bar, to go with the five marker points in the
    // head.
    const QString names = QStringList({haidian, fengtai, fengtai, chaoyang, chaoyang}).join('|');
    // The label style carries labelsFontSize 16, then labelsFontColour 0x0000FF written in RGB
    // order as 0xFF0000, then the window's label fill 0x09FF09.
    const QString style = ",1,16,0xFF0000,0x09FF09,1";
    // The fixed text " 门 店,A|B " trimmed and encoded, its comma and bar too.
    const QString fixed = "%E9%97%A8%20%E5%BA%97%2CA%7CB";
    // The path runs through the same five points as the markers. Its style is FF4500, the rgbHex
    // of the 0x0045FF default, then pathsSize 5 and opacity 0.3.
    const QString paths = "&paths=116.302,39.978;116.302,39.85;116.422,39.850;116.484,39.892;116.484,39.978"
                          "&pathStyles=FF4500,5,0.3";

    QTest::newRow("nothing") << false << false << false << false << QString();
    // With byAddress, each label style starts with that label's own encoded name. Without it,
    // every style starts with the trimmed, encoded fixed text.
    QTest::newRow("labels by district") << true << true << false << false
                                        << "&labels=" + names + "&labelStyles="
                                               + QStringList({haidian + style, fengtai + style, fengtai + style,
                                                              chaoyang + style, chaoyang + style})
                                                     .join('|');
    QTest::newRow("labels with the fixed text")
        << true << false << false << false
        << "&labels=" + names + "&labelStyles=" + QStringList(5, fixed + style).join('|');
    QTest::newRow("paths") << false << false << true << false << paths;
    // A filled path adds the fill colour FDFDFD to the end of pathStyles.
    QTest::newRow("paths filled") << false << false << true << true << paths + ",FDFDFD";
    // Fill has no effect without paths, and byAddress has no effect without labels, so this row
    // adds nothing after the head.
    QTest::newRow("fill without paths") << false << true << false << true << QString();
}

void TestStaticMapSettings::previewAddress()
{
    QFETCH(bool, labels);
    QFETCH(bool, byAddress);
    QFETCH(bool, paths);
    QFETCH(bool, fill);
    QFETCH(QString, tail);
    TempAppDir dir;
    // Only windowDefaults comes from a data directory. The padded size and zoom show that the
    // address trims them just as save does.
    StaticMapSettings s = StaticMapSettings::windowDefaults(DataDir(dir.path()));
    s.width = " 640 ";
    s.height = "480 ";
    s.zoom = " 12";
    s.labelsSize = "M";
    s.labelsFontSize = "16";
    s.labelsFontColour = 0x0000FF;
    s.labelsContent = " 门 店,A|B ";
    s.pathsSize = "5";
    s.pathsFillOpacity = "0.3";
    s.labels = labels;
    s.labelsContentAddress = byAddress;
    s.paths = paths;
    s.pathsFill = fill;
    // The head is the same in every row: the centre, the trimmed size and zoom, five markers, and
    // eight marker styles whose size M comes from labelsSize.
    const QString head = "http://127.0.0.1:1/staticimage?center=116.403874,39.914889&width=640&height=480&zoom=12"
                         "&markers=116.302,39.978|116.302,39.85|116.422,39.850|116.484,39.892|116.484,39.978"
                         "&markerStyles=M,A,0xff0000|M,B,0xff0000|M,C,0xff0000|M,D,0xff0000|M,E,0xff0000"
                         "|M,F,0xff0000|M,G,0xff0000|M,H,0xff0000";
    // address puts the base it is given in front and builds everything after it.
    QCOMPARE(MapPreview::address(s, "http://127.0.0.1:1"), head + tail);
}

// No widgets are created, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestStaticMapSettings)
#include "test_staticmapsettings.moc"
