// The data folder's file conventions: GBK text, CR LF lines, text lists whose
// empty lines are items, INI files that keep what they do not change.

#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/TextList.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    void gbkRoundTrip();
    void beyondGbk_data();
    void beyondGbk();
    void gbkMatchesQtConverter();
    void everyCharacterSurvives();
    void textListBytes_data();
    void textListBytes();
    void textListDecode_data();
    void textListDecode();
    void textListSaveFailureKeepsFile();
    void iniDefaults();
    void iniBooleans_data();
    void iniBooleans();
    void iniWriteKeepsTheRest();
    void iniFreshFileBytes();
};

void TestDataFiles::gbkRoundTrip()
{
    const QString text = QStringLiteral("北京市海淀区");
    const QByteArray bytes = QByteArray::fromHex("B1B1BEA9CAD0BAA3B5EDC7F8");
    // lossy and ok start at the opposite of the expected value, which proves the functions set
    // them rather than leave them untouched.
    bool lossy = true;
    QCOMPARE(Gbk::encode(text, &lossy), bytes);
    QVERIFY(!lossy);
    bool ok = false;
    QCOMPARE(Gbk::decode(bytes, &ok), text);
    QVERIFY(ok);
    // A lead byte cut off at the end is an error, not silently dropped.
    Gbk::decode(bytes.left(3), &ok);
    QVERIFY(!ok);
}

void TestDataFiles::beyondGbk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // GBK text keeps its GBK bytes; the rest takes GB18030 four-byte codes.
    QTest::newRow("ideograph of extension A")
        << QStringLiteral("四川省䢺村")
        << QByteArray::fromHex("CBC4B4A8CAA1") + QByteArray::fromHex("82348838") + QByteArray::fromHex("B4E5");
    QTest::newRow("ideograph beyond the BMP") << QStringLiteral("𠮷家") << QByteArray::fromHex("9534B235BCD2");
    QTest::newRow("euro sign stays one byte") << QStringLiteral("€1")
                                              << QByteArray("\x80"
                                                            "1");
    // GB18030 gives these the two-byte codes GBK uses for private-use characters.
    QTest::newRow("radical and description character")
        << QStringLiteral("⺁⿰") << QByteArray::fromHex("8336C9348336C832");
    QTest::newRow("private-use character of GBK") << QString(QChar(0xE815)) << QByteArray::fromHex("FE50");
}

void TestDataFiles::beyondGbk()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    bool lossy = true;
    // Compared as hex so that a mismatch prints readable bytes.
    QCOMPARE(Gbk::encode(text, &lossy).toHex(), bytes.toHex());
    QVERIFY(!lossy);
    bool ok = false;
    QCOMPARE(Gbk::decode(bytes, &ok), text);
    QVERIFY(ok);
    // A four-byte code cut off at the end is an error.
    Gbk::decode(bytes + QByteArray::fromHex("8234"), &ok);
    QVERIFY(!ok);
}

void TestDataFiles::gbkMatchesQtConverter()
{
    // Every BMP character GBK holds is written as Qt's own GBK converter writes
    // it (including the single-byte euro sign).
    QString all;
    QStringEncoder reference("GBK", QStringConverter::Flag::Stateless);
    // Keeps each BMP character the reference encoder turns into something other than its '?'
    // fallback, plus '?' itself.
    for (int u = 1; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        if (c.isSurrogate())
            continue;
        const QByteArray b = reference.encode(QStringView(&c, 1));
        if (!b.isEmpty() && (b != "?" || u == '?'))
            all.append(c);
    }
    const QByteArray ours = Gbk::encode(all);
    const QByteArray theirs = QStringEncoder("GBK", QStringConverter::Flag::Stateless).encode(all);
    // Finds the first differing byte so a failure prints eight bytes from there instead of whole
    // strings. The size check then catches one output being a prefix of the other.
    qsizetype at = 0;
    while (at < ours.size() && at < theirs.size() && ours.at(at) == theirs.at(at))
        ++at;
    QCOMPARE(ours.mid(at, 8).toHex(), theirs.mid(at, 8).toHex());
    QCOMPARE(ours.size(), theirs.size());
}

void TestDataFiles::everyCharacterSurvives()
{
    QString all;
    // Every BMP code point is taken, but only every 97th above it, which keeps the string short
    // while still spanning all planes. Lone surrogates are skipped.
    for (char32_t u = 1; u < 0x110000; u += (u < 0x10000 ? 1 : 97)) {
        if (!QChar::isSurrogate(u))
            all.append(QString::fromUcs4(&u, 1));
    }
    bool lossy = true;
    const QByteArray bytes = Gbk::encode(all, &lossy);
    QVERIFY(!lossy);
    bool ok = false;
    const QString back = Gbk::decode(bytes, &ok);
    QVERIFY(ok);
    qsizetype at = 0;
    while (at < all.size() && at < back.size() && all.at(at) == back.at(at))
        ++at;
    // Two code units from the first difference, since a character beyond the BMP takes two.
    QCOMPARE(back.mid(at, 2), all.mid(at, 2));
    QCOMPARE(back.size(), all.size());
}

void TestDataFiles::textListBytes_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("bytes");
    // An empty list writes no bytes, while one empty item writes a lone CR LF, so the two stay
    // apart on reading. Every item ends with CR LF, the last included.
    QTest::newRow("empty list") << QStringList() << QByteArray();
    QTest::newRow("one empty item") << QStringList{QString()} << QByteArray("\r\n");
    QTest::newRow("gbk and empty line") << QStringList{QStringLiteral("北京"), QString(), QStringLiteral("a b")}
                                        << QByteArray::fromHex("B1B1BEA9") + "\r\n\r\na b\r\n";
}

void TestDataFiles::textListBytes()
{
    QFETCH(QStringList, items);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    QVERIFY(TextList::save(path, items));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    // back starts non-empty, which proves load replaces the list rather than appending to it.
    QStringList back{QStringLiteral("old")};
    QVERIFY(TextList::load(path, &back));
    QCOMPARE(back, items);
}

void TestDataFiles::textListDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    // CR LF, LF or CR each end a line. A final break adds no item, but an empty line before it
    // does.
    QTest::newRow("no break at end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("trailing empty line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("leading blanks kept") << QByteArray("  a \r\n") << QStringList{"  a "};
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF\xE5\x8C\x97\xE4\xBA\xAC\r\nb")
                                    << QStringList{"北京", "b"};
    // The length is given explicitly because the UTF-16 bytes contain zeros.
    QTest::newRow("UTF-16 with BOM") << QByteArray("\xFF\xFE\x17\x53\xAC\x4E\r\0\n\0", 10) << QStringList{"北京"};
}

void TestDataFiles::textListDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QCOMPARE(TextList::decode(bytes), items);
}

void TestDataFiles::textListSaveFailureKeepsFile()
{
    QTemporaryDir dir;
    const Outcome saved = TextList::save(dir.filePath("missing/folder/list.txt"), {"a"});
    QVERIFY(!saved);
    // The failure names its kind and the file, with the reason after it.
    QCOMPARE(saved.failure().kindName(), QString("EFCreateError"));
    // The message starts with the full path followed by a full-width colon.
    QVERIFY2(saved.failure().message.startsWith(dir.filePath("missing/folder/list.txt") + QStringLiteral("：")),
             qPrintable(saved.failure().message));
    QStringList items{"kept"};
    const Outcome loaded = TextList::load(dir.filePath("nothing.txt"), &items);
    QVERIFY(!loaded);
    QCOMPARE(loaded.failure().kindName(), QString("EFOpenError"));
    QVERIFY(loaded.failure().message.contains("nothing.txt："));
    // A failed load leaves the caller's list as it was.
    QCOMPARE(items, QStringList{"kept"});
}

void TestDataFiles::iniDefaults()
{
    QTemporaryDir dir;
    // A missing file is not an error: every read returns its default.
    IniFile missing(dir.filePath("none.ini"));
    QVERIFY(!missing.exists());
    QCOMPARE(missing.value("set", "myposition", "def"), QString("def"));
    QCOMPARE(missing.boolValue("set", "ll", true), true);

    QFile f(dir.filePath("a.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[other]\r\nll=1\r\n[SET]\r\nMyPosition=" + Gbk::encode(QStringLiteral("北京市")) + "\r\n");
    f.close();
    IniFile ini(dir.filePath("a.ini"));
    // Section and key names match regardless of letter case. ll exists only under [other], so
    // reading it from set gives the default.
    QCOMPARE(ini.value("set", "myposition"), QStringLiteral("北京市")); // letter case ignored
    QCOMPARE(ini.boolValue("set", "ll", false), false);                 // key of another section
}

void TestDataFiles::iniBooleans_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    // Any non-zero integer reads as true. The rows pass false as the default, so the last two show
    // only that such values are not read as true.
    QTest::newRow("2") << QByteArray("2") << true;
    QTest::newRow("-1") << QByteArray("-1") << true;
    QTest::newRow("not a number gives the default") << QByteArray("yes") << false;
    QTest::newRow("empty gives the default") << QByteArray("") << false;
}

void TestDataFiles::iniBooleans()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    QFile f(dir.filePath("b.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[set]\r\nll=" + value + "\r\n");
    f.close();
    QCOMPARE(IniFile(dir.filePath("b.ini")).boolValue("set", "ll", false), expected);
}

void TestDataFiles::iniWriteKeepsTheRest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("; note\r\n[set]\r\nposition=0\r\nmyposition=x\r\n\r\n[grid]\r\nw=5\r\n");
    f.close();
    QVERIFY(IniFile::writeBool(path, "set", "position", true));
    QVERIFY(IniFile::write(path, "set", "extra", QStringLiteral("上海")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The changed value is rewritten in place. The new key goes at the end of its section, before
    // the blank line. The comment, the other key and the other section keep their bytes.
    QCOMPARE(f.readAll(), "; note\r\n[set]\r\nposition=1\r\nmyposition=x\r\nextra=" + Gbk::encode("上海")
                              + "\r\n\r\n[grid]\r\nw=5\r\n");
}

void TestDataFiles::iniFreshFileBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("setll.ini");
    QVERIFY(IniFile::writeBool(path, "set", "ll", true));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A fresh file holds only the section and key, with CR LF breaks.
    QCOMPARE(f.readAll(), QByteArray("[set]\r\nll=1\r\n"));
    // Writing into a folder that does not exist reports failure.
    QVERIFY(!IniFile::write(dir.filePath("no/such/dir/x.ini"), "set", "ll", "1"));
}

// No widgets are used, so no GUI application is created.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_datafiles.moc"
