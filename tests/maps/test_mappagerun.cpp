// "动态地图" on the three result tabs, in the real window: one page per selected
// row with a point, named as the settings say, the map folder opened when the
// run ends, the menu items, a cancel click seen between rows, every row its own
// page (names met again numbered, pages named by the time never overwritten),
// and a page that cannot be written said at the end while the run goes on.
// "总览地图" beside it: one page with the points of all chosen rows, opened
// when written, never replacing an earlier one.

#include "TempAppDir.h"
#include "Unprivileged.h"
#include "UrlCatcher.h"
#include "UserInput.h"
#include "core/Gbk.h"
#include "core/Job.h"
#include "mainwindow/TForm1.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

class TestMapPageRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void onePagePerRowWithAPoint_data();
    void onePagePerRowWithAPoint();
    void nothingSelectedOrBusyWritesNothing();
    void cancelIsSeenBetweenRows();
    void rowsStoredMeanwhileChangeNothing();
    void unwritablePageIsSaidAtTheEnd();
    void everyRowItsOwnPage_data();
    void everyRowItsOwnPage();
    void overviewOfTheChosenRows_data();
    void overviewOfTheChosenRows();
    void cancelledOverviewWritesNoPage();

private:
    QStringList pages(const QString& folder = QString()) const
    {
        return QDir(folder.isEmpty() ? m_dir->dbPath() + "/map" : folder)
            .entryList({"*.html"}, QDir::Files, QDir::Name);
    }
    QUrl mapFolderUrl() const { return QUrl::fromLocalFile(m_dir->dbPath() + "/map/"); }
    ResultGridPanel* panelOf(const QString& grid) const { return m_form->findChild<ResultGridPanel*>(grid + "Panel"); }
    void insert(const QStringList& statements, const QString& grid);
    // Forward rows "row 1" … "row n" with ids 1 … n, in one statement.
    void insertNumberedRows(int rows);
    void showTabOf(const QString& grid)
    {
        for (int i = 0; i < m_form->tabs()->count(); ++i)
            if (m_form->tabs()->widget(i)->isAncestorOf(panelOf(grid)))
                m_form->tabs()->setCurrentIndex(i);
    }

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    UrlCatcher m_catcher;
};

void TestMapPageRun::initTestCase()
{
    QVERIFY(runWithoutRoot());
    MessageBox::setRecording(true);
    QDesktopServices::setUrlHandler("file", &m_catcher, "open");
}

void TestMapPageRun::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("file");
}

void TestMapPageRun::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    m_catcher.urls.clear();
}

void TestMapPageRun::cleanup()
{
    m_form.reset();
    QFile::setPermissions(m_dir->dbPath() + "/map", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
    MessageBox::takeRecorded();
}

void TestMapPageRun::insert(const QStringList& statements, const QString& grid)
{
    QSqlQuery q(m_form->store()->database());
    for (const QString& s : statements)
        QVERIFY2(q.exec(s), qPrintable(s));
    panelOf(grid)->openView();
}

void TestMapPageRun::onePagePerRowWithAPoint_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu"); // run through this menu's item; empty: the button
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("expected"); // page files
    QTest::addColumn<QString>("page");         // one of them
    QTest::addColumn<QString>("title");        // its title

    // Forward rows show newest (highest id) first.
    const QStringList forward = {
        "insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values "
        "(1, '北京市海淀区:1号', '116.3', '40.05')",
        "insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (2, ' ', '116.4', '39.9')",
        "insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (3, '无点', ' ', '')"};
    QTest::newRow("forward, by address") << "DBGridEh1"
                                         << "sSpeedButton55"
                                         << ""
                                         << "" << forward << QStringList{"116.4,39.9.html", "北京市海淀区1号.html"}
                                         << "北京市海淀区1号.html"
                                         << "北京市海淀区:1号";
    const QStringList reverse = {
        "insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (1, '甲', '116.3', '40')",
        "insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (2, '乙', '', '')",
        "insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (3, '丙', '116.5', '40')",
        "insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (4, '丁', '116.6', '40')"};
    QTest::newRow("reverse, by number, from the menu")
        << "DBGridEh2"
        << "sSpeedButton56"
        << "PopupMenu3"
        << "names=number" << reverse << QStringList{"0.html", "2.html", "3.html"} << "2.html"
        << "丙";
    const QStringList place = {"insert into t_place (id, place_name, place_address, place_longitude_latitude) "
                               "values (1, '百度大厦', '上地十街10号', '116.30815,40.056878')"};
    QTest::newRow("places, by name, from the menu")
        << "DBGridEh3"
        << "sSpeedButton57"
        << "PopupMenu5"
        << "names=name" << place << QStringList{"百度大厦.html"} << "百度大厦.html"
        << "百度大厦";
}

void TestMapPageRun::onePagePerRowWithAPoint()
{
    QFETCH(QString, grid);
    QFETCH(QString, button);
    QFETCH(QString, menu);
    QFETCH(QString, settings);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    QFETCH(QString, page);
    QFETCH(QString, title);
    m_dir->writeBytes("setmap.ini", Gbk::encode("[set]\r\n" + settings + "\r\n"));
    insert(rows, grid);
    for (int i = 0; i < m_form->tabs()->count(); ++i)
        if (m_form->tabs()->widget(i)->isAncestorOf(panelOf(grid)))
            m_form->tabs()->setCurrentIndex(i);
    auto* view = m_form->findChild<ResultGrid*>(grid);
    view->selectAll();
    if (menu.isEmpty()) {
        m_form->findChild<QAbstractButton*>(button)->click();
    } else {
        QAction* item = nullptr;
        for (QAction* a : m_form->findChild<QMenu*>(menu)->actions())
            if (a->text() == QStringLiteral("生成动态地图"))
                item = a;
        QVERIFY(item);
        item->trigger();
    }
    // The pages are written by a job the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(!panelOf(grid)->progress()->isBusy(), 10000);
    QCOMPARE(pages(), expected);
    QCOMPARE(m_catcher.urls, QList<QUrl>{mapFolderUrl()});
    QVERIFY(panelOf(grid)->progress() && !panelOf(grid)->progress()->isBusy());
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    // The page carries its row's title.
    const QString text = Gbk::decode(m_dir->readBytes("map/" + page));
    QVERIFY(text.contains("var markerArr = [{title:\"" + title + "\""));
    QVERIFY(text.contains("map.centerAndZoom(point,12);"));
}

void TestMapPageRun::nothingSelectedOrBusyWritesNothing()
{
    insert({"insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (1, 'a', '1', '2')"},
           "DBGridEh1");
    auto* button = m_form->findChild<QAbstractButton*>("sSpeedButton55");
    button->click();
    QVERIFY(pages().isEmpty());
    QVERIFY(m_catcher.urls.isEmpty());

    // Another long job of the tab holds the panel: the run does not start.
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    ProgressPanel* progress = panelOf("DBGridEh1")->progress();
    Job other;
    QVERIFY(other.begin(1));
    QVERIFY(progress->show(&other));
    button->click();
    QTest::qWait(50);
    QVERIFY(pages().isEmpty());
    other.finish();
    QVERIFY(!progress->isBusy());
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(!progress->isBusy(), 10000);
    QCOMPARE(pages(), QStringList{"a.html"});
}

void TestMapPageRun::insertNumberedRows(int rows)
{
    insert({QString("insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) with recursive "
                    "n(i) as (select 1 union all select i + 1 from n where i < %1) "
                    "select i, 'row ' || i, '116.' || i, '40.' || i from n")
                .arg(rows)},
           "DBGridEh1");
}

void TestMapPageRun::cancelIsSeenBetweenRows()
{
    // Enough rows that the run outlasts the 15 ms between two looks at the input queue.
    const int rows = 3000;
    insertNumberedRows(rows);
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    auto* gauge = m_form->findChild<QProgressBar*>("sGauge1");
    auto* cancel = m_form->findChild<QAbstractButton*>("sSpeedButton5");
    auto* busy = m_form->findChild<QLabel*>("sLabel9");
    QCOMPARE(busy->text(), QStringLiteral("正在生成地图，请稍后...."));
    bool posted = false;
    bool busyShown = false;
    connect(gauge, &QProgressBar::valueChanged, this, [&](int v) {
        busyShown = busyShown || !busy->isHidden();
        if (v >= 10 && !posted) {
            posted = true;
            postClick(cancel);
        }
    });
    int gaugeAtClick = -1;
    int writtenAtClick = -1;
    connect(cancel, &QAbstractButton::clicked, this, [&] {
        if (gaugeAtClick < 0) {
            gaugeAtClick = gauge->value();
            writtenAtClick = int(pages().size());
        }
    });
    m_form->findChild<QAbstractButton*>("sSpeedButton55")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!panelOf("DBGridEh1")->progress()->isBusy(), 20000);
    const int written = pages().size();
    QVERIFY2(gaugeAtClick >= 10 && gaugeAtClick < 100, qPrintable(QString::number(gaugeAtClick)));
    // The click came between two chunks: the gauge showed the pages written, and no page followed it.
    QCOMPARE(written, writtenAtClick);
    QCOMPARE(100 * written / rows, gaugeAtClick);
    QVERIFY(written < rows);
    QVERIFY(busyShown);
    QVERIFY(busy->isHidden());
    QVERIFY(m_form->findChild<QWidget*>("sPanel11")->isHidden());
    // A cancel is no error: the folder is opened.
    QCOMPARE(m_catcher.urls, QList<QUrl>{mapFolderUrl()});
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    // The newest rows come first in the grid.
    QVERIFY(pages().contains(QString("row %1.html").arg(rows)));
}

void TestMapPageRun::rowsStoredMeanwhileChangeNothing()
{
    // Rows arrive at the top of the grid while the pages are written, as a
    // pass stores them: every selected row still gets its page, once, and the
    // rows that arrived get none.
    const int rows = 3000;
    insertNumberedRows(rows);
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    auto* gauge = m_form->findChild<QProgressBar*>("sGauge1");
    int arrived = 0;
    connect(gauge, &QProgressBar::valueChanged, this, [&](int v) {
        if (v == 0 || v == 100 || arrived > 0)
            return;
        // Between two chunks, from the event loop.
        QTimer::singleShot(0, this, [&] {
            for (int i = 1; i <= 50; ++i)
                insert({QString("insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude) "
                                "values (%1, 'new %1', '117.1', '41.1')")
                            .arg(rows + i)},
                       "DBGridEh1");
            arrived = 50;
        });
    });
    m_form->findChild<QAbstractButton*>("sSpeedButton55")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!panelOf("DBGridEh1")->progress()->isBusy(), 20000);
    QCOMPARE(arrived, 50);
    QStringList expected;
    for (int i = 1; i <= rows; ++i)
        expected << QString("row %1.html").arg(i);
    expected.sort();
    QCOMPARE(pages(), expected);
    QCOMPARE(m_catcher.urls, QList<QUrl>{mapFolderUrl()});
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

void TestMapPageRun::unwritablePageIsSaidAtTheEnd()
{
    insert({"insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (1, '甲', '1', '2')",
            "insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) values (2, '乙', '3', '4')"},
           "DBGridEh2");
    // Where 甲's page would go there is a folder: that one page cannot be written.
    const QString folder = m_dir->dbPath() + "/map";
    QVERIFY(QDir(folder).mkdir("甲.html"));
    m_form->tabs()->setCurrentIndex(1);
    m_form->findChild<ResultGrid*>("DBGridEh2")->selectAll();
    auto* button = m_form->findChild<QAbstractButton*>("sSpeedButton56");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panelOf("DBGridEh2")->progress()->isBusy(), 10000);
    // The run went on to the next row and said the page once at the end.
    QCOMPARE(pages(), QStringList{"乙.html"});
    const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, m_form->windowTitle());
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("类型：EFCreateError\n信息：1 个文件未能写入，第一个：")
                                         + folder + "/甲.html："),
             qPrintable(shown.at(0).text));
    QVERIFY(m_form->findChild<QWidget*>("sPanel12")->isHidden());
    QVERIFY(m_form->findChild<QLabel*>("sLabel10")->isHidden());
    QCOMPARE(m_catcher.urls, QList<QUrl>{mapFolderUrl()});

    // Writable again: the same button runs.
    QVERIFY(QDir(folder).rmdir("甲.html"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panelOf("DBGridEh2")->progress()->isBusy(), 10000);
    QCOMPARE(pages(), (QStringList{"乙.html", "甲.html"}));
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

void TestMapPageRun::everyRowItsOwnPage_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("expected"); // empty: only the count
    QTest::newRow("three rows sharing a name")
        << "names=name" << 3 << QStringList{"同名 (2).html", "同名 (3).html", "同名.html"};
    // Hundreds of pages are written within one millisecond.
    QTest::newRow("named by the time") << "names=time" << 400 << QStringList();
}

void TestMapPageRun::everyRowItsOwnPage()
{
    QFETCH(QString, settings);
    QFETCH(int, rows);
    QFETCH(QStringList, expected);
    m_dir->writeBytes("setmap.ini", Gbk::encode("[set]\r\n" + settings + "\r\n"));
    insert({QString("insert into t_geocoding (id, baiduaddress, baiduelseinfo, baiduLongitude, baiduLatitude) with "
                    "recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                    "select i, 'row ' || i, '同名', '116.' || i, '40.' || i from n")
                .arg(rows)},
           "DBGridEh1");
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    QTest::mouseClick(m_form->findChild<QAbstractButton*>("sSpeedButton55"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panelOf("DBGridEh1")->progress()->isBusy(), 20000);
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(pages(), expected);
    QCOMPARE(pages().size(), rows);
    // Each page is its own row's: every point is in exactly one page.
    QSet<QString> points;
    for (const QString& page : pages()) {
        const QString text = Gbk::decode(m_dir->readBytes("map/" + page));
        const qsizetype at = text.indexOf("new BMap.Point(116.");
        QVERIFY(at > 0);
        points.insert(text.mid(at, text.indexOf(')', at) - at));
    }
    QCOMPARE(points.size(), rows);

    // A second run names by the time as well, and keeps the pages of the first.
    if (settings == "names=time") {
        QTest::mouseClick(m_form->findChild<QAbstractButton*>("sSpeedButton55"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!panelOf("DBGridEh1")->progress()->isBusy(), 20000);
        QCOMPARE(pages().size(), 2 * rows);
    }
}

void TestMapPageRun::overviewOfTheChosenRows_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("pageButton"); // "动态地图" of the grid
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("points"); // longitude, latitude, colour class; grid order
    QTest::addColumn<QString>("addresses");

    // Forward rows show newest (highest id) first.
    QTest::newRow("forward")
        << "DBGridEh1"
        << "sSpeedButton55"
        << QStringList{"insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude, baiduprecise) "
                       "values (1, '北京', '116.3', '40.05', '高')",
                       "insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude, baiduprecise) "
                       "values (2, 'a\"b</script>', '116.4', '39.9', '中')",
                       "insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude, baiduprecise) "
                       "values (3, '无点', '', '', '')",
                       "insert into t_geocoding (id, baiduaddress, baiduLongitude, baiduLatitude, baiduprecise) "
                       "values (4, '广州', '113.25', ' 23.125', '低')"}
        << "[113.25,23.125,2,116.4,39.9,1,116.3,40.05,0]"
        << "[\"广州\",\"a&quot;b&lt;/script&gt;\",\"北京\"]";
    QTest::newRow("reverse, no precision")
        << "DBGridEh2"
        << "sSpeedButton56"
        << QStringList{"insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) "
                       "values (1, '甲', '116.3', '40')",
                       "insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) "
                       "values (2, '乙', 'x', '40')",
                       "insert into t_ingeocoding (id, baiduaddress, baiduLongitude, baiduLatitude) "
                       "values (3, '丙', '116.5', '40.5')"}
        << "[116.3,40,3,116.5,40.5,3]"
        << "[\"甲\",\"丙\"]";
}

void TestMapPageRun::overviewOfTheChosenRows()
{
    QFETCH(QString, grid);
    QFETCH(QString, pageButton);
    QFETCH(QStringList, rows);
    QFETCH(QString, points);
    QFETCH(QString, addresses);
    insert(rows, grid);
    showTabOf(grid);
    m_form->findChild<ResultGrid*>(grid)->selectAll();

    // The button stands right after "动态地图" in the grid's strip.
    ResultGridPanel* panel = panelOf(grid);
    auto* button = panel->findChild<QPushButton*>("overviewMapButton");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("总览地图"));
    auto* mapPage = panel->findChild<QWidget*>(pageButton);
    QCOMPARE(panel->strip()->indexOf(button), panel->strip()->indexOf(mapPage) + 1);

    postClick(button);
    QTRY_VERIFY_WITH_TIMEOUT(!m_catcher.urls.isEmpty() && !panel->progress()->isBusy(), 10000);
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    const QStringList written = pages();
    QCOMPARE(written.size(), 1);
    QVERIFY2(QRegularExpression("^总览地图_\\d{14}\\.html$").match(written.at(0)).hasMatch(),
             qPrintable(written.at(0)));
    // The page is opened, not the folder.
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir->dbPath() + "/map/" + written.at(0))});
    const QString text = QString::fromUtf8(m_dir->readBytes("map/" + written.at(0)));
    QVERIFY2(text.contains("var ovPts = " + points + ";"), qPrintable(text));
    QVERIFY2(text.contains("var ovAddr = " + addresses + ";"), qPrintable(text));
    QVERIFY(text.contains("；1 行没有坐标，未画出"));

    // A second run writes a page of its own beside the first.
    m_catcher.urls.clear();
    postClick(button);
    QTRY_VERIFY_WITH_TIMEOUT(!m_catcher.urls.isEmpty() && !panel->progress()->isBusy(), 10000);
    QCOMPARE(pages().size(), 2);
    QVERIFY(pages().contains(written.at(0)));
    QCOMPARE(QString::fromUtf8(m_dir->readBytes("map/" + written.at(0))), text);
}

void TestMapPageRun::cancelledOverviewWritesNoPage()
{
    // Enough rows that reading them takes several chunks.
    insertNumberedRows(30000);
    m_form->findChild<ResultGrid*>("DBGridEh1")->selectAll();
    auto* gauge = m_form->findChild<QProgressBar*>("sGauge1");
    auto* cancel = m_form->findChild<QAbstractButton*>("sSpeedButton5");
    bool posted = false;
    connect(gauge, &QProgressBar::valueChanged, this, [&](int v) {
        if (v > 0 && v < 100 && !posted) {
            posted = true;
            postClick(cancel);
        }
    });
    postClick(panelOf("DBGridEh1")->findChild<QPushButton*>("overviewMapButton"));
    QTRY_VERIFY(panelOf("DBGridEh1")->progress()->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!panelOf("DBGridEh1")->progress()->isBusy(), 20000);
    QVERIFY(posted);
    QVERIFY(pages().isEmpty());
    QVERIFY(m_catcher.urls.isEmpty());
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    QVERIFY(m_form->findChild<QWidget*>("sPanel11")->isHidden());
    QVERIFY(m_form->findChild<QLabel*>("sLabel9")->isHidden());
}

QTEST_MAIN(TestMapPageRun)
#include "test_mappagerun.moc"
