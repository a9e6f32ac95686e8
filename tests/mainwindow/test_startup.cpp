// Start-up and close of the main window against a temporary program folder:
// what the first show and the deferred load restore, what closing saves, and
// the start without a result store.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "UrlCatcher.h"
#include "UserInput.h"
#include "core/Gbk.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>

// Records the addresses the program hands to the desktop instead of opening them.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // Switches message boxes to recording for the whole case, so each test reads back what was
    // said with MessageBox::takeRecorded() or recorded(), including that nothing was said.
    void initTestCase() { MessageBox::setRecording(true); }
    void windowsTabsAndCaptions();
    void aboutTabOpensDataFolder();
    void freshFolder();
    void restoresAndSavesState();
    void emptyFileAndEmptyLine();
    void freshStoreWhenMissingOrEmpty_data();
    void freshStoreWhenMissingOrEmpty();
    void unusableStoreKeepsWaitingLines_data();
    void unusableStoreKeepsWaitingLines();
    void storeMendedWhileRunningIsUsedAtStart();
    void secondShowChangesNothing();
    void restoredFromMinimisedRestoresNothing();
    void startBeforeListsLoadKeepsTheirFiles();
    void cityItemsWrittenOnlyWhenChanged();
    void keyConsoleOpensInBrowser();

private:
    // Reads column 0 of every model row as a string, in model order, so an empty line in a list
    // file shows up as an empty QString and an empty model gives an empty list.
    static QStringList items(QListView* list)
    {
        QStringList out;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            out << list->model()->index(i, 0).data().toString();
        return out;
    }
};

// Built but never shown: the about tab's label and button work straight from the constructor. The
// label must carry the store's folder in native separators, and the button must hand exactly that
// folder to the desktop as a file URL.
void TestStartup::aboutTabOpensDataFolder()
{
    TempAppDir dir;
    TForm1 form(dir.path());
    auto* folder = form.findChild<QLabel*>("aboutDataFolder");
    QVERIFY(folder);
    QVERIFY2(folder->text().contains(QDir::toNativeSeparators(dir.dbPath())), qPrintable(folder->text()));
    QVERIFY(form.findChild<QLabel*>("aboutLicence")->text().startsWith(QStringLiteral("<b>许可</b>")));
    UrlCatcher catcher;
    // Routes file: URLs to the catcher's open slot only around the one click; it is unset right
    // after, so the handler does not reach later tests, which set up their own catchers.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QTest::mouseClick(form.findChild<QPushButton*>("aboutOpenDataFolder"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    // Exactly one URL, the store's folder as a local file URL.
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(dir.dbPath())}));
}

// Checks what the constructor alone builds: the seven tab captions in order, the eight dialogs as
// hidden children found by object name with their titles, and the key box with three entries and
// the first one current.
void TestStartup::windowsTabsAndCaptions()
{
    TempAppDir dir;
    TForm1 form(dir.path());
    QCOMPARE(form.windowTitle(), QStringLiteral("reviv V6.16-Zentrova版"));
    QStringList tabs;
    for (int i = 0; i < form.tabs()->count(); ++i)
        tabs << form.tabs()->tabText(i);
    QCOMPARE(tabs,
             QStringList({"reviv", QStringLiteral("反查经纬度"), QStringLiteral("周边查询"), QStringLiteral("地点测距"),
                          QStringLiteral("行驶距离计算"), QStringLiteral("查询说明"), QStringLiteral("联系我们")}));
    const QList<QPair<const char*, QString>> windows = {
        {"TForm2", QStringLiteral("地图规格设置")},   {"TForm3", QStringLiteral("表格设置")},
        {"TForm5", QStringLiteral("批量载入经纬度")}, {"TForm6", QStringLiteral("批量载入地址")},
        {"TForm7", QStringLiteral("选择中心点")},     {"TForm8", QStringLiteral("测距点")},
        {"TForm9", QStringLiteral("经纬度转换")},     {"TForm10", QStringLiteral("行驶距离计算")},
    };
    // QVERIFY2 carries the object name, so a missing dialog fails with its name and returns before
    // the null pointer is used.
    for (const auto& [name, caption] : windows) {
        auto* w = form.findChild<QDialog*>(name);
        QVERIFY2(w, name);
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(!w->isVisible());
    }
    // Only the number, order and text of the entries are compared.
    auto* key = form.findChild<QComboBox*>("sComboBox2");
    QCOMPARE(key->count(), 3);
    QCOMPARE(key->currentText(), QString("7c2e19a04fb35d86e1a9c07b42d8f315"));
    QCOMPARE(key->itemText(1), QString("Qh3LrW8tZk2NpV5xMc7YbD1s"));
    QCOMPARE(key->itemText(2), QString("B5d07c1e93a4f62b8e0d71c5a39f4e28"));
}

// An empty program folder: the constructor makes the map folder before any show, and the deferred
// start-up then ends with no message, empty lists, both option boxes cleared and a city box with
// no items and no text.
void TestStartup::freshFolder()
{
    TempAppDir dir;
    // Checked before the form exists, so the folder found afterwards can only have come from the
    // constructor.
    QVERIFY(!QDir(dir.file("map")).exists());
    TForm1 form(dir.path());
    QVERIFY(QDir(dir.file("map")).exists());
    form.show();
    // The lists are filled by a deferred step after show, so the test polls startupDone() instead
    // of reading them at once.
    QTRY_VERIFY(form.startupDone());
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    QCOMPARE(form.findChild<QListView*>("sListBox1")->model()->rowCount(), 0);
    QCOMPARE(form.findChild<QListView*>("sListBox4")->model()->rowCount(), 0);
    QVERIFY(!form.findChild<QCheckBox*>("sCheckBox2")->isChecked());
    QVERIFY(!form.findChild<QCheckBox*>("sCheckBox3")->isChecked());
    QCOMPARE(form.findChild<QComboBox*>("sComboBox4")->currentText(), QString());
    QCOMPARE(form.findChild<QComboBox*>("sComboBox4")->count(), 0);
}

// A folder with every file the start-up reads: the options and the city come in during show, the
// lists only after the deferred load. Closing writes the lists and the city back in GBK with CRLF
// line ends and leaves the city items file alone, since only the edit text changed.
void TestStartup::restoresAndSavesState()
{
    TempAppDir dir;
    // Raw bytes in the layout the program writes itself: a [set] section, CRLF line ends and GBK
    // for the Chinese value, which the byte compares after closing expect.
    dir.writeBytes("setll.ini", "[set]\r\nll=1\r\n");
    dir.writeBytes("setposition.ini",
                   "[set]\r\nposition=0\r\nmyposition=" + Gbk::encode(QStringLiteral("北京市")) + "\r\n");
    dir.writeList("myposition.txt", {QStringLiteral("上海市"), QStringLiteral("北京市")});
    // An empty middle line, which has to survive the load as an empty item and the save as a bare
    // CRLF.
    dir.writeList("address.txt", {QStringLiteral("北京市海淀区"), QString(), QStringLiteral("上海")});
    dir.writeList("elseinfor.txt", {"A"});
    dir.writeList("Geocoding.txt", {QStringLiteral("北京市"), QStringLiteral("上海市")});
    {
        // Kept in its own scope, so the form is closed and destroyed before the files are read
        // back.
        TForm1 form(dir.path());
        form.show();
        auto* addresses = form.findChild<QListView*>("sListBox1");
        // The lists wait for the deferred load; the options are there at once.
        QCOMPARE(addresses->model()->rowCount(), 0);
        // ll=1 from setll.ini shows up as this box ticked, before the deferred load has run.
        QVERIFY(form.findChild<QCheckBox*>("sCheckBox2")->isChecked());
        auto* city = form.findChild<QComboBox*>("sComboBox4");
        // The city text comes from myposition in setposition.ini, its two items from
        // myposition.txt.
        QCOMPARE(city->currentText(), QStringLiteral("北京市"));
        QCOMPARE(city->count(), 2);
        auto* history = form.findChild<QComboBox*>("sComboBox1");
        QCOMPARE(history->count(), 2);
        // Both lines of Geocoding.txt become the history items in file order, 北京市 at 0 and 上海市 at
        // 1.
        QCOMPARE(history->itemText(1), QStringLiteral("上海市"));
        // The box still shows its placeholder after the history came in.
        QCOMPARE(history->currentText(), QStringLiteral("地址格式：省市区县街道，支持名胜古迹、标志性建筑名称解析"));
        QTRY_VERIFY(form.startupDone());
        QCOMPARE(items(addresses), QStringList({QStringLiteral("北京市海淀区"), QString(), QStringLiteral("上海")}));
        QCOMPARE(items(form.findChild<QListView*>("sListBox4")), QStringList{"A"});

        // Changes made after the load: one address appended through the tab's model and new city
        // text typed into the box; the close is what has to save them.
        form.forwardTab()->addresses()->append(QStringLiteral("广州"));
        city->setEditText(QStringLiteral("深圳市"));
        form.close();
    }
    // The appended line lands after the three loaded ones, with the empty one still in its place.
    QCOMPARE(dir.readList("address.txt"),
             QStringList({QStringLiteral("北京市海淀区"), QString(), QStringLiteral("上海"), QStringLiteral("广州")}));
    // Byte for byte: GBK, CRLF after every line including the last, and the empty item as a bare
    // CRLF.
    QCOMPARE(dir.readBytes("address.txt"), Gbk::encode(QStringLiteral("北京市海淀区\r\n\r\n上海\r\n广州\r\n")));
    QCOMPARE(dir.readList("elseinfor.txt"), QStringList{"A"});
    // The ini keeps its layout; only myposition changes to the edited city.
    QCOMPARE(dir.readBytes("setposition.ini"),
             "[set]\r\nposition=0\r\nmyposition=" + Gbk::encode(QStringLiteral("深圳市")) + "\r\n");
    // Typing into the box added no item, so the city items file keeps its two lines.
    QCOMPARE(dir.readList("myposition.txt"), QStringList({QStringLiteral("上海市"), QStringLiteral("北京市")}));
}

// A zero-byte file gives no items, while a file holding a single CRLF gives one empty item, so the
// two cases are told apart.
void TestStartup::emptyFileAndEmptyLine()
{
    TempAppDir dir;
    dir.writeBytes("address.txt", "");
    dir.writeBytes("elseinfor.txt", "\r\n");
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    QCOMPARE(form.findChild<QListView*>("sListBox1")->model()->rowCount(), 0);
    QCOMPARE(items(form.findChild<QListView*>("sListBox4")), QStringList{QString()});
}

// Two ways to have no store that both lead to a new one: no db.dat at all, or a db.dat of zero
// bytes.
void TestStartup::freshStoreWhenMissingOrEmpty_data()
{
    QTest::addColumn<bool>("zeroBytes");
    QTest::newRow("missing") << false;
    QTest::newRow("zero bytes") << true;
}

// Without a usable store file the start-up creates one: a single message naming the new file, an
// open store in which each of the seven result tables answers a row count, and the waiting address
// still loaded.
void TestStartup::freshStoreWhenMissingOrEmpty()
{
    QFETCH(bool, zeroBytes);
    // WithoutStore leaves db.dat out, so the missing row starts with no file and the other row
    // writes an empty one.
    TempAppDir dir(TempAppDir::WithoutStore);
    if (zeroBytes)
        dir.writeBytes("db.dat", {});
    dir.writeList("address.txt", {QStringLiteral("待查地址")});
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1); // said once
    // The message must both say the store was newly made and name the full path of db.dat.
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("已新建")) && shown.at(0).text.contains(dir.file("db.dat")),
             qPrintable(shown.at(0).text));
    QVERIFY(form.store()->isOpen());
    // A table that exists answers a count; a failing ok() names the table that does not.
    for (const char* table : {"t_geocoding", "t_ingeocoding", "t_place", "t_distance", "t_rm", "t_inport", "t_address"})
        QVERIFY2(form.store()->rowCount(table).ok(), table);
    QCOMPARE(items(form.findChild<QListView*>("sListBox1")), QStringList{QStringLiteral("待查地址")});
}

// A store file that exists but cannot serve, with the piece of the reason its message must
// contain.
void TestStartup::unusableStoreKeepsWaitingLines_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a database without the result tables
    QTest::addColumn<QString>("reason");
    QTest::newRow("text file") << QByteArray("address;lng;lat\r\n北京,116.3,39.9\r\n")
                               << QStringLiteral("不是数据库文件");
    QTest::newRow("tables missing") << QByteArray() << QStringLiteral("缺少表 t_address、t_distance、t_geocoding");
}

// The start-up says once, titled with the window caption, that db.dat cannot serve and why, yet
// still loads the waiting lines and the history. A pass is refused with the same reason, closing
// still saves the lists, and db.dat stays byte-identical.
void TestStartup::unusableStoreKeepsWaitingLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    TempAppDir dir(TempAppDir::WithoutStore);
    // The empty row builds a real SQLite file holding only an unrelated table, through a
    // connection of its own name so the program's connection is untouched.
    if (content.isEmpty()) {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(dir.file("db.dat"));
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec("create table notes (id integer, text text)"));
        other.close();
        // The handle is dropped before removeDatabase because Qt warns that a connection is still
        // in use while a QSqlDatabase for it exists; removing it frees the name for the next data
        // row.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    } else {
        dir.writeBytes("db.dat", content);
    }
    // Taken after setup, so the last compare proves the program neither rewrote nor replaced the
    // file.
    const QByteArray before = dir.readBytes("db.dat");
    dir.writeList("address.txt", {QStringLiteral("北京市海淀区"), QStringLiteral("上海")});
    dir.writeList("elseinfor.txt", {"A", "B"});
    dir.writeList("ll.txt", {"116.3,39.9"});
    dir.writeList("Geocoding.txt", {QStringLiteral("北京市")});
    {
        TForm1 form(dir.path());
        form.show();
        QTRY_VERIFY(form.startupDone());
        auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, TForm1::caption());
        const QString text = shown.at(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("数据库连接出错\n")), qPrintable(text));
        QVERIFY2(text.contains(dir.file("db.dat")) && text.contains(reason), qPrintable(text));

        // The waiting lines and the history are there all the same.
        auto* addresses = form.findChild<QListView*>("sListBox1");
        QCOMPARE(items(addresses), QStringList({QStringLiteral("北京市海淀区"), QStringLiteral("上海")}));
        QCOMPARE(items(form.findChild<QListView*>("sListBox2")), QStringList{"116.3,39.9"});
        QCOMPARE(form.findChild<QComboBox*>("sComboBox1")->itemText(0), QStringLiteral("北京市"));

        // A pass does not start; it says why.
        auto* start = form.findChild<QAbstractButton*>("sSpeedButton1");
        // The click is posted and the message waited for with QTRY, so the refusal is checked once
        // it has come through the event loop.
        postClick(start);
        // recorded() only looks; the next line takes the list and clears it.
        QTRY_COMPARE(MessageBox::recorded().size(), 1);
        shown = MessageBox::takeRecorded();
        QVERIFY2(shown.at(0).text.contains(QStringLiteral("查询没有开始")) && shown.at(0).text.contains(reason),
                 qPrintable(shown.at(0).text));
        // The caption stays at idle and both addresses still wait, so nothing was taken from the
        // list.
        QCOMPARE(start->text(), QStringLiteral("开始查询"));
        QCOMPARE(addresses->model()->rowCount(), 2);

        // Both lists change after the refused start, to show that closing writes them even without
        // a usable store.
        form.forwardTab()->addresses()->append(QStringLiteral("广州"));
        form.forwardTab()->otherInfo()->append("C");
        form.close();
    }
    QCOMPARE(dir.readList("address.txt"),
             QStringList({QStringLiteral("北京市海淀区"), QStringLiteral("上海"), QStringLiteral("广州")}));
    QCOMPARE(dir.readList("elseinfor.txt"), QStringList({"A", "B", "C"}));
    QCOMPARE(dir.readList("ll.txt"), QStringList{"116.3,39.9"});
    QCOMPARE(dir.readBytes("db.dat"), before); // never replaced behind the user's back
}

// After a start with a broken store, a usable one is put in place while the window runs; the next
// start click opens it: one row stored for the one waiting address, the grid shows that row and
// the waiting list is empty.
void TestStartup::storeMendedWhileRunningIsUsedAtStart()
{
    Simulator sim;
    QVERIFY(sim.port() > 0);
    TempAppDir dir(TempAppDir::WithoutStore);
    dir.setServiceHost(sim.host());
    dir.writeBytes("db.dat", "not a database");
    dir.writeList("address.txt", {QStringLiteral("北京市海淀区上地十街10号")});
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    // The one start-up message about the broken store.
    QCOMPARE(MessageBox::takeRecorded().size(), 1);
    // The working store is installed through the folder, not through the form.
    QVERIFY(dir.installStore());
    auto* start = form.findChild<QAbstractButton*>("sSpeedButton1");
    postClick(start);
    QTRY_COMPARE(storedRows(form.store(), "t_geocoding").size(), 1);
    QTRY_COMPARE(start->text(), QStringLiteral("开始查询"));
    // The grid reads the store opened at the click, not the broken one from start-up.
    QCOMPARE(form.findChild<QTableView*>("DBGridEh1")->model()->rowCount(), 1);
    QCOMPARE(form.findChild<QListView*>("sListBox1")->model()->rowCount(), 0);
    // Drops the pass's messages, so later tests that expect no message start from an empty record.
    MessageBox::takeRecorded();
}

// A second show must not reload: the file is rewritten on disk and an item added in memory, and
// after hide and show the list still holds the in-memory a and b.
void TestStartup::secondShowChangesNothing()
{
    TempAppDir dir;
    dir.writeList("address.txt", {"a"});
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    auto* list = form.findChild<QListView*>("sListBox1");
    form.forwardTab()->addresses()->append("b");
    dir.writeList("address.txt", {"changed"});
    form.hide();
    form.show();
    // Long enough for a load started by the second show to have run, had there been one.
    QTest::qWait(400);
    QCOMPARE(items(list), QStringList({"a", "b"}));
}

// With a store that cannot open, the error comes during the first show; the city is then edited,
// the window minimised, hidden and restored, and once the start-up ends a further hide and show
// keeps the edited city and says nothing more.
void TestStartup::restoredFromMinimisedRestoresNothing()
{
    // Shown again before the start-up has finished (and with a store that
    // cannot open, which keeps it from ever finishing the old way).
    TempAppDir dir(TempAppDir::WithoutStore);
    dir.writeBytes("db.dat", "not a database");
    dir.writeBytes("setposition.ini", "[set]\r\nmyposition=" + Gbk::encode(QStringLiteral("北京市")) + "\r\n");
    TForm1 form(dir.path());
    form.show();
    // Checked right after show with no wait: the store message is said during the show itself.
    QCOMPARE(MessageBox::takeRecorded().size(), 1);
    auto* city = form.findChild<QComboBox*>("sComboBox4");
    city->setEditText(QStringLiteral("深圳市"));
    form.showMinimized();
    form.hide();
    form.showNormal();
    QTRY_VERIFY(form.startupDone());
    form.hide();
    form.show();
    // The ini's city was not restored a second time over the edit.
    QCOMPARE(city->currentText(), QStringLiteral("深圳市"));
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

void TestStartup::startBeforeListsLoadKeepsTheirFiles()
{
    // "开始查询" pressed in the moment between the first show and the deferred
    // load: the lists are still empty, and writing them would wipe the files.
    TempAppDir dir;
    dir.writeList("address.txt", {QStringLiteral("待查地址")});
    dir.writeList("ll.txt", {"116.3,39.9"});
    TForm1 form(dir.path());
    form.show();
    // Confirms the clicks below land before the deferred load, with both lists still empty.
    QVERIFY(!form.startupDone());
    // Both the forward and the reverse start are clicked in that gap.
    postClick(form.findChild<QAbstractButton*>("sSpeedButton1"));
    postClick(form.findChild<QAbstractButton*>("sSpeedButton4"));
    QTRY_VERIFY(form.startupDone());
    // The files still hold their lines once the start-up is done.
    QCOMPARE(dir.readList("address.txt"), QStringList{QStringLiteral("待查地址")});
    QCOMPARE(dir.readList("ll.txt"), QStringList{"116.3,39.9"});
    QCOMPARE(items(form.findChild<QListView*>("sListBox1")), QStringList{QStringLiteral("待查地址")});
    form.close();
    // Whatever the early clicks and the close said is dropped; only the files matter here.
    MessageBox::takeRecorded();
    // Closing after the load writes the loaded list back unchanged.
    QCOMPARE(dir.readList("address.txt"), QStringList{QStringLiteral("待查地址")});
}

// A city items file with LF line ends: a run that changes nothing leaves its bytes as they were,
// and a run that adds an item rewrites it with all three items.
void TestStartup::cityItemsWrittenOnlyWhenChanged()
{
    TempAppDir dir;
    // Written by another editor: LF line ends, which the program would not write.
    const QByteArray theirs = Gbk::encode(QStringLiteral("上海市\n北京市\n"));
    dir.writeBytes("myposition.txt", theirs);
    {
        TForm1 form(dir.path());
        form.show();
        QTRY_VERIFY(form.startupDone());
        form.close();
    }
    // Compared as bytes: any rewrite by the program would have replaced the LF line ends.
    QCOMPARE(dir.readBytes("myposition.txt"), theirs);
    {
        TForm1 form(dir.path());
        form.show();
        QTRY_VERIFY(form.startupDone());
        // Adding an item is the change that makes the close write the file.
        form.findChild<QComboBox*>("sComboBox4")->addItem(QStringLiteral("广州市"));
        form.close();
    }
    // Compared as items, not bytes, since the rewrite uses the program's own line ends.
    QCOMPARE(dir.readList("myposition.txt"),
             QStringList({QStringLiteral("上海市"), QStringLiteral("北京市"), QStringLiteral("广州市")}));
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

// The key console address comes from service.ini; the button hands it to the desktop, caught here
// for http, with the form never shown.
void TestStartup::keyConsoleOpensInBrowser()
{
    TempAppDir dir;
    dir.writeBytes("service.ini", "[set]\r\nkeyconsole=http://127.0.0.1:1/apiconsole/key\r\n");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    TForm1 form(dir.path());
    form.findChild<QAbstractButton*>("sSpeedButton6")->click();
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl("http://127.0.0.1:1/apiconsole/key")});
}

// QTEST_MAIN makes the application object and runs each private slot in turn; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
