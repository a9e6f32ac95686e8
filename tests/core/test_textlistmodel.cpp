// The compact line store behind the list boxes: its lines, rows and tags after
// long runs of the edits a pass and a user make (the first line taken again and
// again, lines inserted, edited, sorted, thinned), checked against a plain
// string list that does the same; blocks of appended lines; text of every kind.

#include "core/TextListModel.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

// What the store must behave like: one string and one tag per line.
struct PlainList
{
    QStringList lines;
    QVector<quint64> tags;

    void insert(int row, const QString& line)
    {
        lines.insert(row, line);
        tags.insert(row, 0);
    }
    void removeAt(int row)
    {
        lines.removeAt(row);
        tags.removeAt(row);
    }
    int rowOfTag(quint64 tag) const { return int(tags.indexOf(tag)); }
};

QString lineOf(QRandomGenerator& random, int length)
{
    // Latin, Chinese and a character outside the basic plane, at random.
    static const QStringList pieces{"a", "Z", "9", ",", " ", "北", "京", "市", QString::fromUtf8("𠮷"), "é"};
    QString line;
    for (int i = 0; i < length; ++i)
        line += pieces.at(int(random.bounded(pieces.size())));
    return line;
}

} // namespace

class TestTextListModel : public QObject
{
    Q_OBJECT

private slots:
    void editsMatchAPlainList_data();
    void editsMatchAPlainList();
    void editAfterTakingTheFront();
    void appendedBlocks();
    void stagedLinesWaitForTheirBlock();
    void anyTextSurvives_data();
    void anyTextSurvives();
    void tagsFollowSortingAndThinning();
    void everyWayInKeepsOneLine_data();
    void everyWayInKeepsOneLine();
    void sortedListKeepsBlocksSorted_data();
    void sortedListKeepsBlocksSorted();
    void manyRowsRemovedAtOnce();
};

void TestTextListModel::editsMatchAPlainList_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<int>("frontTaken");
    QTest::newRow("short list") << 20 << 5 << 15;
    // Enough taken lines that their references are dropped and their text reclaimed.
    QTest::newRow("long list, most taken") << 30000 << 60 << 24000;
    QTest::newRow("long list, a few taken") << 12000 << 30 << 300;
}

void TestTextListModel::editsMatchAPlainList()
{
    QFETCH(int, lines);
    QFETCH(int, lineLength);
    QFETCH(int, frontTaken);
    QRandomGenerator random(lines * 31 + frontTaken);
    TextListModel list;
    // The tester walks the whole model at every change: on the short list only.
    std::unique_ptr<QAbstractItemModelTester> tester;
    if (lines < 100)
        tester =
            std::make_unique<QAbstractItemModelTester>(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    PlainList plain;
    for (int i = 0; i < lines; ++i)
        plain.lines.append(QString::number(i) + lineOf(random, int(random.bounded(lineLength))));
    plain.tags = QVector<quint64>(lines, 0);
    list.setItems(plain.lines);

    auto tagRow = [&](int row) {
        const quint64 tag = list.tag(row);
        QVERIFY(tag != 0);
        QCOMPARE(list.tag(row), tag); // the same line keeps its tag
        plain.tags[row] = tag;
    };
    // A pass: tag the first line, the user adds lines meanwhile, the tagged line goes.
    for (int i = 0; i < frontTaken; ++i) {
        tagRow(0);
        const quint64 taken = plain.tags.at(0);
        if (i % 7 == 0) {
            list.insert(0, "插到最前" + QString::number(i));
            plain.insert(0, "插到最前" + QString::number(i));
        }
        if (i % 11 == 0) {
            const int row = int(random.bounded(plain.lines.size() + 1));
            list.insert(row, "插入" + QString::number(i));
            plain.insert(row, "插入" + QString::number(i));
        }
        QCOMPARE(list.rowOfTag(taken), plain.rowOfTag(taken));
        QVERIFY(list.removeTagged(taken));
        plain.removeAt(plain.rowOfTag(taken));
        QVERIFY(!list.removeTagged(taken));
    }
    QCOMPARE(list.count(), int(plain.lines.size()));
    QCOMPARE(list.toStringList(), plain.lines);

    // Lines edited, removed in the middle, tagged anywhere.
    for (int i = 0; i < 50 && !plain.lines.isEmpty(); ++i) {
        const int row = int(random.bounded(plain.lines.size()));
        switch (i % 4) {
        case 0:
            QVERIFY(list.setData(list.index(row), "改" + lineOf(random, 40)));
            plain.lines[row] = list.at(row);
            QVERIFY(plain.lines.at(row).startsWith("改"));
            break;
        case 1:
            list.removeAt(row);
            plain.removeAt(row);
            break;
        default:
            tagRow(row);
        }
    }
    QCOMPARE(list.toStringList(), plain.lines);
    for (quint64 tag : plain.tags)
        if (tag != 0)
            QCOMPARE(list.rowOfTag(tag), plain.rowOfTag(tag));

    // Sorting keeps every line and every tag with its line.
    list.setSorted();
    QCOMPARE(list.count(), int(plain.lines.size()));
    for (int i = 0; i < plain.lines.size(); ++i) {
        if (plain.tags.at(i) != 0)
            QCOMPARE(list.at(list.rowOfTag(plain.tags.at(i))), plain.lines.at(i));
    }
    QStringList sortedCopy = list.toStringList();
    QStringList plainSorted = plain.lines;
    std::sort(sortedCopy.begin(), sortedCopy.end());
    std::sort(plainSorted.begin(), plainSorted.end());
    QCOMPARE(sortedCopy, plainSorted);
    // A line added in sorted mode goes to its place.
    const int at = list.add("北京市");
    QCOMPARE(list.at(at), QStringLiteral("北京市"));
    QCOMPARE(list.count(), int(plain.lines.size()) + 1);

    // Everything taken from the front: empty, and usable again.
    while (!list.isEmpty())
        list.removeAt(0);
    list.append("又一行");
    QCOMPARE(list.toStringList(), QStringList{"又一行"});
}

void TestTextListModel::editAfterTakingTheFront()
{
    TextListModel list;
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines.append(QStringLiteral("北京市海淀区第%1号").arg(i));
    list.setItems(lines);
    for (int i = 0; i < 6000; ++i)
        list.removeAt(0);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QVERIFY(list.setData(list.index(2), "上海市"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 2);
    QCOMPARE(list.at(2), QStringLiteral("上海市"));
    QCOMPARE(list.data(list.index(2)).toString(), QStringLiteral("上海市"));
    QCOMPARE(list.at(1), lines.at(6001));
    QCOMPARE(list.at(3), lines.at(6003));
    QCOMPARE(list.count(), 4000);
    QCOMPARE(list.at(4000), QString()); // past the end
}

void TestTextListModel::appendedBlocks()
{
    TextListModel list;
    list.setItems({"已有"});
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QStringList all{"已有"};
    for (int block = 0; block < 3; ++block) {
        QStringList lines;
        for (int i = 0; i < 40000; ++i)
            lines.append(QStringLiteral("%1,%2").arg(116.0 + i * 1e-6, 0, 'f', 6).arg(block));
        list.appendItems(lines);
        all += lines;
    }
    list.appendItems({});
    QCOMPARE(inserted.size(), 3); // one insertion per block, none for an empty one
    QCOMPARE(inserted.at(1).at(1).toInt(), 40001);
    QCOMPARE(inserted.at(1).at(2).toInt(), 80000);
    QCOMPARE(list.count(), 120001);
    QCOMPARE(list.at(40000), all.at(40000));
    QCOMPARE(list.at(40001), all.at(40001));
    QCOMPARE(list.toStringList(), all);
    QStringList streamed;
    list.forEachLine([&](QStringView line) { streamed.append(line.toString()); });
    QCOMPARE(streamed, all);
}

void TestTextListModel::stagedLinesWaitForTheirBlock()
{
    // An import stages its rows while a pass takes lines from the front.
    TextListModel list;
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines.append(QString::number(i) + QString(100, QChar(0x4E2D)));
    list.setItems(lines);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.stage(QStringLiteral("导入一"));
    list.stage(QString());
    list.stage(QString::fromUtf8("导入𠮷"));
    QCOMPARE(list.stagedCount(), 3);
    QCOMPARE(list.count(), 20000); // not shown before their block
    for (int i = 0; i < 19999; ++i)
        list.removeAt(0);
    QCOMPARE(inserted.size(), 0);
    list.appendStaged();
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(list.stagedCount(), 0);
    QCOMPARE(list.toStringList(), QStringList({lines.last(), "导入一", "", QString::fromUtf8("导入𠮷")}));
    list.appendBlank(2);
    QCOMPARE(list.count(), 6);
    QCOMPARE(list.at(5), QString(""));
    // With the blocks settled, taking lines reclaims their space and keeps the rest.
    for (int i = 0; i < 3; ++i)
        list.removeAt(0);
    QCOMPARE(list.toStringList(), QStringList({QString::fromUtf8("导入𠮷"), "", ""}));
}

void TestTextListModel::anyTextSurvives_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << QString("");
    QTest::newRow("ascii") << QString("116.30814954222,39.9");
    QTest::newRow("chinese") << QString("北京市海淀区中关村大街1号");
    QTest::newRow("outside the basic plane") << QString::fromUtf8("𠮷野家 🍜 䢺");
    QTest::newRow("lone high surrogate") << (QString("a") + QChar(0xD842) + QString("b"));
    QTest::newRow("lone low surrogate at the end") << (QString("x") + QChar(0xDFB7));
    QTest::newRow("two-byte and three-byte edges")
        << (QString(QChar(0x7F)) + QChar(0x80) + QChar(0x7FF) + QChar(0x800) + QChar(0xFFFF));
    QTest::newRow("long line") << QString(70000, QChar(0x4E2D));
}

void TestTextListModel::anyTextSurvives()
{
    QFETCH(QString, line);
    TextListModel list;
    list.setItems({line, "next"});
    list.append(line);
    list.insert(1, line);
    QVERIFY(list.setData(list.index(2), line));
    QCOMPARE(list.toStringList(), QStringList({line, line, line, line}));
    QVERIFY(!list.at(0).isNull());
    // Equal lines are equal, and only they: a neighbour one character apart stays.
    list.append(line + QChar(0xD842));
    list.removeAdjacentDuplicates();
    QCOMPARE(list.toStringList(), QStringList({line, line + QChar(0xD842)}));
}

void TestTextListModel::tagsFollowSortingAndThinning()
{
    TextListModel list;
    list.setItems({"c", "b", "a", "b", "c"});
    list.removeAt(0); // b a b c
    const quint64 a = list.tag(1);
    const quint64 secondB = list.tag(2);
    const quint64 c = list.tag(3);
    list.deduplicate(); // a b c: the first "b" stays, the tagged second one goes
    QCOMPARE(list.toStringList(), QStringList({"a", "b", "c"}));
    QCOMPARE(list.rowOfTag(a), 0);
    QCOMPARE(list.rowOfTag(secondB), -1);
    QCOMPARE(list.rowOfTag(c), 2);
    list.reorder({2, 0});
    QCOMPARE(list.toStringList(), QStringList({"c", "a"}));
    QCOMPARE(list.rowOfTag(c), 0);
    QCOMPARE(list.rowOfTag(a), 1);
    list.insert(0, "z");
    QVERIFY(list.removeTagged(a));
    QCOMPARE(list.toStringList(), QStringList({"z", "c"}));
}

void TestTextListModel::everyWayInKeepsOneLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("CR LF") << QString("北京市\r\n海淀区") << QString("北京市 海淀区");
    QTest::newRow("LF (Alt+Enter)") << QString("北京市\n海淀区") << QString("北京市 海淀区");
    QTest::newRow("lone CR") << QString("a\rb") << QString("a b");
    QTest::newRow("two breaks") << QString("a\n\r\nb") << QString("a  b");
    QTest::newRow("break at the end") << QString("a\r\n") << QString("a ");
    QTest::newRow("vertical tab and form feed") << QString("a\vb\fc") << QString("a b c");
    QTest::newRow("NEL, line and paragraph separators")
        << (QString("a") + QChar(0x85) + "b" + QChar(0x2028) + "c" + QChar(0x2029) + "d") << QString("a b c d");
    QTest::newRow("no break") << QString("a\tb") << QString("a\tb");
}

void TestTextListModel::everyWayInKeepsOneLine()
{
    // Whatever way a text comes in (a loaded file, a typed line, an import's
    // staged cell, a block, an edit), the list holds it as one line.
    QFETCH(QString, text);
    QFETCH(QString, line);
    TextListModel list;
    list.setItems({text});
    list.append(text);
    list.insert(0, text);
    list.appendItems({text});
    list.stage(text);
    list.appendStaged();
    list.appendItems({"x"});
    QVERIFY(list.setData(list.index(5), text));
    QCOMPARE(list.toStringList(), QStringList(6, line));
    QStringList written;
    list.forEachLine([&](QStringView l) { written.append(l.toString()); });
    QCOMPARE(TextList::decode(TextList::encode(written)), QStringList(6, line));
}

void TestTextListModel::sortedListKeepsBlocksSorted_data()
{
    QTest::addColumn<bool>("paired");
    QTest::newRow("one list") << false;
    QTest::newRow("paired lists keep the order") << true;
}

void TestTextListModel::sortedListKeepsBlocksSorted()
{
    QFETCH(bool, paired);
    // Sorted lists follow the user's collation, letter case ignored.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    TextListModel list;
    list.setPaired(paired);
    list.setItems({"d", "b", "f"});
    list.deduplicate(); // b d f
    const quint64 d = list.tag(1);
    QList<int> rows;
    list.appendItems({"e", "a", "b", "B"}, &rows);
    list.stage(u"c");
    list.stage(u"z");
    list.appendStaged();
    if (paired) {
        QCOMPARE(list.toStringList(), QStringList({"b", "d", "f", "e", "a", "b", "B", "c", "z"}));
        QCOMPARE(rows, QList<int>({3, 4, 5, 6}));
        QCOMPARE(list.rowOfTag(d), 1);
        return;
    }
    // Each at its sorted place, after the lines equal to it, as a typed line goes.
    QCOMPARE(list.toStringList(), QStringList({"a", "b", "b", "B", "c", "d", "e", "f", "z"}));
    QCOMPARE(rows, QList<int>({5, 0, 2, 3})); // where they went in that block
    QCOMPARE(list.rowOfTag(d), 5);
    QVERIFY(list.removeTagged(d));
    QCOMPARE(list.add("dd"), 5);
}

void TestTextListModel::manyRowsRemovedAtOnce()
{
    TextListModel list;
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines.append(QString::number(i));
    list.setItems(lines);
    list.removeAt(0); // a pass took the first line
    lines.removeFirst();
    const quint64 kept = list.tag(4000);
    const quint64 gone = list.tag(9);
    QList<int> rows;
    for (int row = 4998; row >= 0; row -= 3)
        rows.append(row);
    rows.append(-1);
    rows.append(7000);
    rows.append(rows.first());
    list.removeRows(rows);
    QStringList left;
    for (int i = 0; i < lines.size(); ++i)
        if (!rows.contains(i))
            left.append(lines.at(i));
    QCOMPARE(list.toStringList(), left);
    QCOMPARE(list.at(list.rowOfTag(kept)), lines.at(4000));
    QCOMPARE(list.rowOfTag(gone), -1);
}

QTEST_GUILESS_MAIN(TestTextListModel)
#include "test_textlistmodel.moc"
