// The data folder shared with other processes and with the file system's
// permissions: one running copy per folder (also after a kill), a read-only
// store, and a read-only folder at close. Runs as an unprivileged user, since
// root ignores permissions.

#include "ProgramCopy.h"
#include "TempAppDir.h"
#include "Unprivileged.h"
#include "core/DataDirLock.h"
#include "core/TextList.h"
#include "core/TextListModel.h"
#include "export/GridFileExport.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/DataFolderChoice.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Each case works in its own TempAppDir, and cases that take owner write away from the db folder
// give it back themselves before checks can return early.
class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase stops every case, so no permission case can run with root
        // rights and pass for the wrong reason.
        QVERIFY(runWithoutRoot());
        // Recording lets each case read back the boxes shown with takeRecorded and pick their
        // buttons in advance with queueAnswer.
        MessageBox::setRecording(true);
    }
    // Drops boxes left from the last case, so each case counts only its own.
    void init() { MessageBox::takeRecorded(); }
    void oneCopyPerFolder();
    void readOnlyStore_data();
    void readOnlyStore();
    void readOnlyFolderAtClose();
    void readOnlyFolderCloseAnyway();
    void dataFolderChoice_data();
    void dataFolderChoice();
    void unwritableDataFolder_data();
    void unwritableDataFolder();
    void writeFailureReasons();
};

// Each row sets up what lies at dir.dbPath() before the program starts, and whether the program
// should keep its data there or in the user's folder under XDG_DATA_HOME.
void TestDataFolder::dataFolderChoice_data()
{
    QTest::addColumn<QString>("beside"); // what the program finds beside itself
    QTest::addColumn<bool>("portable");  // it keeps its data there
    QTest::newRow("a writable db") << "writable" << true;
    QTest::newRow("no db") << "missing" << false;
    // A read-only db plus a record in the user's folder naming it as the source of an earlier
    // copy.
    QTest::newRow("a read-only db copied before") << "copied" << false;
    // A plain file where the db folder belongs is not used as a data folder.
    QTest::newRow("a file named db") << "file" << false;
}

void TestDataFolder::dataFolderChoice()
{
    QFETCH(QString, beside);
    QFETCH(bool, portable);
    TempAppDir dir;
    QTemporaryDir home;
    // Every row but "writable" removes the db folder TempAppDir made, then builds its own variant.
    if (beside != QLatin1String("writable"))
        QVERIFY(QDir(dir.dbPath()).removeRecursively());
    if (beside == QLatin1String("copied")) {
        // The user chose before to go on in a copy: the next start goes there without a word.
        QVERIFY(QDir().mkdir(dir.dbPath()));
        // Owner read and execute only: the folder can be listed, but nothing can be created in it.
        QVERIFY(QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/reviv/db")));
        // The record file, named by DataDir::copiedFromFile, lists the folder beside the program
        // as the source of the copy.
        QVERIFY(TextList::save(home.path() + QStringLiteral("/reviv/db/") + DataDir::copiedFromFile(), {dir.dbPath()})
                    .ok());
    }
    if (beside == QLatin1String("file")) {
        QFile file(dir.dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ProgramCopy program(dir);
    // Keeps the program's fallback folder inside the temporary home, at home/reviv/db.
    program.setEnv(QStringLiteral("XDG_DATA_HOME"), home.path());
    QVERIFY(program.start());

    const QString userDb = home.path() + QStringLiteral("/reviv/db");
    const QString used = portable ? dir.dbPath() : userDb;
    // The lock file appears only in the folder the program took, so its presence shows the choice;
    // the long timeouts leave room for a separate process to start.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(used + QLatin1Char('/') + DataDirLock::fileName()), 20000);
    // The user's folder starts with an empty store made from the built-in tables.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(used + QStringLiteral("/db.dat")).size() > 0, 20000);
    // A fresh data folder gets both the store and a map subfolder.
    QVERIFY(QFileInfo(used + QStringLiteral("/map")).isDir());
    // The folder not chosen is left untouched: no user folder when portable, and no lock beside
    // the program otherwise.
    if (portable)
        QVERIFY(!QFile::exists(userDb));
    else
        QVERIFY(!QFile::exists(dir.dbPath() + QLatin1Char('/') + DataDirLock::fileName()));
    program.kill();
    // Gives back the write permission the "copied" row took away, so the temporary folder can be
    // cleaned up.
    QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestDataFolder::unwritableDataFolder_data()
{
    QTest::addColumn<int>("answer");       // 0 "复制并继续", 1 "退出"
    QTest::addColumn<bool>("userHasData"); // the user's folder already holds a db
    QTest::newRow("copy") << 0 << false;
    QTest::newRow("copy beside the user's own db") << 0 << true;
    QTest::newRow("quit") << 1 << false;
}

// A db beside the program that holds data but cannot be written: the user is
// told which folder and why, and the copy holds every file (and is where the
// next start goes).
void TestDataFolder::unwritableDataFolder()
{
    QFETCH(int, answer);
    QFETCH(bool, userHasData);
    TempAppDir dir;
    QTemporaryDir home;
    const QString user = home.path() + QStringLiteral("/reviv");
    // Fills the db beside the program with a list, a map image and the store, so the copy can be
    // checked file by file.
    dir.writeList("address.txt", {QStringLiteral("北京市海淀区"), QStringLiteral("上海市")});
    QVERIFY(QDir().mkpath(dir.file("map")));
    dir.writeBytes("map/a.png", "png");
    // Read while still writable, to compare with the copy byte for byte.
    const QByteArray store = dir.readBytes("db.dat");
    if (userHasData) {
        QVERIFY(QDir().mkpath(user + QStringLiteral("/db")));
        QVERIFY(TextList::save(user + QStringLiteral("/db/address.txt"), {QStringLiteral("用户自己的")}).ok());
    }
    QVERIFY(QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::ExeOwner));

    // The single box that choose shows takes this answer.
    MessageBox::queueAnswer(answer);
    const QString chosen = DataFolderChoice::choose(nullptr, QStringLiteral("reviv"), dir.path(), user);
    // Restored before any check, since a failed check returns at once and would leave the folder
    // read-only.
    QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    // The box names the source folder, the reason and the target folder.
    QVERIFY2(shown.at(0).text.contains(dir.dbPath()) && shown.at(0).text.contains(QStringLiteral("没有写入权限"))
                 && shown.at(0).text.contains(user + QStringLiteral("/db")),
             qPrintable(shown.at(0).text));
    if (answer == 1) {
        // Quitting returns an empty path and creates nothing in the home folder.
        QVERIFY(chosen.isEmpty());
        QVERIFY(!QFile::exists(user));
        return;
    }
    QCOMPARE(chosen, user);
    QStringList copied;
    QVERIFY(TextList::load(user + QStringLiteral("/db/address.txt"), &copied).ok());
    QCOMPARE(copied, QStringList({QStringLiteral("北京市海淀区"), QStringLiteral("上海市")}));
    QFile copiedStore(user + QStringLiteral("/db/db.dat"));
    QVERIFY(copiedStore.open(QIODevice::ReadOnly));
    QCOMPARE(copiedStore.readAll(), store);
    QVERIFY(QFileInfo(user + QStringLiteral("/db/map/a.png")).isFile());
    // The copy is writable even though its source was read-only.
    QVERIFY(QFileInfo(user + QStringLiteral("/db/db.dat")).isWritable());
    if (userHasData) {
        // The user's own db is kept aside, not overwritten.
        const QStringList aside = QDir(user).entryList({QStringLiteral("db-*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QStringList own;
        QVERIFY(TextList::load(user + QLatin1Char('/') + aside.first() + QStringLiteral("/address.txt"), &own).ok());
        QCOMPARE(own, QStringList{QStringLiteral("用户自己的")});
    }
    // The next start goes on in the copy without asking.
    QVERIFY(QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::ExeOwner));
    QCOMPARE(DataFolderChoice::choose(nullptr, QStringLiteral("reviv"), dir.path(), user), user);
    QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

// Write failures name the user's file and say why in Chinese.
void TestDataFolder::writeFailureReasons()
{
    TempAppDir dir;
    // A save into a read-only folder; owner write is given back before the outcome is checked.
    QVERIFY(QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::ExeOwner));
    const Outcome list = TextList::save(dir.file("address.txt"), {QStringLiteral("北京市")});
    QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!list);
    // The message is the full path, a full-width colon, then the reason.
    QCOMPARE(list.failure().message, dir.file("address.txt") + QStringLiteral("：没有写入权限"));

    // A full disk, as an export meets it.
    ExportSheet sheet;
    sheet.columns = {ExportColumn{QStringLiteral("baiduaddress"), QStringLiteral("地址"), 100, false}};
    const QString big(70000, QLatin1Char('x'));
    // /dev/full opens but fails every write with no space left, which the export must report as a
    // full disk.
    const Outcome full = GridFileExport::writeFile(
        QStringLiteral("/dev/full"), ExportFormat::Csv, sheet,
        [&big](const ExportRowSink& sink) {
            sink(1, {big});
            return Outcome();
        },
        false);
    QVERIFY(!full);
    QCOMPARE(full.failure().message, QStringLiteral("/dev/full：磁盘已满"));
}

void TestDataFolder::oneCopyPerFolder()
{
    TempAppDir dir;
    // The first copy runs as a separate process; the second lock is taken in this test process on
    // the same folder.
    ProgramCopy first(dir);
    QVERIFY(first.start());
    const QString lockPath = dir.file(DataDirLock::fileName());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 20000);

    DataDirLock second{DataDir(dir.path())};
    const Outcome refused = second.acquire();
    QVERIFY(!refused);
    const QString text = refused.failure().message;
    // The refusal names the folder, the holder's process id and the reason.
    QVERIFY2(text.contains(dir.dbPath()) && text.contains(QString::number(first.process().processId()))
                 && text.contains(QStringLiteral("正被另一个运行中的 reviv 使用")),
             qPrintable(text));
    // A refused acquire leaves this lock object unlocked.
    QVERIFY(!second.isLocked());

    // A copy that was killed leaves its lock file behind; the next copy takes it over.
    first.kill();
    // The stale lock file is still there, yet acquire succeeds, so the file alone does not block a
    // new copy.
    QVERIFY(QFile::exists(lockPath));
    QVERIFY(second.acquire().ok());
    QVERIFY(second.isLocked());
}

void TestDataFolder::readOnlyStore_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::addColumn<QString>("reason");
    // The same store is made unwritable either through its file or through its folder, each with
    // its own reason text.
    QTest::newRow("file") << false << QStringLiteral("是只读的");
    QTest::newRow("folder") << true << QStringLiteral("不可写");
}

void TestDataFolder::readOnlyStore()
{
    QFETCH(bool, folderReadOnly);
    QFETCH(QString, reason);
    TempAppDir dir;
    dir.writeList("address.txt", {QStringLiteral("待查地址")});
    if (folderReadOnly)
        QVERIFY(QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::ExeOwner));
    else
        QVERIFY(QFile::setPermissions(dir.file("db.dat"), QFile::ReadOwner));
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    // A store that cannot be written is not opened at all.
    QVERIFY(!form.store()->isOpen());
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    // Exactly one box, headed by the connection line and naming the store file and the reason.
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("数据库连接出错\n")) && shown.at(0).text.contains(reason)
                 && shown.at(0).text.contains(dir.file("db.dat")),
             qPrintable(shown.at(0).text));
    // The lists still load from their text files even though the store failed.
    QCOMPARE(form.forwardTab()->addresses()->toStringList(), QStringList{QStringLiteral("待查地址")});
    // Write comes back before the close, and any box the close still shows is dropped afterwards.
    QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    form.close();
    MessageBox::takeRecorded();
}

void TestDataFolder::readOnlyFolderAtClose()
{
    TempAppDir dir;
    dir.writeList("address.txt", {QStringLiteral("北京市")});
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    // An unsaved entry gives the close something to write.
    form.forwardTab()->addresses()->append(QStringLiteral("上海市"));
    QVERIFY(QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::ExeOwner));

    // First "重试" while the folder is still read-only, then the user makes it
    // writable and tries again: the lists are saved.
    MessageBox::queueAnswer(0);
    // The function with the second answer restores owner write, so the retry after it succeeds.
    MessageBox::queueAnswer(
        0, [&dir] { QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    form.close();
    const auto shown = MessageBox::takeRecorded();
    // One question per failed attempt, each naming the list file and the loss.
    QCOMPARE(shown.size(), 2);
    for (const auto& question : shown)
        QVERIFY2(question.text.contains(dir.file("address.txt")) && question.text.contains(QStringLiteral("丢失")),
                 qPrintable(question.text));
    QCOMPARE(dir.readList("address.txt"), QStringList({QStringLiteral("北京市"), QStringLiteral("上海市")}));
}

void TestDataFolder::readOnlyFolderCloseAnyway()
{
    TempAppDir dir;
    dir.writeList("address.txt", {QStringLiteral("北京市")});
    // A second list, so each list gets its own question.
    dir.writeList("ll.txt", {"116.3,39.9"});
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    form.forwardTab()->addresses()->append(QStringLiteral("上海市"));
    QVERIFY(QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::ExeOwner));
    form.close(); // no answer queued: "仍然关闭"
    QFile::setPermissions(dir.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 3); // one question per list, then the other files together
    QVERIFY(shown.at(0).text.contains(dir.file("address.txt")));
    QVERIFY(shown.at(1).text.contains(dir.file("ll.txt")));
    const QString rest = shown.at(2).text;
    for (const char* file :
         {"setposition.ini", "setdbgrid.ini", "setdbgrid2.ini", "setdbgrid3.ini", "DBGridEhaddress.ini"})
        QVERIFY2(rest.contains(dir.file(file)), qPrintable(rest));
    // Closing anyway leaves the file as it was, without the new entry.
    QCOMPARE(dir.readList("address.txt"), QStringList{QStringLiteral("北京市")});
}

QTEST_MAIN(TestDataFolder)
#include "test_datafolder.moc"
