// GeoJSON and KML from the real grids, read back by GDAL's ogrinfo: the number
// of features (rows without coordinates included), the geometry type, a
// coordinate pair as stored or converted to WGS-84, and a Chinese property.

#include "TempAppDir.h"
#include "convert/CoordTransform.h"
#include "mainwindow/TForm1.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// Drives the main window end to end: each test fills a table through the form's own database,
// opens the grid, clicks an export button with the file dialog and message box answered in
// advance, and reads the written file back with ogrinfo.
class TestGisExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void forwardPoints_data();
    void forwardPoints();
    void distanceLines();
    void placePoints();
    void cancelWritesNothing();

private:
    void fill(const QString& sql, const char* panel);
    QString exportAll(const char* button, const QString& name, int filterIndex, int coordinateChoice);
    static QString ogrinfo(const QString& path);

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestGisExport::initTestCase()
{
    // Message boxes are recorded instead of shown, and file dialogs take queued answers, so no
    // export waits for a user.
    MessageBox::setRecording(true);
    FileDialog::setTesting(true);
}

void TestGisExport::init()
{
    // Drops messages recorded by the previous test, so that the count checked in forwardPoints
    // starts from zero.
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    // The window finishes starting asynchronously, and the tests only fill tables once that is
    // done.
    QTRY_VERIFY(m_form->startupDone());
}

void TestGisExport::cleanup()
{
    // The form goes first because it was opened on the directory's path.
    m_form.reset();
    m_dir.reset();
}

void TestGisExport::fill(const QString& sql, const char* panel)
{
    QSqlQuery q(m_form->store()->database());
    // The split is a plain one on ';', so no statement given here may hold a semicolon inside a
    // quoted value. A failing statement ends fill before the view is opened and prints that
    // statement.
    for (const QString& statement : sql.split(';', Qt::SkipEmptyParts))
        QVERIFY2(q.exec(statement), qPrintable(statement));
    // Reopening the grid's view makes it show the rows just inserted; the panel is found by its
    // object name.
    m_form->findChild<ResultGridPanel*>(panel)->openView();
}

QString TestGisExport::exportAll(const char* button, const QString& name, int filterIndex, int coordinateChoice)
{
    // Both answers are queued before the click because the export asks for the file and then for
    // the coordinates while the click runs. The tests use 0 to keep coordinates as stored, 1 to
    // convert them to WGS-84, and 2 to leave no file at all.
    FileDialog::queueAnswer(m_dir->file(name), filterIndex);
    MessageBox::queueAnswer(coordinateChoice);
    m_form->findChild<QAbstractButton*>(button)->click();
    // The path is returned whether or not a file was written, which cancelWritesNothing relies on.
    return m_dir->file(name);
}

QString TestGisExport::ogrinfo(const QString& path)
{
    QProcess p;
    // -ro opens the file read-only, and -al lists every layer with its features, which is where
    // the counts, geometries and property lines come from.
    p.start("ogrinfo", {"-ro", "-al", path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "ogrinfo failed: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestGisExport::forwardPoints_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wgs");
    // Filter 7 goes with .geojson and 8 with .kml throughout these tests.
    QTest::newRow("GeoJSON as stored") << 7 << "points.geojson" << false;
    QTest::newRow("KML in WGS-84") << 8 << "points.kml" << true;
}

void TestGisExport::forwardPoints()
{
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFETCH(bool, wgs);
    // Row 2 has an address but no coordinates, and row 3 has no baiduelseinfo.
    fill("insert into t_geocoding (id, baiduelseinfo, baiduaddress, baiduLongitude, baiduLatitude) values "
         "(1, '总部', '北京市海淀区上地十街10号', '116.30814954222', '40.056885091681');"
         "insert into t_geocoding (id, baiduaddress) values (2, '查不到的地址');"
         "insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values "
         "(3, '上海市浦东新区世纪大道100号', '121.51', '31.24')",
         "DBGridEh1Panel");
    const QString path = exportAll("sSpeedButton18", name, filter, wgs ? 1 : 0);
    QVERIFY(MessageBox::takeRecorded().size() == 1); // the coordinate question, nothing else
    const QString info = ogrinfo(path);
    QVERIFY2(info.contains("Feature Count: 3"), qPrintable(info)); // the row without a point stays
    if (filter == 7) // KML layers may mix geometries: GDAL declares none for them
        QVERIFY2(info.contains("Geometry: Point"), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("地址 (String) = 北京市海淀区上地十街10号")), qPrintable(info));
    // The properties in the grid's column order.
    QVERIFY2(info.indexOf(QStringLiteral("序号 (String)")) < info.indexOf(QStringLiteral("名称 (String)"))
                 && info.indexOf(QStringLiteral("名称 (String)")) < info.indexOf(QStringLiteral("地址 (String)")),
             qPrintable(info));
    const GeoPoint p =
        wgs ? CoordTransform::convert({116.30814954222, 40.056885091681}, CoordSystem::Bd09, CoordSystem::Wgs84)
            : GeoPoint{116.30814954222, 40.056885091681};
    // With 7 decimals the stored pair prints as 116.3081495 and 40.0568851, since 40.056885091681
    // rounds up in the seventh place.
    const QString point = QString("POINT (%1 %2)").arg(p.lng, 0, 'f', 7).arg(p.lat, 0, 'f', 7);
    QVERIFY2(info.contains(point), qPrintable(point + " in " + info));
}

void TestGisExport::distanceLines()
{
    fill("insert into t_distance (id, s_baiduaddress, s_baiduLongitude, s_baiduLatitude, baiduaddress, "
         "baiduLongitude, baiduLatitude, baidudistance) values "
         "(1, '起点', '116.3', '39.9', '终点', '116.4', '40.0', '14123.5')",
         "DBGridEhaddressPanel");
    // Answer 0 keeps the coordinates as stored.
    const QString info = ogrinfo(exportAll("sSpeedButton64", "lines.geojson", 7, 0));
    QVERIFY2(info.contains("Feature Count: 1"), qPrintable(info));
    QVERIFY2(info.contains("Geometry: Line String"), qPrintable(info));
    // The line runs from the s_ columns to the unprefixed ones, in that order.
    QVERIFY2(info.contains("LINESTRING (116.3 39.9,116.4 40.0)"), qPrintable(info));
    // Both columns titled "地址" keep their values.
    QVERIFY2(info.contains(QStringLiteral("地址 (String) = 终点"))
                 && info.contains(QStringLiteral("地址_2 (String) = 起点")),
             qPrintable(info));
}

void TestGisExport::placePoints()
{
    // Here both coordinates sit in one text field, longitude first and comma separated.
    fill("insert into t_place (id, place_name, place_longitude_latitude, place_address) values "
         "(1, '酒店(人民路店)', '116.404,39.915', '人民路1号')",
         "DBGridEh3Panel");
    const QString info = ogrinfo(exportAll("sSpeedButton46", "places.kml", 8, 0));
    QVERIFY2(info.contains("Feature Count: 1"), qPrintable(info));
    // The pattern stops before the closing parenthesis, so a third coordinate after the pair still
    // matches.
    QVERIFY2(info.contains("POINT (116.404 39.915"), qPrintable(info));
    // The parentheses in the name survive the KML round trip.
    QVERIFY2(info.contains(QStringLiteral("名称 (String) = 酒店(人民路店)")), qPrintable(info));
}

void TestGisExport::cancelWritesNothing()
{
    fill("insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (1, 'a', '116.3', '39.9')",
         "DBGridEh1Panel");
    // Answer 2 to the coordinate question; afterwards no file may exist at the chosen path.
    const QString path = exportAll("sSpeedButton18", "none.geojson", 7, 2);
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestGisExport)
#include "test_gisexport.moc"
