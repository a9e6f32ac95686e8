// The waiting lists and their files without a window: every edit reaches the
// files shortly after it is made (a pass taking the first line only in the
// journal), lines put back beside their partners and taken out again,
// nothing is written before the lists were loaded, a failed write
// names the list file and is made again at the next change, and a process
// ended between any two steps of its writes (the step chosen by a logged seed)
// leaves every line in its file or stored, with the other-info lines beside
// their addresses.

#include "TempAppDir.h"
#include "Unprivileged.h"
#include "core/ListJournal.h"
#include "core/PassItem.h"
#include "core/TextList.h"
#include "core/TextListModel.h"
#include "core/WaitingLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int KilledExit = 42;
constexpr int StartLines = 30;
constexpr int DoneLines = 4090;

QStringList listPaths(const TempAppDir& dir)
{
    return {dir.file(QStringLiteral("address.txt")), dir.file(QStringLiteral("elseinfor.txt"))};
}

// The lists as a fresh copy of the program loads them from the files.
QVector<QStringList> reloadedFrom(const QStringList& paths)
{
    WaitingLists lists(paths);
    if (!lists.load())
        return {{QStringLiteral("<unreadable>")}, {}};
    return {lists.list(0)->toStringList(), lists.list(1)->toStringList()};
}

QVector<QStringList> reloaded(const TempAppDir& dir)
{
    return reloadedFrom(listPaths(dir));
}

QVector<QStringList> shown(const WaitingLists& lists)
{
    return {lists.list(0)->toStringList(), lists.list(1)->toStringList()};
}

// ---- the process that gets ended ----

// Lines of the kill runs: "地址17" beside "注17".
QString address(int id)
{
    return QStringLiteral("地址%1").arg(id);
}

QString info(int id)
{
    return QStringLiteral("注%1").arg(id);
}

// A log line written straight through to the file, so that it outlives the process.
void logLine(QFile* log, const QString& line)
{
    log->write(line.toUtf8() + '\n');
}

// The child: loads the lists in `folder` and works them as a pass and a user
// do (the script drawn from `seed`), saving after every edit as a pass step
// does; ends itself right before file step `killStep` (never when it is 0) and
// prints the number of steps when it gets to the end.
int workLists(const QString& folder, quint32 seed, int killStep)
{
    int steps = 0;
    ListJournal::setBeforeEachStep([&] {
        if (++steps == killStep)
            std::_Exit(KilledExit); // as abrupt as a kill: no destructor, no flush
    });
    const QString db = folder + QStringLiteral("/db/");
    WaitingLists lists({db + QStringLiteral("address.txt"), db + QStringLiteral("elseinfor.txt")});
    if (!lists.load())
        return 2;
    QFile stored(db + QStringLiteral("stored.log"));
    QFile removed(db + QStringLiteral("removed.log"));
    QFile confirmed(db + QStringLiteral("confirmed.log"));
    for (QFile* log : {&stored, &removed, &confirmed})
        if (!log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return 3;
    TextListModel* addresses = lists.list(0);
    TextListModel* infos = lists.list(1);
    QRandomGenerator script(seed);
    int next = StartLines;
    for (int op = 0; op < 80; ++op) {
        QList<int> added;
        // A pass resumed first, long enough to rewrite the lists without their done lines.
        const quint32 kind = op < 8 ? 0 : script.bounded(100);
        if (kind < 45) {
            // A pass step: the row is stored first, then the line leaves its lists.
            if (addresses->isEmpty())
                continue;
            const PassItem item(addresses, {infos}, 0);
            logLine(&stored, item.line());
            (void)item.consume();
        } else if (kind < 60) {
            added.append(next);
            lists.add(address(next++)); // typed: no other info
        } else if (kind < 70) {
            const int n = 1 + int(script.bounded(4));
            for (int i = 0; i < n; ++i) {
                added.append(next);
                addresses->stage(address(next));
                infos->stage(info(next++));
            }
            lists.appendStaged(2);
        } else if (kind < 78) {
            QVector<QStringList> rows;
            for (int i = 0, n = 1 + int(script.bounded(3)); i < n; ++i) {
                added.append(next);
                rows.append({address(next), info(next)});
                ++next;
            }
            (void)lists.putBack(rows);
        } else if (kind < 88) {
            if (addresses->isEmpty())
                continue;
            QList<int> rows;
            for (int i = 0, n = 1 + int(script.bounded(3)); i < n; ++i)
                rows.append(int(script.bounded(addresses->count())));
            for (int row : std::as_const(rows))
                logLine(&removed, addresses->at(row));
            lists.removeRows(rows);
        } else if (kind < 94) {
            lists.deduplicate();
        } else {
            if (!lists.save(true))
                return 4;
            continue;
        }
        if (!lists.save())
            return 4;
        // Only now are the new lines the program's to keep.
        for (int id : std::as_const(added))
            logLine(&confirmed, address(id));
    }
    std::printf("steps %d\n", steps);
    std::fflush(stdout);
    return 0;
}

QStringList logged(const TempAppDir& dir, const QString& name)
{
    QFile log(dir.file(name));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (!line.isEmpty())
            out.append(QString::fromUtf8(line));
    return out;
}

} // namespace

class TestWaitingLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingWrittenBeforeLoad();
    void writtenShortlyAfterEdits_data();
    void writtenShortlyAfterEdits();
    void putBackAndTakeBack_data();
    void putBackAndTakeBack();
    void sortedListTakesBackFromItsPlaces();
    void linksKeepTheirLines();
    void pastedLinesAreEntries();
    void failedWriteNamesTheListAndIsMadeAgain_data();
    void failedWriteNamesTheListAndIsMadeAgain();
    void endedBetweenAnyTwoStepsLosesNothing();

private:
    // Runs the child; its exit code, and its standard output.
    int runChild(const TempAppDir& dir, quint32 seed, int killStep, QByteArray* out);
};

void TestWaitingLists::initTestCase()
{
    QVERIFY(runWithoutRoot()); // a read-only folder means nothing to root
}

void TestWaitingLists::nothingWrittenBeforeLoad()
{
    TempAppDir dir(TempAppDir::WithoutStore);
    dir.writeList(QStringLiteral("address.txt"), {QStringLiteral("旧")});
    WaitingLists lists(listPaths(dir));
    lists.list(0)->append(QStringLiteral("新"));
    QVERIFY(!lists.writePending());
    QVERIFY(lists.save(true));
    QCOMPARE(dir.readList(QStringLiteral("address.txt")), QStringList{QStringLiteral("旧")});
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("elseinfor.txt"))));

    QVERIFY(lists.load());
    QVERIFY(lists.isLoaded());
    QCOMPARE(shown(lists), (QVector<QStringList>{{QStringLiteral("旧")}, {}}));
    QVERIFY(!lists.writePending());
}

void TestWaitingLists::writtenShortlyAfterEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("infos");
    QTest::addColumn<bool>("journalOnly"); // the list file itself stays as it was
    // Every row starts from b a b c beside 注b 注a 注b 注c.
    QTest::newRow("add") << "add" << QStringList{"b", "a", "b", "c", "d"} << QStringList{"注b", "注a", "注b", "注c"}
                         << false;
    QTest::newRow("dedupe") << "dedupe" << QStringList{"a", "b", "c"} << QStringList{"注a", "注b", "注c"} << false;
    QTest::newRow("remove rows") << "remove" << QStringList{"a", "c"} << QStringList{"注a", "注c"} << false;
    QTest::newRow("clear") << "clear" << QStringList{} << QStringList{} << false;
    QTest::newRow("import block") << "import" << QStringList{"b", "a", "b", "c", "d", "e"}
                                  << QStringList{"注b", "注a", "注b", "注c", "注d", ""} << false;
    QTest::newRow("import cell with a line break") << "importBreak" << QStringList{"b", "a", "b", "c", "d e"}
                                                   << QStringList{"注b", "注a", "注b", "注c", "注 d"} << false;
    QTest::newRow("paste") << "paste" << QStringList{"b", "a", "b", "c", "d", "e", "", "f"}
                           << QStringList{"注b", "注a", "注b", "注c"} << false;
    QTest::newRow("put back") << "putBack" << QStringList{"b", "a", "b", "c", "x", "y"}
                              << QStringList{"注b", "注a", "注b", "注c", "注x", ""} << false;
    QTest::newRow("edited line") << "edit" << QStringList{"b", "A", "b", "c"} << QStringList{"注b", "注a", "注b", "注c"}
                                 << false;
    QTest::newRow("pass takes the first")
        << "take" << QStringList{"a", "b", "c"} << QStringList{"注a", "注b", "注c"} << true;
}

void TestWaitingLists::writtenShortlyAfterEdits()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, infos);
    QFETCH(bool, journalOnly);
    TempAppDir dir(TempAppDir::WithoutStore);
    const QStringList startAddresses{"b", "a", "b", "c"};
    dir.writeList(QStringLiteral("address.txt"), startAddresses);
    dir.writeList(QStringLiteral("elseinfor.txt"), {"注b", "注a", "注b", "注c"});
    WaitingLists lists(listPaths(dir));
    QVERIFY(lists.load());
    QSignalSpy written(&lists, &WaitingLists::written);
    QSignalSpy failed(&lists, &WaitingLists::writeFailed);

    if (edit == "add") {
        lists.add("d");
    } else if (edit == "dedupe") {
        lists.deduplicate();
    } else if (edit == "remove") {
        lists.removeRows({2, 0, 2});
    } else if (edit == "clear") {
        lists.clear();
    } else if (edit == "import") {
        lists.list(0)->stage(u"d");
        lists.list(0)->stage(u"e");
        lists.list(1)->stage(u"注d");
        lists.list(1)->stage(u"");
        lists.appendStaged(2);
    } else if (edit == "importBreak") {
        lists.list(0)->stage(u"d\r\ne");
        lists.list(1)->stage(u"注\nd");
        lists.appendStaged(2);
    } else if (edit == "paste") {
        QCOMPARE(lists.paste("d\r\ne\n\nf\r\n"), 4);
    } else if (edit == "putBack") {
        (void)lists.putBack({{"x", "注x"}, {"y"}});
    } else if (edit == "edit") {
        QVERIFY(lists.list(0)->setData(lists.list(0)->index(1), "A"));
    } else if (edit == "take") {
        (void)PassItem(lists.list(0), lists.partners(), 0).consume();
    }
    QCOMPARE(shown(lists), (QVector<QStringList>{addresses, infos}));
    // Nothing is written at once: a burst of edits is written together.
    QVERIFY(lists.writePending());
    QTRY_VERIFY(!lists.writePending());
    QVERIFY(!written.isEmpty());
    QVERIFY(failed.isEmpty());
    QCOMPARE(written.first().first().toString(), dir.file(QStringLiteral("address.txt")));
    QCOMPARE(reloaded(dir), (QVector<QStringList>{addresses, infos}));
    if (journalOnly)
        QCOMPARE(dir.readList(QStringLiteral("address.txt")), startAddresses);
    else
        QCOMPARE(dir.readList(QStringLiteral("address.txt")), addresses);
}

void TestWaitingLists::putBackAndTakeBack_data()
{
    QTest::addColumn<QStringList>("infos"); // beside the addresses a, b, c
    QTest::addColumn<QStringList>("rowInfos");
    QTest::addColumn<QStringList>("infosAfter");
    QTest::newRow("partner in use") << QStringList{"注a"} << QStringList{"", "注y"}
                                    << QStringList{"注a", "", "", "", "注y"};
    QTest::newRow("partner gets text") << QStringList{} << QStringList{"注x", ""} << QStringList{"", "", "", "注x", ""};
    QTest::newRow("partner stays unused") << QStringList{} << QStringList{"", ""} << QStringList{};
}

void TestWaitingLists::putBackAndTakeBack()
{
    QFETCH(QStringList, infos);
    QFETCH(QStringList, rowInfos);
    QFETCH(QStringList, infosAfter);
    TempAppDir dir(TempAppDir::WithoutStore);
    WaitingLists lists(listPaths(dir));
    QVERIFY(lists.load());
    lists.list(0)->setItems({"a", "b", "c"});
    lists.list(1)->setItems(infos);
    const std::function<void()> takeBack = lists.putBack({{"x", rowInfos.at(0)}, {"y", rowInfos.at(1)}});
    QCOMPARE(shown(lists), (QVector<QStringList>{{"a", "b", "c", "x", "y"}, infosAfter}));
    takeBack();
    QCOMPARE(shown(lists), (QVector<QStringList>{{"a", "b", "c"}, infos}));
}

void TestWaitingLists::sortedListTakesBackFromItsPlaces()
{
    // The coordinate list alone: lines put back go to their sorted places, and come out from there.
    TempAppDir dir(TempAppDir::WithoutStore);
    WaitingLists lists({dir.file(QStringLiteral("ll.txt"))});
    QVERIFY(lists.load());
    lists.list(0)->setItems({"3,3", "1,1", "5,5"});
    lists.deduplicate();
    const std::function<void()> takeBack = lists.putBack({{"4,4"}, {"0,0"}, {"2\n,2"}});
    QCOMPARE(lists.list(0)->toStringList(), QStringList({"0,0", "1,1", "2 ,2", "3,3", "4,4", "5,5"}));
    takeBack();
    QCOMPARE(lists.list(0)->toStringList(), QStringList({"1,1", "3,3", "5,5"}));
}

void TestWaitingLists::linksKeepTheirLines()
{
    // The coordinate list with its links to kept sheet rows, off screen: while
    // no line has a link the sorted list adds at its sorted places; lines put
    // back with links go to the end beside them; 去重 keeps lines of different
    // sheet rows and drops a pair only when both lines repeat.
    TempAppDir dir(TempAppDir::WithoutStore);
    WaitingLists lists({dir.file(QStringLiteral("ll.txt")), dir.file(QStringLiteral("llsource.txt"))});
    lists.setPairedWhenUnused(false);
    QVERIFY(lists.load());
    lists.list(0)->setItems({"3,3", "1,1"});
    lists.deduplicate();
    lists.add(QStringLiteral("2,2"));
    QCOMPARE(lists.list(0)->toStringList(), QStringList({"1,1", "2,2", "3,3"}));
    QVERIFY(lists.list(1)->isEmpty());
    (void)lists.putBack({{"0,0", "17"}, {"3,3", "18"}, {"0,0", "17"}});
    QCOMPARE(lists.list(0)->toStringList(), QStringList({"1,1", "2,2", "3,3", "0,0", "3,3", "0,0"}));
    QCOMPARE(lists.list(1)->toStringList(), QStringList({"", "", "", "17", "18", "17"}));
    lists.deduplicate();
    QCOMPARE(lists.list(0)->toStringList(), QStringList({"0,0", "1,1", "2,2", "3,3", "3,3"}));
    QCOMPARE(lists.list(1)->toStringList(), QStringList({"17", "", "", "", "18"}));
    QVERIFY(lists.save());
    QCOMPARE(reloadedFrom({dir.file(QStringLiteral("ll.txt")), dir.file(QStringLiteral("llsource.txt"))}),
             QVector<QStringList>({lists.list(0)->toStringList(), lists.list(1)->toStringList()}));
}

void TestWaitingLists::pastedLinesAreEntries()
{
    // 100,000 pasted lines: 100,000 entries in one insertion, each beside an
    // empty other-info line after a restart.
    TempAppDir dir(TempAppDir::WithoutStore);
    dir.writeList(QStringLiteral("address.txt"), {"a", "b"});
    dir.writeList(QStringLiteral("elseinfor.txt"), {"注a"});
    WaitingLists lists(listPaths(dir));
    QVERIFY(lists.load());
    QStringList pasted;
    for (int i = 0; i < 100000; ++i)
        pasted.append(QStringLiteral("粘贴%1").arg(i));
    QSignalSpy inserted(lists.list(0), &QAbstractItemModel::rowsInserted);
    QCOMPARE(lists.paste(pasted.join("\r\n")), 100000);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(lists.list(0)->count(), 100002);
    QCOMPARE(lists.list(1)->toStringList(), QStringList({"注a", ""}));
    QTRY_VERIFY(!lists.writePending());
    const QVector<QStringList> after = reloaded(dir);
    QCOMPARE(after.at(0), QStringList({"a", "b"}) + pasted);
    QCOMPARE(after.at(1), QStringList({"注a", ""}));
}

void TestWaitingLists::failedWriteNamesTheListAndIsMadeAgain_data()
{
    QTest::addColumn<bool>("take"); // the change only needs the journal
    QTest::newRow("list rewritten") << false;
    QTest::newRow("journal entry") << true;
}

void TestWaitingLists::failedWriteNamesTheListAndIsMadeAgain()
{
    QFETCH(bool, take);
    TempAppDir dir(TempAppDir::WithoutStore);
    const QString path = dir.file(QStringLiteral("address.txt"));
    dir.writeList(QStringLiteral("address.txt"), {"甲", "乙", "丙"});
    dir.writeList(QStringLiteral("elseinfor.txt"), {"注甲", "注乙", "注丙"});
    WaitingLists lists(listPaths(dir));
    QVERIFY(lists.load());
    QSignalSpy written(&lists, &WaitingLists::written);
    QSignalSpy failed(&lists, &WaitingLists::writeFailed);
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(dir.dbPath(), readOnly));
    const auto writable = qScopeGuard([&] { QFile::setPermissions(dir.dbPath(), readOnly | QFile::WriteOwner); });
    auto change = [&] {
        if (take)
            (void)PassItem(lists.list(0), lists.partners(), 0).consume();
        else
            lists.add("丁");
    };

    change();
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(0).toString(), path);
    const QString message = failed.first().at(1).value<Failure>().message;
    QVERIFY2(message.startsWith(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral(".new")), qPrintable(message));
    QVERIFY(written.isEmpty());
    // A close in the meantime is told the same.
    const Outcome saved = lists.save(true);
    QVERIFY(!saved);
    QVERIFY2(saved.failure().message.startsWith(QDir::toNativeSeparators(path)), qPrintable(saved.failure().message));

    // Writable again: the next change writes every change kept meanwhile.
    QVERIFY(QFile::setPermissions(dir.dbPath(), readOnly | QFile::WriteOwner));
    change();
    QVERIFY(written.wait());
    QCOMPARE(written.first().first().toString(), path);
    const QStringList expected = take ? QStringList{"丙"} : QStringList{"甲", "乙", "丙", "丁", "丁"};
    QCOMPARE(reloaded(dir).first(), expected);
    QCOMPARE(reloaded(dir).last(), (take ? QStringList{"注丙"} : QStringList{"注甲", "注乙", "注丙"}));
    QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
}

int TestWaitingLists::runChild(const TempAppDir& dir, quint32 seed, int killStep, QByteArray* out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--work-lists"), dir.path(), QString::number(seed), QString::number(killStep)});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    *out = child.readAllStandardOutput();
    return child.exitCode();
}

void TestWaitingLists::endedBetweenAnyTwoStepsLosesNothing()
{
    // The seed picks the script and the kill points; REVIV_KILL_SEED=<seed> replays a failure.
    bool given = false;
    const quint32 seed = qEnvironmentVariable("REVIV_KILL_SEED").toUInt(&given);
    const quint32 used = given ? seed : QRandomGenerator::global()->generate();
    qInfo("kill seed %u (REVIV_KILL_SEED=%u replays it)", used, used);
    QRandomGenerator points(used);

    QStringList startAddresses;
    QStringList startInfos;
    for (int id = 0; id < StartLines; ++id) {
        startAddresses.append(address(id));
        startInfos.append(info(id));
    }
    // The files as a long pass left them: 4,090 lines done, recorded for both
    // lists, so that a few items in the lists are written whole again.
    QStringList doneLines;
    for (int i = 0; i < DoneLines; ++i)
        doneLines.append(QStringLiteral("旧%1").arg(i));
    auto prepared = [&](TempAppDir& dir) {
        dir.writeList(QStringLiteral("address.txt"), doneLines + startAddresses);
        dir.writeList(QStringLiteral("elseinfor.txt"), doneLines + startInfos);
        const QByteArray done = QByteArray::number(DoneLines);
        dir.writeBytes(
            QStringLiteral("address.done"),
            done + ' ' + QByteArray::number(QFileInfo(dir.file(QStringLiteral("address.txt"))).size()) + ' ' + done
                + ' ' + QByteArray::number(QFileInfo(dir.file(QStringLiteral("elseinfor.txt"))).size()) + " C\r\n");
    };
    // Every line the program was given is waiting, stored or deleted by the
    // user; a line is both waiting and stored only when it was taken by the
    // step that was cut short; each other-info line is beside its address.
    auto check = [&](const TempAppDir& dir, const QString& when) {
        const QVector<QStringList> lists = reloaded(dir);
        const QStringList& waiting = lists.at(0);
        const QStringList& infos = lists.at(1);
        const QStringList storedLines = logged(dir, QStringLiteral("stored.log"));
        const QSet<QString> stored(storedLines.cbegin(), storedLines.cend());
        const QStringList deleted = logged(dir, "removed.log");
        const QSet<QString> waitingSet(waiting.cbegin(), waiting.cend());
        QVERIFY2(waitingSet.size() == waiting.size(), qPrintable(when + ": a line is waiting twice"));
        QVERIFY2(!waiting.join(QString()).contains(QStringLiteral("旧"))
                     && !infos.join(QString()).contains(QStringLiteral("旧")),
                 qPrintable(when + ": lines done long ago are waiting again"));
        for (const QString& line : startAddresses + logged(dir, "confirmed.log"))
            QVERIFY2(waitingSet.contains(line) || stored.contains(line) || deleted.contains(line),
                     qPrintable(when + ": " + line + " is neither waiting nor stored"));
        QVERIFY2(QSet<QString>(waitingSet).intersect(stored).size() <= 1,
                 qPrintable(when + ": stored lines are waiting again"));
        for (int row = 0; row < infos.size(); ++row) {
            const QString partner = row < waiting.size()
                                        ? QString(waiting.at(row)).replace(QStringLiteral("地址"), QStringLiteral("注"))
                                        : QString();
            QVERIFY2(infos.at(row).isEmpty() || infos.at(row) == partner,
                     qPrintable(QStringLiteral("%1: %2 beside %3").arg(when, infos.at(row), waiting.value(row))));
        }
    };

    // The whole script once, to count its steps.
    QByteArray said;
    int steps = 0;
    {
        TempAppDir dir(TempAppDir::WithoutStore);
        prepared(dir);
        QCOMPARE(runChild(dir, used, 0, &said), 0);
        QVERIFY(said.startsWith("steps "));
        steps = said.mid(6).trimmed().toInt();
        QVERIFY(steps > 20);
        check(dir, QStringLiteral("at the end"));
    }
    for (int round = 0; round < 16; ++round) {
        // Every other kill among the first steps: the resumed pass and its rewrite.
        const int killStep = 1 + int(points.bounded(round % 2 ? qMin(steps, 40) : steps));
        TempAppDir dir(TempAppDir::WithoutStore);
        prepared(dir);
        QCOMPARE(runChild(dir, used, killStep, &said), KilledExit);
        check(dir, QStringLiteral("seed %1, ended before step %2 of %3").arg(used).arg(killStep).arg(steps));
        if (QTest::currentTestFailed())
            return;
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--work-lists")
        return workLists(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt(), QByteArray(argv[4]).toInt());
    TestWaitingLists test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_waitinglists.moc"
