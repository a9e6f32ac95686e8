// "单点地图" and "多点地图" in the real window against the simulator over
// loopback: one picture per selected row from its stored address (rows without
// one passed over without a step), names, the panorama and its placeholder,
// the map folder and its fallback, a cancel click and a refused second run, a
// failed service with the panel gone and the button usable again, names met
// again numbered, a file that cannot be written and the service's refusal
// (no picture) said at the end while the run goes on; the centre-
// point chooser (click, double click, the centre box, "确定") handing the centre
// to the hidden generator, and the exact multi-point address it sends.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "Unprivileged.h"
#include "UrlCatcher.h"
#include "UserInput.h"
#include "core/Gbk.h"
#include "core/Job.h"
#include "core/StoreViewModel.h"
#include "mainwindow/TForm1.h"
#include "maps/MapImageButtons.h"
#include "maps/MapImages.h"
#include "maps/SinglePointImages.h"
#include "places/PlaceTab.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Appended as ak= to every panorama address the tests store and then expect to see fetched.
const QString Key = "7c2e19a04fb35d86e1a9c07b42d8f315";
}

// All cases share one simulator for the run; each test gets a new folder and a form already
// through its start-up, and every request to open a folder lands in m_catcher.
class TestMapImageRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void onePicturePerRowWithAnAddress_data();
    void onePicturePerRowWithAnAddress();
    void nothingSelectedOrBusyWritesNothing();
    void panoramaPlaceholder_data();
    void panoramaPlaceholder();
    void mapFolder_data();
    void mapFolder();
    void cancelIsSeenBetweenRows();
    void failedServiceLeavesTheTabUsable();
    void unwritableFileIsSaidAtTheEnd();
    void refusalIsNoPicture();
    void generatorFailureIsSaid_data();
    void generatorFailureIsSaid();

    void multiPointNeedsTwoRows_data();
    void multiPointNeedsTwoRows();
    void chooserHandsTheCentreToTheGenerator_data();
    void chooserHandsTheCentreToTheGenerator();
    void chooserWithoutAChoiceStaysOpen();
    void placeCircleCentrePresetsTheChooser();

private:
    // The default picture folder, the store's folder plus /map; mapFolder shows it is also where
    // pictures go when the configured folder is missing.
    QString mapDir() const { return m_dir->dbPath() + "/map"; }
    // Lists the .jpg files sorted by name. QDir::Hidden is needed because an empty name gives the
    // file .jpg, which counts as hidden on Unix-like systems.
    QStringList pictures(const QString& folder = QString()) const
    {
        return QDir(folder.isEmpty() ? mapDir() : folder).entryList({"*.jpg"}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Finds a grid's panel by object name: DBGridEh1 gives DBGridEh1Panel.
    ResultGridPanel* panelOf(const QString& grid) const { return m_form->findChild<ResultGridPanel*>(grid + "Panel"); }
    // The single-point run owned by the panel's map buttons; tests spy on its finished signal to
    // know when a run is over.
    SinglePointImages* runOf(const QString& grid) const
    {
        return panelOf(grid)->findChild<MapImageButtons*>()->singlePoint();
    }
    void showTabOf(const QString& grid);
    void insert(const QStringList& statements, const QString& grid);
    // The static-image address a row stores and the program fetches, with the point as both center
    // and marker at zoom 11. mapAddress("116.3,40") gives the base plus
    // /staticimage?center=116.3,40&markers=116.3,40&width=500&height=500&zoom=11; width and height
    // set the size of the picture served.
    QString mapAddress(const QString& point, int width = 500, int height = 500) const
    {
        return m_sim->baseUrl()
               + QString("/staticimage?center=%1&markers=%1&width=%2&height=%3&zoom=11")
                     .arg(point)
                     .arg(width)
                     .arg(height);
    }
    // A panorama address of a fixed 500 by 300 for a point, ending in the ak value.
    QString panoramaAddress(const QString& point) const
    {
        return m_sim->baseUrl() + "/panorama?width=500&height=300&location=" + point
               + "&poiid=&panoid=&fov=180&ak=" + Key;
    }
    // Forward rows: id, address, name, lng, lat, map address, panorama address.
    QString forwardRow(int id, const QString& address, const QString& name, const QString& lng, const QString& lat,
                       const QString& map, const QString& panorama = QString()) const
    {
        // The multi-argument arg() fills %2 to %7 in one pass, so text inside a value that looks
        // like %n is left as it is.
        return QString("insert into t_geocoding (id, baiduaddress, baiduelseinfo, baiduLongitude, baiduLatitude, "
                       "baidumap, baidupanorama) values (%1, '%2', '%3', '%4', '%5', '%6', '%7')")
            .arg(id)
            .arg(address, name, lng, lat, map, panorama);
    }
    // Replaces setmap.ini in GBK with CRLF. Tests call it after init() has already started the
    // form, so the runs are expected to read it when they start.
    void writeSettings(const QString& lines) const
    {
        m_dir->writeBytes("setmap.ini", Gbk::encode("[set]\r\n" + lines + "\r\n"));
    }
    QListWidget* chooserList() const;

    // Made once in initTestCase and reset in cleanupTestCase; its faults and requests are cleared
    // per test in init().
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    // Lives for the whole case as the file: handler; its urls are cleared in init().
    UrlCatcher m_catcher;
};

void TestMapImageRun::initTestCase()
{
    // The case stops at once if runWithoutRoot() fails.
    QVERIFY(runWithoutRoot());
    MessageBox::setRecording(true);
    // From here on each folder a run opens at its end is recorded in m_catcher instead of being
    // shown.
    QDesktopServices::setUrlHandler("file", &m_catcher, "open");
    m_sim = std::make_unique<Simulator>();
    QVERIFY(m_sim->port() > 0);
}

void TestMapImageRun::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("file");
    m_sim.reset();
}

// Clears the simulator's requests and faults first so counts start at zero, then gives each test a
// fresh folder pointing at the simulator and a form through its start-up; the catcher is cleared
// last so no start-up URL is counted.
void TestMapImageRun::init()
{
    m_sim->clearRequests();
    m_sim->clearFaults();
    m_dir = std::make_unique<TempAppDir>();
    m_dir->setServiceHost(m_sim->host());
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    m_catcher.urls.clear();
}

void TestMapImageRun::cleanup()
{
    // The form goes first, then the map folder gets owner read, write and search back before the
    // temporary folder is removed, and leftover messages are dropped so the next test starts with
    // none.
    m_form.reset();
    QFile::setPermissions(mapDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
    MessageBox::takeRecorded();
}

void TestMapImageRun::showTabOf(const QString& grid)
{
    for (int i = 0; i < m_form->tabs()->count(); ++i)
        if (m_form->tabs()->widget(i)->isAncestorOf(panelOf(grid)))
            m_form->tabs()->setCurrentIndex(i);
}

// Runs each statement on the form's own store connection, failing with the statement's text, then
// reopens the grid's view so it shows the new rows and brings its tab to the front.
void TestMapImageRun::insert(const QStringList& statements, const QString& grid)
{
    QSqlQuery q(m_form->store()->database());
    for (const QString& s : statements)
        QVERIFY2(q.exec(s), qPrintable(s));
    panelOf(grid)->openView();
    showTabOf(grid);
}

QListWidget* TestMapImageRun::chooserList() const
{
    // The chooser's visible list of labels; its sListBox2 holds the matching points and stays
    // hidden.
    return childOf<QWidget>(m_form.get(), "TForm7")->findChild<QListWidget*>("sListBox1");
}

void TestMapImageRun::onePicturePerRowWithAnAddress_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("trigger"); // a button, or the menu item of that name
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("rows"); // %1: the simulator's base address
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("gauge"); // the values the gauge took
    QTest::addColumn<QString>("sized");    // a picture and the size it has
    QTest::addColumn<QSize>("size");

    // Forward rows show newest first: 5, 4, 3, 2, 1.
    const QString base = "%1/staticimage?center=%2&markers=%2&width=%3&height=%4&zoom=11";
    // Grid order 5 to 1. Row 5's address is a space, so its file is named by the point,
    // 114.4,22.7.jpg; row 4 gives 同名.jpg and row 3, the same name met later, 同名 (2).jpg at 320 by
    // 240; row 2 has no map address, so nothing is fetched or written; row 1 loses the : and / of
    // its address, giving 福田区12.jpg. Five selected rows move the gauge by 20 each to 100, then
    // back to 0.
    QTest::newRow("forward, by address: no address no step, the later row its own")
        << "DBGridEh1"
        << "sSpeedButton17"
        << ""
        << QStringList{"1|福田区:1/2|a|114.05|22.54|" + base.arg("%1", "114.05,22.54", "500", "500"),
                       "2|无图|b|114.1|22.6|", "3|同名|c|114.2|22.6|" + base.arg("%1", "114.2,22.6", "320", "240"),
                       "4|同名|d|114.3|22.6|" + base.arg("%1", "114.3,22.6", "300", "200"),
                       "5| |e|114.4|22.7|" + base.arg("%1", "114.4,22.7", "400", "300")}
        << QStringList{"114.4,22.7.jpg", "同名 (2).jpg", "同名.jpg", "福田区12.jpg"}
        << QList<int>{20, 40, 60, 80, 100, 0} << "同名 (2).jpg" << QSize(320, 240);
    // Grid order 2, 1: row 2 has an empty name and gives .jpg at 200 by 100, and row 1's name
    // loses its /, giving 客户1.jpg; two rows move the gauge by 50 each.
    QTest::newRow("forward, by name from the menu: an empty name gives .jpg")
        << "DBGridEh1"
        << "N9"
        << "names=name"
        << QStringList{"1|甲|客户/1|114.05|22.54|" + base.arg("%1", "114.05,22.54", "500", "500"),
                       "2|乙||114.1|22.6|" + base.arg("%1", "114.1,22.6", "200", "100")}
        << QStringList{".jpg", "客户1.jpg"} << QList<int>{50, 100, 0} << ".jpg" << QSize(200, 100);
    // Grid order 3, 2, 1: row 3 takes 客户.jpg, row 2 客户 (2).jpg and row 1 客户 (3).jpg at 100 by 100.
    // With three rows the gauge reads 33 and 66, 100 times the rows done over three rounded down,
    // and then 100.
    QTest::newRow("forward, three rows sharing a name: three pictures")
        << "DBGridEh1"
        << "sSpeedButton17"
        << "names=name"
        << QStringList{"1|甲|客户|114.05|22.54|" + base.arg("%1", "114.05,22.54", "100", "100"),
                       "2|乙|客户|114.1|22.6|" + base.arg("%1", "114.1,22.6", "200", "100"),
                       "3|丙|客户|114.2|22.6|" + base.arg("%1", "114.2,22.6", "300", "100")}
        << QStringList{"客户 (2).jpg", "客户 (3).jpg", "客户.jpg"} << QList<int>{33, 66, 100, 0} << "客户 (3).jpg"
        << QSize(100, 100);
    // The reverse grid keeps id order, and numbers count from 0: row 1 gives 0.jpg and, with
    // panorama=1 and a stored panorama address, 0_p.jpg at 600 by 300; row 2 has no panorama and
    // gives 1.jpg alone. The reverse table has no name column, so the third field stays empty.
    QTest::newRow("reverse, by number, with panoramas, from the menu")
        << "DBGridEh2"
        << "N30"
        << "names=number\r\npanorama=1"
        << QStringList{"1|甲||116.3|40|" + base.arg("%1", "116.3,40", "500", "500")
                           + "|%1/panorama?width=600&height="
                             "300&location=116.3,40&poiid=&panoid=&fov=180&ak="
                           + Key,
                       "2|乙||116.4|40|" + base.arg("%1", "116.4,40", "500", "500")}
        << QStringList{"0.jpg", "0_p.jpg", "1.jpg"} << QList<int>{50, 100, 0} << "0_p.jpg" << QSize(600, 300);
    // Place rows keep the point in one column, given as the fourth field with the fifth left
    // empty.
    QTest::newRow("places, by name") << "DBGridEh3"
                                     << "sSpeedButton48"
                                     << "names=name"
                                     << QStringList{"1|上地十街10号|百度大厦|116.30815,40.056878||"
                                                    + base.arg("%1", "116.30815,40.056878", "300", "300")}
                                     << QStringList{"百度大厦.jpg"} << QList<int>{100, 0} << "百度大厦.jpg"
                                     << QSize(300, 300);
}

// Stores the rows, selects all, starts the run from a button or a menu item and waits for
// finished; then checks the files, each gauge value, one folder opened, the panel freed, no
// message, the addresses fetched in grid order and one picture's size.
void TestMapImageRun::onePicturePerRowWithAnAddress()
{
    QFETCH(QString, grid);
    QFETCH(QString, trigger);
    QFETCH(QString, settings);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, gauge);
    QFETCH(QString, sized);
    QFETCH(QSize, size);
    writeSettings(settings);
    QStringList statements;
    QList<QStringList> fetched; // per row in store order: its map and panorama addresses
    for (const QString& row : rows) {
        // Puts the simulator's base address into each %1, then splits on | into id, address, name,
        // longitude, latitude, map and panorama; value() gives an empty string where a row has no
        // sixth or seventh field.
        const QStringList f = row.arg(m_sim->baseUrl()).split('|');
        const QString map = f.value(5);
        const QString panorama = f.value(6);
        if (grid == "DBGridEh1") {
            statements << forwardRow(f[0].toInt(), f[1], f[2], f[3], f[4], map, panorama);
        } else if (grid == "DBGridEh2") {
            statements << QString("insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude, "
                                  "baidumap, baidupanorama) values (%1, '%2', '%3', '%4', '%5', '%6')")
                              .arg(f[0], f[1], f[3], f[4], map, panorama);
        } else {
            statements << QString("insert into t_place (id, place_address, place_name, place_longitude_latitude, "
                                  "place_map, place_panorama) values (%1, '%2', '%3', '%4', '%5', '%6')")
                              .arg(f[0], f[1], f[2], f[3], map, panorama);
        }
        QStringList own;
        if (!map.isEmpty())
            own << map;
        // A panorama is expected only for a row that also has a map address, and only with
        // panorama=1.
        if (!map.isEmpty() && !panorama.isEmpty() && settings.contains("panorama=1"))
            own << panorama;
        fetched << own;
    }
    // Forward rows show newest first, so their expected fetch order is the reverse of the store
    // order.
    if (grid == "DBGridEh1")
        std::reverse(fetched.begin(), fetched.end()); // newest first
    QStringList addresses;
    for (const QStringList& own : fetched)
        addresses << own;
    insert(statements, grid);
    auto* view = m_form->findChild<ResultGrid*>(grid);
    view->selectAll();
    QList<int> gaugeSeen;
    // The gauge is found through the panel's description, so each grid's own gauge is the one
    // watched.
    auto* bar = m_form->findChild<QProgressBar*>(panelOf(grid)->description().gauge);
    connect(bar, &QProgressBar::valueChanged, this, [&](int v) { gaugeSeen << v; });

    QSignalSpy done(runOf(grid), &SinglePointImages::finished);
    // Trigger names starting with N are menu items, all others buttons; either is checked by its
    // caption before use.
    if (trigger.startsWith("N")) {
        QAction* item = childOf<QAction>(m_form.get(), trigger.toLatin1());
        QCOMPARE(item->text(), QStringLiteral("生成单点地图"));
        item->trigger();
    } else {
        auto* button = childOf<QAbstractButton>(m_form.get(), trigger.toLatin1());
        QCOMPARE(button->text(), QStringLiteral("单点地图"));
        button->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QCOMPARE(pictures(), expected);
    QCOMPARE(gaugeSeen, gauge);
    // At the end the picture folder is opened once, as a local URL with a trailing slash.
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(mapDir() + "/")});
    QVERIFY(!panelOf(grid)->progress()->isBusy());
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    // The stored addresses were fetched as stored, one at a time, in grid order.
    QStringList sent;
    // The simulator reports paths without the base, so the base is added to compare them with the
    // stored full addresses.
    for (const QString& target : m_sim->targets())
        sent << m_sim->baseUrl() + target;
    QCOMPARE(sent, addresses);
    QImage image;
    // The picture must decode to the width and height named in its stored address.
    QVERIFY(image.loadFromData(m_dir->readBytes("map/" + sized)));
    QCOMPARE(image.size(), size);
}

// Three phases: no selection, then the panel held by another job, then two clicks in a row; only
// the last phase fetches, and then once per row.
void TestMapImageRun::nothingSelectedOrBusyWritesNothing()
{
    insert({forwardRow(1, "甲", "", "116.3", "40", mapAddress("116.3,40")),
            forwardRow(2, "乙", "", "116.4", "40", mapAddress("116.4,40"))},
           "DBGridEh1");
    auto* button = childOf<QAbstractButton>(m_form.get(), "sSpeedButton17");
    // Nothing selected yet: no request, no file, no folder opened and the panel left free.
    button->click();
    QTest::qWait(100);
    QVERIFY(pictures().isEmpty());
    QVERIFY(m_sim->targets().isEmpty());
    QVERIFY(m_catcher.urls.isEmpty());
    QVERIFY(!panelOf("DBGridEh1")->progress()->isBusy());

    // Another long job of the tab holds the panel: the run does not start.
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    ProgressPanel* progress = panelOf("DBGridEh1")->progress();
    // A job begun with one step and shown on the panel holds it, as another long task of the tab
    // would.
    Job other;
    QVERIFY(other.begin(1));
    QVERIFY(progress->show(&other));
    button->click();
    QTest::qWait(100);
    QVERIFY(m_sim->targets().isEmpty());
    // Finishing it frees the panel; the selection made above stays in place for the next phase.
    other.finish();

    // A second click while the run is under way is refused: each row is fetched once.
    QSignalSpy done(runOf("DBGridEh1"), &SinglePointImages::finished);
    button->click();
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    // Extra wait, so that a second finished would be seen had the second click started a run.
    QTest::qWait(100);
    QCOMPARE(done.size(), 1);
    // Default naming by address: 乙.jpg and 甲.jpg, one request each.
    QCOMPARE(pictures(), (QStringList{"乙.jpg", "甲.jpg"}));
    QCOMPARE(m_sim->targets().size(), 2);
}

void TestMapImageRun::panoramaPlaceholder_data()
{
    // Bodies at the edge: 1000 bytes counts as no panorama and the placeholder is written, while
    // 1001 bytes is kept as the service sent it.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("1000 bytes: no panorama") << 1000 << true;
    QTest::newRow("1001 bytes: written") << 1001 << false;
}

void TestMapImageRun::panoramaPlaceholder()
{
    QFETCH(int, size);
    QFETCH(bool, placeholder);
    writeSettings("panorama=1");
    insert({forwardRow(1, "甲", "", "116.3", "40", mapAddress("116.3,40"), panoramaAddress("116.3,40"))}, "DBGridEh1");
    mapsim::Fault fault;
    // The simulator answers the panorama request with a body of exactly the given size.
    fault.kind = mapsim::FaultKind::SizedBody;
    fault.bodySize = size;
    fault.pathPrefix = "/panorama";
    m_sim->pushFault(fault);
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    QSignalSpy done(runOf("DBGridEh1"), &SinglePointImages::finished);
    childOf<QAbstractButton>(m_form.get(), "sSpeedButton17")->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    const QByteArray written = m_dir->readBytes("map/甲_p.jpg");
    if (placeholder) {
        QCOMPARE(written, MapImages::placeholderPicture());
    } else {
        QCOMPARE(written.size(), size);
        QVERIFY(written.startsWith("\xFF\xD8")); // the service's JPEG, cut short
    }
    // The map picture is saved under .jpg even though its bytes start with the PNG signature: the
    // file name does not follow the format.
    QVERIFY(m_dir->readBytes("map/甲.jpg").startsWith("\x89PNG"));
}

void TestMapImageRun::mapFolder_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("a folder that exists") << true;
    QTest::newRow("missing: db/map") << false;
}

// mappaths names the picture folder: an existing folder is used, while a missing one sends the
// pictures to the store's map folder and is not created; the folder opened at the end is the one
// used.
void TestMapImageRun::mapFolder()
{
    QFETCH(bool, exists);
    QTemporaryDir elsewhere;
    const QString folder = exists ? elsewhere.path() : elsewhere.path() + "/missing";
    writeSettings("mappaths=" + folder);
    insert({forwardRow(1, "甲", "", "116.3", "40", mapAddress("116.3,40"))}, "DBGridEh1");
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    QSignalSpy done(runOf("DBGridEh1"), &SinglePointImages::finished);
    childOf<QAbstractButton>(m_form.get(), "sSpeedButton17")->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    const QString used = exists ? folder : mapDir();
    QCOMPARE(pictures(used), QStringList{"甲.jpg"});
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(used + "/")});
    QVERIFY(!QDir(elsewhere.path() + "/missing").exists());
}

void TestMapImageRun::cancelIsSeenBetweenRows()
{
    // Forty small 64 by 64 pictures keep the run going long enough for a cancel to arrive between
    // rows.
    const int rows = 40;
    QStringList statements;
    for (int i = 1; i <= rows; ++i) {
        const QString point = QString("116.%1,40").arg(i);
        statements << forwardRow(i, QString("row %1").arg(i), "", "116", "40", mapAddress(point, 64, 64));
    }
    insert(statements, "DBGridEh1");
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    auto* gauge = childOf<QProgressBar>(m_form.get(), "sGauge1");
    auto* cancel = childOf<QAbstractButton>(m_form.get(), "sSpeedButton5");
    bool posted = false;
    // With 40 rows the gauge first reads 20 at the eighth, 100 times 8 over 40; the cancel is
    // posted once from there.
    connect(gauge, &QProgressBar::valueChanged, this, [&](int v) {
        if (v >= 20 && !posted) {
            posted = true;
            postClick(cancel); // arrives as a person's click, while the next picture is on its way
        }
    });
    QSignalSpy done(runOf("DBGridEh1"), &SinglePointImages::finished);
    childOf<QAbstractButton>(m_form.get(), "sSpeedButton17")->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QVERIFY(posted);
    const int written = pictures().size();
    // The picture under way when the click came was still written; no later one was asked for.
    QCOMPARE(m_sim->targets().size(), written);
    // More than 8 pictures but fewer than all 40: the cancel took effect after the gauge's 20 and
    // before the last row.
    QVERIFY2(written > rows / 5 && written < rows, qPrintable(QString::number(written)));
    // After the cancel the progress panel and its label are hidden again.
    QVERIFY(childOf<QWidget>(m_form.get(), "sPanel11")->isHidden());
    QVERIFY(childOf<QLabel>(m_form.get(), "sLabel9")->isHidden());
    QCOMPARE(m_catcher.urls.size(), 1); // a cancel is no error
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

// Every static-image request gets HTTP 500: both rows are tried, nothing is written, one message
// at the end counts the failures and names the first, and once the fault is cleared the same
// button works again.
void TestMapImageRun::failedServiceLeavesTheTabUsable()
{
    insert({forwardRow(1, "甲", "", "116.3", "40", mapAddress("116.3,40")),
            forwardRow(2, "乙", "", "116.4", "40", mapAddress("116.4,40"))},
           "DBGridEh1");
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::Http500;
    // Count -1 makes the fault hit every matching request here: both requests fail.
    fault.count = -1;
    fault.pathPrefix = "/staticimage";
    m_sim->pushFault(fault);
    auto* button = childOf<QAbstractButton>(m_form.get(), "sSpeedButton17");
    QSignalSpy done(runOf("DBGridEh1"), &SinglePointImages::finished);
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QVERIFY(pictures().isEmpty());
    QCOMPARE(m_sim->targets().size(), 2); // the run went on past the first failure
    const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, m_form->windowTitle());
    QCOMPARE(shown.at(0).text,
             "类型：NetworkError\n信息：2 张图片未能获取，第一张：" + m_sim->baseUrl() + "/staticimage：HTTP 500");
    QVERIFY(childOf<QWidget>(m_form.get(), "sPanel11")->isHidden());
    QVERIFY(childOf<QLabel>(m_form.get(), "sLabel9")->isHidden());

    m_sim->clearFaults();
    button->click();
    // The spy keeps counting from the first run, so 2 means the second run has finished.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 10000);
    QCOMPARE(pictures(), (QStringList{"乙.jpg", "甲.jpg"}));
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

// A folder named like 乙's picture makes that one file unwritable: the run goes on to 甲 and ends
// with one message naming the file that could not be written, and the folder is still opened.
void TestMapImageRun::unwritableFileIsSaidAtTheEnd()
{
    insert({forwardRow(1, "甲", "", "116.3", "40", mapAddress("116.3,40")),
            forwardRow(2, "乙", "", "116.4", "40", mapAddress("116.4,40"))},
           "DBGridEh1");
    // Where 乙's picture would go there is a folder: that one file cannot be written.
    QVERIFY(QDir(mapDir()).mkdir("乙.jpg"));
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    auto* button = childOf<QAbstractButton>(m_form.get(), "sSpeedButton17");
    QSignalSpy done(runOf("DBGridEh1"), &SinglePointImages::finished);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    // The run went on to the next row, and said the file once at the end.
    QCOMPARE(m_sim->targets().size(), 2);
    // Only the picture whose path was free was written.
    QCOMPARE(pictures(), (QStringList{"甲.jpg"}));
    const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("类型：EFCreateError\n信息：1 个文件未能写入，第一个：")
                                         + mapDir() + "/乙.jpg："),
             qPrintable(shown.at(0).text));
    QVERIFY(childOf<QWidget>(m_form.get(), "sPanel11")->isHidden());
    QVERIFY(childOf<QLabel>(m_form.get(), "sLabel9")->isHidden());
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(mapDir() + "/")});
}

// The first picture asked for, 乙's since the grid shows newest first, is refused with an HTTP 200
// JSON answer and written as nothing; 甲's picture still comes, and the refusal is said at the end
// with the service's status and message.
void TestMapImageRun::refusalIsNoPicture()
{
    insert({forwardRow(1, "甲", "", "116.3", "40", mapAddress("116.3,40")),
            forwardRow(2, "乙", "", "116.4", "40", mapAddress("116.4,40"))},
           "DBGridEh1");
    // The service refuses the first picture with its JSON answer, HTTP 200.
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::ErrorStatus;
    fault.pathPrefix = "/staticimage";
    m_sim->pushFault(fault);
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    QSignalSpy done(runOf("DBGridEh1"), &SinglePointImages::finished);
    QTest::mouseClick(childOf<QAbstractButton>(m_form.get(), "sSpeedButton17"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QCOMPARE(pictures(), (QStringList{"甲.jpg"}));
    const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, "类型：NetworkError\n信息：1 张图片未能获取，第一张：" + m_sim->baseUrl()
                                   + "/staticimage：地图服务拒绝了请求（状态 302）：天配额超限，限制访问");
}

void TestMapImageRun::generatorFailureIsSaid_data()
{
    // The fault kind is kept as an int and cast back, a type QTest columns accept without
    // registration.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("HTTP 500") << int(mapsim::FaultKind::Http500) << "HTTP 500";
    QTest::newRow("the service's refusal: no picture")
        << int(mapsim::FaultKind::ErrorStatus)
        << QStringLiteral("地图服务拒绝了请求（状态 302）：天配额超限，限制访问");
}

// The hidden multi-point generator, clicked directly with the centre in Edit1 and the label in
// Edit3: a failing request gives one message with the address and reason, no file, no folder
// opened and the panel still free; the next click succeeds and names the picture from Edit3.
void TestMapImageRun::generatorFailureIsSaid()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    // Rows without map addresses, so only the generator's own request reaches the simulator.
    insert({forwardRow(1, "甲", "", "116.3", "40", ""), forwardRow(2, "乙", "", "116.4", "40", "")}, "DBGridEh1");
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind(kind);
    m_sim->pushFault(fault);
    childOf<QLineEdit>(m_form.get(), "Edit1")->setText("116.35,40");
    childOf<QLineEdit>(m_form.get(), "Edit3")->setText("中心");
    auto* generator = childOf<QAbstractButton>(m_form.get(), "sSpeedButton38");
    QCOMPARE(generator->text(), QStringLiteral("生成多点地图"));
    QVERIFY(generator->isHidden());
    generator->click();
    QTRY_COMPARE(MessageBox::recorded().size(), 1);
    // A single picture, so the message has no count, just the address and the reason.
    QCOMPARE(MessageBox::takeRecorded().at(0).text,
             "类型：NetworkError\n信息：" + m_sim->baseUrl() + "/staticimage：" + reason);
    QVERIFY(pictures().isEmpty());
    QVERIFY(m_catcher.urls.isEmpty());
    // No progress panel for the generator: the tab's single-point run is free all along.
    QVERIFY(!panelOf("DBGridEh1")->progress()->isBusy());
    // The fault answered only the first request, so this click gets a picture.
    generator->click();
    QTRY_COMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(pictures(), QStringList{"中心.jpg"});
}

void TestMapImageRun::multiPointNeedsTwoRows_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("forward button") << "DBGridEh1"
                                    << "sSpeedButton39";
    QTest::newRow("reverse menu item") << "DBGridEh2"
                                       << "N31";
    QTest::newRow("places menu item") << "DBGridEh3"
                                      << "N87";
}

// With one of two rows selected, each trigger says at least two rows are needed, titled with the
// window caption, and the chooser stays hidden.
void TestMapImageRun::multiPointNeedsTwoRows()
{
    QFETCH(QString, grid);
    QFETCH(QString, trigger);
    const QString table = panelOf(grid)->description().table;
    // Rows hold only ids; what is checked is how many rows are selected.
    insert({"insert into " + table + " (id) values (1)", "insert into " + table + " (id) values (2)"}, grid);
    auto* view = m_form->findChild<ResultGrid*>(grid);
    view->selectRow(0);
    if (trigger.startsWith("N")) {
        QAction* item = childOf<QAction>(m_form.get(), trigger.toLatin1());
        QCOMPARE(item->text(), QStringLiteral("生成多点地图"));
        item->trigger();
    } else {
        childOf<QAbstractButton>(m_form.get(), trigger.toLatin1())->click();
    }
    const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("请至少选择两行记录"));
    QCOMPARE(shown.at(0).title, m_form->windowTitle());
    QVERIFY(!childOf<QWidget>(m_form.get(), "TForm7")->isVisible());
}

void TestMapImageRun::chooserHandsTheCentreToTheGenerator_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("entry");      // the entry clicked (grid order)
    QTest::addColumn<QString>("centre"); // Edit1 afterwards
    QTest::addColumn<QString>("label");  // Edit3 afterwards
    QTest::addColumn<QString>("settings");
    // Entry 1 in grid order is row 4, point 114.4,22.4, whose address becomes the label and, with
    // labels=1, the file name without its |.
    QTest::addColumn<QString>("file");
    // Forward rows 5..1 in grid order; row 3 has no longitude.
    QTest::newRow("click and 确定, by the centre's label") << "click" << 1 << "114.4,22.4"
                                                           << "福田区&会展|4"
                                                           << "labels=1"
                                                           << "福田区&会展4.jpg";
    // A double click on entry 0, row 5 at 114.5,22.5; paths=1 adds a path through the points to
    // the request.
    QTest::newRow("double click, by number") << "double" << 0 << "114.5,22.5"
                                             << "戊"
                                             << "names=number\r\npaths=1"
                                             << "5.jpg";
    // Entry 3 is row 2 at 114.2,22.2, taken through the centre box; with names=name the file takes
    // the name of the last row in grid order, row 1's 名1.
    QTest::newRow("the centre box, by the last row's name") << "box" << 3 << "114.2,22.2"
                                                            << "乙"
                                                            << "names=name"
                                                            << "名1.jpg";
}

void TestMapImageRun::chooserHandsTheCentreToTheGenerator()
{
    QFETCH(QString, how);
    QFETCH(int, entry);
    QFETCH(QString, centre);
    QFETCH(QString, label);
    QFETCH(QString, settings);
    QFETCH(QString, file);
    writeSettings(settings);
    const QStringList names = {"名1", "名2", "名3", "名4", "名5"};
    const QStringList addresses = {"甲", "乙", "丙", "福田区&会展|4", "戊"};
    QStringList rows;
    for (int i = 1; i <= 5; ++i) {
        // Row 3 gets no longitude: it is still listed, with the point ,22.3, but left out of the
        // request's markers.
        const QString lng = i == 3 ? QString() : QString("114.%1").arg(i);
        rows << forwardRow(i, addresses[i - 1], names[i - 1], lng, QString("22.%1").arg(i), "");
    }
    insert(rows, "DBGridEh1");
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    childOf<QAbstractButton>(m_form.get(), "sSpeedButton39")->click();

    auto* chooser = childOf<QWidget>(m_form.get(), "TForm7");
    QTRY_VERIFY(chooser->isVisible());
    QCOMPARE(chooser->windowTitle(), QStringLiteral("选择中心点"));
    QListWidget* list = chooserList();
    auto* points = chooser->findChild<QListWidget*>("sListBox2");
    QStringList shown;
    QStringList kept;
    for (int i = 0; i < list->count(); ++i) {
        shown << list->item(i)->text();
        kept << points->item(i)->text();
    }
    // Addresses in grid order, with each point kept in the hidden second list at the same index.
    QCOMPARE(shown, (QStringList{"戊", "福田区&会展|4", "丙", "乙", "甲"}));
    QCOMPARE(kept, (QStringList{"114.5,22.5", "114.4,22.4", ",22.3", "114.2,22.2", "114.1,22.1"}));
    QVERIFY(points->isHidden());
    QCOMPARE(childOf<QLineEdit>(m_form.get(), "Edit2")->text(), QString("0"));

    // A click shows the entry in the detail boxes.
    QWidget* viewport = list->viewport();
    // A click at the entry's centre fills the detail boxes with its longitude, latitude and label,
    // the longitude box read-only.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(entry)).center());
    const QStringList parts = kept.at(entry).split(',');
    QCOMPARE(chooser->findChild<QLineEdit*>("sEdit1")->text(), parts.at(0));
    QCOMPARE(chooser->findChild<QLineEdit*>("sEdit2")->text(), parts.at(1));
    QCOMPARE(chooser->findChild<QLineEdit*>("sEdit3")->text(), shown.at(entry));
    QVERIFY(chooser->findChild<QLineEdit*>("sEdit1")->isReadOnly());

    auto* ok = chooser->findChild<QAbstractButton*>("sSpeedButton1");
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    if (how == "double") {
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(entry)).center());
    } else if (how == "box") {
        chooser->findChild<QCheckBox*>("sCheckBox1")->setChecked(true);
        list->setCurrentRow(0); // the selected entry no longer counts, the boxes do
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(entry)).center());
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // Any of the three ways closes the chooser and writes the centre and the label into Edit1 and
    // Edit3, after which one picture is written and its folder opened.
    QTRY_VERIFY(!chooser->isVisible());
    QCOMPARE(childOf<QLineEdit>(m_form.get(), "Edit1")->text(), centre);
    QCOMPARE(childOf<QLineEdit>(m_form.get(), "Edit3")->text(), label);
    QTRY_COMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(pictures(), QStringList{file});
    QVERIFY(m_dir->readBytes("map/" + file).startsWith("\x89PNG"));

    // One request: the rows with a point, numbered by their place in the selection.
    const std::vector<mapsim::Request> sent = m_sim->requests("/staticimage");
    QCOMPARE(sent.size(), size_t(1));
    // Markers for the four rows with a point; each style's number is the row's place in the
    // selection, so row 3's place is skipped and the numbers read 1, 2, 4, 5.
    QString expected = "/staticimage?center=" + centre
                       + "&width=500&height=500&zoom=11"
                         "&markers=114.5,22.5|114.4,22.4|114.2,22.2|114.1,22.1"
                         "&markerStyles=L,1,0xff0000|L,2,0xff0000|L,4,0xff0000|L,5,0xff0000";
    if (settings.contains("paths=1"))
        expected += "&paths=114.5,22.5;114.4,22.4;114.2,22.2;114.1,22.1&pathStyles=ff4400,3,0.5";
    const QString target = QString::fromStdString(sent.front().target);
    if (!settings.contains("labels=1")) {
        // Without labels the whole decoded target must match, and no label parameter may be
        // present.
        QCOMPARE(QUrl::fromPercentEncoding(target.toUtf8()), expected);
        QVERIFY(!target.contains("&labels=") && !target.contains("&labelStyles="));
        return;
    }
    // The labels carry the rows' addresses, "&" and Chinese included, intact.
    QCOMPARE(QUrl::fromPercentEncoding(target.left(target.indexOf("&labels=")).toUtf8()), expected);
    const auto styles = sent.front().params.find("labelStyles");
    QVERIFY(styles != sent.front().params.end());
    const QString decoded = QString::fromStdString(styles->second);
    const QString style = ",1,14,0x000000,0x5aff00,1";
    QCOMPARE(decoded, "戊" + style + "|福田区&会展|4" + style + "|乙" + style + "|甲" + style);
    // The labels parameter holds the points and the label styles hold the addresses, each followed
    // by the same style.
    QCOMPARE(QString::fromStdString(sent.front().params.find("labels")->second),
             QString("114.5,22.5|114.4,22.4|114.2,22.2|114.1,22.1"));
}

// 乙 has no point: 确定 with nothing chosen and the box clear, a double click on that entry and the
// close box each leave Edit1 as it was and send no request.
void TestMapImageRun::chooserWithoutAChoiceStaysOpen()
{
    insert({forwardRow(1, "甲", "", "114.1", "22.1", ""), forwardRow(2, "乙", "", "", "", "")}, "DBGridEh1");
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    childOf<QAbstractButton>(m_form.get(), "sSpeedButton39")->click();
    auto* chooser = childOf<QWidget>(m_form.get(), "TForm7");
    QTRY_VERIFY(chooser->isVisible());
    auto* edit1 = childOf<QLineEdit>(m_form.get(), "Edit1");
    // A marker value, to show that nothing is written back.
    edit1->setText("before");

    // "确定" with nothing chosen and the box clear: nothing.
    QTest::mouseClick(chooser->findChild<QAbstractButton*>("sSpeedButton1"), Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(chooser->isVisible());
    // A double click on an entry without a point: nothing.
    QListWidget* list = chooserList();
    QCOMPARE(list->item(0)->text(), QStringLiteral("乙"));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::qWait(50);
    QVERIFY(chooser->isVisible());
    QCOMPARE(edit1->text(), QString("before"));
    QVERIFY(m_sim->targets().isEmpty());
    // The close box hands nothing back.
    chooser->close();
    QVERIFY(!chooser->isVisible());
    QTest::qWait(50);
    QVERIFY(m_sim->targets().isEmpty());
    QVERIFY(m_catcher.urls.isEmpty());
}

// The place tab's circle: not ticked, the chooser's boxes keep what they held; ticked, they take
// the tab's centre, trimmed, with the tab's first box as latitude and its second as longitude, and
// 确定 in box mode hands it to the hidden place generator.
void TestMapImageRun::placeCircleCentrePresetsTheChooser()
{
    // The place tab's circle controls, made here when the tab has none yet.
    QWidget* tab = m_form->placeTab();
    auto* circle = tab->findChild<QCheckBox*>("sCheckBox7");
    // Made only when the tab has none, under the names the chooser reads.
    if (!circle) {
        circle = new QCheckBox(QStringLiteral("圆形区域"), tab);
        circle->setObjectName("sCheckBox7");
        for (const char* name : {"sEdit1", "sEdit2"}) {
            auto* edit = new QLineEdit(tab);
            edit->setObjectName(name);
        }
        auto* label = new QLabel(tab);
        label->setObjectName("sLabel31");
    }
    // Spaces around the numbers are dropped in the preset, while the label keeps its inner space.
    tab->findChild<QLineEdit*>("sEdit1")->setText(" 40.05 ");
    tab->findChild<QLineEdit*>("sEdit2")->setText(" 116.3 ");
    tab->findChild<QLabel*>("sLabel31")->setText("上地 十街");
    insert({"insert into t_place (id, place_name, place_address, place_longitude_latitude) values (1, '甲', 'a', "
            "'116.31,40.06')",
            "insert into t_place (id, place_name, place_address, place_longitude_latitude) values (2, '乙', 'b', "
            "'116.32,40.07')"},
           "DBGridEh3");
    m_form->findChild<ResultGrid*>("DBGridEh3")->selectAll();
    auto* chooser = childOf<QWidget>(m_form.get(), "TForm7");
    auto* lng = chooser->findChild<QLineEdit*>("sEdit1");
    auto* button = childOf<QAbstractButton>(m_form.get(), "sSpeedButton49");
    QCOMPARE(button->text(), QStringLiteral("多点地图"));
    QCOMPARE(button->toolTip(), QStringLiteral("生成多点地图"));

    // Not ticked: the boxes keep what they held.
    circle->setChecked(false);
    lng->setText("kept");
    button->click();
    QTRY_VERIFY(chooser->isVisible());
    QCOMPARE(lng->text(), QString("kept"));
    QCOMPARE(childOf<QLineEdit>(m_form.get(), "Edit2")->text(), QString("2"));
    chooser->close();

    circle->setChecked(true);
    button->click();
    QTRY_VERIFY(chooser->isVisible());
    // The list taking the focus makes its first entry current, unselected: the boxes keep the preset.
    QApplication::setActiveWindow(chooser);
    chooserList()->setFocus();
    QTRY_VERIFY(chooserList()->currentItem());
    QCOMPARE(lng->text(), QString("116.3"));
    QCOMPARE(chooser->findChild<QLineEdit*>("sEdit2")->text(), QString("40.05"));
    QCOMPARE(chooser->findChild<QLineEdit*>("sEdit3")->text(), QString("上地 十街"));
    // The preset centre goes to the place generator "多点地图生成".
    chooser->findChild<QCheckBox*>("sCheckBox1")->setChecked(true);
    QTest::mouseClick(chooser->findChild<QAbstractButton*>("sSpeedButton1"), Qt::LeftButton);
    QTRY_COMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(childOf<QAbstractButton>(m_form.get(), "sSpeedButton53")->text(), QStringLiteral("多点地图生成"));
    QVERIFY(childOf<QAbstractButton>(m_form.get(), "sSpeedButton53")->isHidden());
    // The picture is named from the label, space included.
    QCOMPARE(pictures(), QStringList{"上地 十街.jpg"});
    QCOMPARE(m_sim->targets("/staticimage").size(), 1);
    // The centre goes longitude first, 116.3,40.05, and the two places become the markers.
    QVERIFY(QUrl::fromPercentEncoding(m_sim->targets().first().toUtf8())
                .startsWith("/staticimage?center=116.3,40.05&width=500&height=500&zoom=11"
                            "&markers=116.31,40.06|116.32,40.07&markerStyles=L,1,0xff0000|L,2,0xff0000"));
}

// QTEST_MAIN makes the application object and runs each private slot with its data rows; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMapImageRun)
#include "test_mapimagerun.moc"
