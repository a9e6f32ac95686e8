// The journal of the waiting lists: a pass step records the lines it took from
// the front instead of rewriting a list of a million lines. Its rules on files,
// the one record of the paired lists (addresses and other info), and the files
// a write cut short leaves behind.

#include "LoadedLists.h"
#include "TempAppDir.h"
#include "core/ListJournal.h"
#include "core/TextList.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

QStringList loaded(const QString& path)
{
    QStringList items;
    qint64 fileLines = 0;
    if (!ListJournal::load(path, &items, &fileLines))
        return {"<unreadable>"};
    return items;
}

} // namespace

class TestListJournal : public QObject
{
    Q_OBJECT

private slots:
    void journalApplied_data();
    void journalApplied();
    void wholeWriteDropsJournal();
    void pairedRecord_data();
    void pairedRecord();
    void pairedWriteReadsBack();
    void halfDoneWriteFinishedFirst();
};

void TestListJournal::journalApplied_data()
{
    QTest::addColumn<QString>("journal"); // "" for none, "size" for the file's own size
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"甲", "乙", "丙", "丁"};
    QTest::newRow("no journal") << "" << all;
    QTest::newRow("two done") << "2 size" << QStringList{"丙", "丁"};
    QTest::newRow("all done") << "4 size" << QStringList{};
    QTest::newRow("another file's journal") << "2 9999" << all;
    QTest::newRow("more done than lines") << "5 size" << all;
    QTest::newRow("garbage") << "两行" << all;
}

void TestListJournal::journalApplied()
{
    QFETCH(QString, journal);
    QFETCH(QStringList, expected);
    TempAppDir dir;
    const QString path = dir.file("address.txt");
    QVERIFY(TextList::save(path, {"甲", "乙", "丙", "丁"}));
    if (!journal.isEmpty()) {
        QFile f(ListJournal::journalPath(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString(journal).replace("size", QString::number(QFileInfo(path).size())).toUtf8());
    }
    QStringList items;
    qint64 fileLines = 0;
    QVERIFY(ListJournal::load(path, &items, &fileLines));
    QCOMPARE(items, expected);
    QCOMPARE(fileLines, qint64(4));
}

void TestListJournal::wholeWriteDropsJournal()
{
    TempAppDir dir;
    const QString path = dir.file("ll.txt");
    QCOMPARE(ListJournal::journalPath(path), dir.file("ll.done"));
    QVERIFY(TextList::save(path, {"1,2", "3,4", "5,6"}));
    QVERIFY(ListJournal::markDone(path, 1));
    QCOMPARE(loaded(path), QStringList({"3,4", "5,6"}));
    QVERIFY(ListJournal::saveWhole(path, {"3,4", "5,6"}));
    QVERIFY(!QFile::exists(dir.file("ll.done")));
    QCOMPARE(loaded(path), QStringList({"3,4", "5,6"}));
}

void TestListJournal::pairedRecord_data()
{
    // Files as a kill or an older copy can leave them: the address journal
    // ("A" the size of address.txt, "N" that of address.txt.new, "E" that of
    // elseinfor.txt), the other-info list's own journal, and a new address
    // file waiting beside the list or already moved over it.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("infoJournal");
    QTest::addColumn<QString>("newAddresses"); // "", "waiting" or "moved"
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("infos");
    const QStringList a{"甲", "乙", "丙", "丁"};
    const QStringList e{"注甲", "注乙", "注丙", "注丁"};
    const QStringList fresh{"丙", "丁", "戊"};
    QTest::newRow("older copy: a journal per list") << "2 A"
                                                    << "1 E"
                                                    << "" << a.mid(2) << e.mid(1);
    QTest::newRow("one record, the other journal a line behind") << "2 A 2 E C"
                                                                 << "1 E"
                                                                 << "" << a.mid(2) << e.mid(2);
    QTest::newRow("one record, no other journal") << "3 A 3 E C"
                                                  << ""
                                                  << "" << a.mid(3) << e.mid(3);
    QTest::newRow("new address file not yet moved") << "0 N 2 E R"
                                                    << "2 E"
                                                    << "waiting" << fresh << e.mid(2);
    QTest::newRow("new address file moved") << "0 N 2 E R"
                                            << "2 E"
                                            << "moved" << fresh << e.mid(2);
    QTest::newRow("new file without its record") << "1 A 1 E C"
                                                 << "1 E"
                                                 << "waiting" << a.mid(1) << e.mid(1);
    QTest::newRow("other list rewritten by an older copy") << "2 A 2 999 C"
                                                           << "1 E"
                                                           << "" << a.mid(2) << e.mid(1);
}

void TestListJournal::pairedRecord()
{
    QFETCH(QString, record);
    QFETCH(QString, infoJournal);
    QFETCH(QString, newAddresses);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, infos);
    TempAppDir dir;
    const QString address = dir.file("address.txt");
    const QString info = dir.file("elseinfor.txt");
    const QString fresh = address + ".new";
    QVERIFY(TextList::save(address, {"甲", "乙", "丙", "丁"}));
    QVERIFY(TextList::save(info, {"注甲", "注乙", "注丙", "注丁"}));
    QVERIFY(TextList::save(fresh, {"丙", "丁", "戊"}));
    auto sized = [&](QString text) {
        return text.replace("A", QString::number(QFileInfo(address).size()))
            .replace("N", QString::number(QFileInfo(fresh).size()))
            .replace("E", QString::number(QFileInfo(info).size()))
            .toUtf8();
    };
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes + "\r\n") == bytes.size() + 2;
    };
    QVERIFY(write(ListJournal::journalPath(address), sized(record)));
    if (!infoJournal.isEmpty())
        QVERIFY(write(ListJournal::journalPath(info), sized(infoJournal)));
    if (newAddresses == "moved") {
        QVERIFY(QFile::remove(address));
        QVERIFY(QFile::rename(fresh, address));
    } else if (newAddresses.isEmpty()) {
        QVERIFY(QFile::remove(fresh));
    }

    const auto [gotAddresses, gotInfos] = loadedPair(address, info);
    QCOMPARE(gotAddresses, addresses);
    QCOMPARE(gotInfos, infos);
    QVERIFY(!QFile::exists(fresh)); // moved, or dropped without its record
    // The same on the next load, also when a later write was killed before
    // its record: its new file is not taken for the one moved before.
    QVERIFY(TextList::save(fresh, {"半途"}));
    QCOMPARE(loadedPair(address, info), qMakePair(addresses, infos));
    QVERIFY(!QFile::exists(fresh));
}

void TestListJournal::pairedWriteReadsBack()
{
    // A journal entry for one list and a whole rewrite of the other, in one write.
    TempAppDir dir;
    const QString address = dir.file("address.txt");
    const QString info = dir.file("elseinfor.txt");
    const QStringList infos{"注一", "注二", "注三"};
    QVERIFY(TextList::save(address, {"一", "二", "三"}));
    QFile record;
    QFile infoJournal;
    QVector<ListJournal::GroupList> group(2);
    group[0].path = address;
    group[0].mark = ListJournal::Mark{3, 1, QFileInfo(address).size()};
    group[1].path = info;
    group[1].whole = true;
    group[1].lines = [&](const TextList::LineSink& sink) {
        for (const QString& line : infos.mid(1))
            sink(line);
    };
    group[1].lineCount = 2;
    group[1].ownJournal = &infoJournal;
    QVERIFY(ListJournal::writeGroup(group, &record));
    QCOMPARE(group.at(1).mark.lines, qint64(2));
    QCOMPARE(group.at(1).mark.bytes, QFileInfo(info).size());
    QCOMPARE(loadedPair(address, info), qMakePair(QStringList({"二", "三"}), infos.mid(1)));

    // Then both journalled: a line taken from each.
    group[0].mark.done = 2;
    group[1].whole = false;
    group[1].mark.done = 1;
    QVERIFY(ListJournal::writeGroup(group, &record));
    QCOMPARE(loadedPair(address, info), qMakePair(QStringList({"三"}), infos.mid(2)));
    // An older copy reading the other list alone sees its own journal.
    QCOMPARE(loaded(info), infos.mid(2));
}

void TestListJournal::halfDoneWriteFinishedFirst()
{
    // A write stopped after its record, before its new address file was moved
    // in place; the next write (the other-info list whole) finishes it first.
    TempAppDir dir;
    const QString address = dir.file("address.txt");
    const QString info = dir.file("elseinfor.txt");
    QVERIFY(TextList::save(address, {"甲", "乙", "丙", "丁"}));
    QVERIFY(TextList::save(info, {"注丙", "注丁", "注戊"}));
    QVERIFY(TextList::save(address + ".new", {"丙", "丁", "戊"}));
    const qint64 freshSize = QFileInfo(address + ".new").size();
    QFile pending(ListJournal::journalPath(address));
    QVERIFY(pending.open(QIODevice::WriteOnly));
    pending.write(QByteArray::number(0) + ' ' + QByteArray::number(freshSize) + " 0 "
                  + QByteArray::number(QFileInfo(info).size()) + " R\r\n");
    pending.close();

    QFile record;
    QVector<ListJournal::GroupList> group(2);
    group[0].path = address;
    group[0].mark = ListJournal::Mark{3, 1, freshSize}; // its first line taken since
    group[1].path = info;
    group[1].whole = true;
    group[1].lines = [](const TextList::LineSink& sink) {
        sink(u"注丁");
        sink(u"新注");
    };
    group[1].lineCount = 2;
    QVERIFY(ListJournal::writeGroup(group, &record));
    QVERIFY(!QFile::exists(address + ".new"));
    QCOMPARE(loadedPair(address, info), qMakePair(QStringList({"丁", "戊"}), QStringList({"注丁", "新注"})));
}

QTEST_GUILESS_MAIN(TestListJournal)

#include "test_listjournal.moc"
