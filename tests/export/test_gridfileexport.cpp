// The export writers, byte for byte, on small sheets written into a buffer.

#include "core/Gbk.h"
#include "export/GridExporter.h"
#include "export/GridFileExport.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A three-column sheet of grid DBGridEh1. The fourth field of a column is true only for "序号", and
// the tests show that column receiving the row count in the closing line.
ExportSheet coordinates()
{
    ExportSheet sheet;
    sheet.gridName = "DBGridEh1";
    sheet.columns = {{"id", QStringLiteral("序号"), 64, true},
                     {"baiduLongitude", QStringLiteral("经度"), 150, false},
                     {"baiduLatitude", QStringLiteral("纬度"), 200, false}};
    return sheet;
}

// Hands each row to the sink with a running position that starts at firstPosition, stops as soon
// as the sink returns false, and reports success either way.
ExportRowFeed rowsOf(const QList<QStringList>& rows, qint64 firstPosition = 1)
{
    return [rows, firstPosition](const ExportRowSink& sink) {
        qint64 position = firstPosition;
        for (const QStringList& row : rows) {
            if (!sink(position++, row))
                break;
        }
        return Outcome();
    };
}

// Writes into an in-memory buffer. A failed write comes back as the text "<failed>", so a
// comparison prints it, and nothing is passed through as the writer's last argument.
QByteArray written(ExportFormat format, const ExportSheet& sheet, const ExportRowFeed& rows, bool nothing = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!GridFileExport::write(&buffer, format, sheet, rows, nothing))
        return "<failed>";
    return buffer.data();
}

QByteArray gbk(const QString& text)
{
    // Expected texts are built as QString and encoded here, because the writers' output is GBK.
    return Gbk::encode(text);
}
} // namespace

class TestGridFileExport : public QObject
{
    Q_OBJECT

private slots:
    void csvAndTextExample();
    void quotesBreaksAndTabs();
    void emptyGridAndHiddenCount();
    void nothingMarkedWritesNothing();
    void htmlDocument();
    void htmlReplacementsAndFrame();
    void rtfDocument();
    void rtfEscapesAndTint();
    void rtfKeepsCharactersBeyondGbk();
    void fileNameRules_data();
    void fileNameRules();
};

void TestGridFileExport::csvAndTextExample()
{
    const auto rows = rowsOf({{"1", "116.31985", "39.959836"}, {"2", "117.294364", "31.885558"}});
    // Every cell is quoted and every line ends in CRLF. After the two rows, a closing line holds
    // the row count 2 under "序号", leaves the other cells empty and has no line end.
    QCOMPARE(written(ExportFormat::Csv, coordinates(), rows),
             gbk(QStringLiteral("\"序号\",\"经度\",\"纬度\"\r\n\"1\",\"116.31985\",\"39.959836\"\r\n"
                                "\"2\",\"117.294364\",\"31.885558\"\r\n\"2\",\"\",\"\"")));
    // The same layout, unquoted and tab separated.
    QCOMPARE(written(ExportFormat::Text, coordinates(), rows),
             gbk(QStringLiteral("序号\t经度\t纬度\r\n1\t116.31985\t39.959836\r\n2\t117.294364\t31.885558\r\n2\t\t")));
}

void TestGridFileExport::quotesBreaksAndTabs()
{
    const auto rows = rowsOf({{"1", "say \"hi\"", "a\r\nb\tc"}});
    // Three '\n' split the output into four pieces: one after the header, one inside the quoted
    // cell and one after the row. The closing count line adds none.
    QCOMPARE(written(ExportFormat::Csv, coordinates(), rows).split('\n').size(), 4); // the break stays inside quotes
    // Quotes inside a cell are doubled, while the tab and the line break stay as they are.
    QVERIFY(written(ExportFormat::Csv, coordinates(), rows).contains("\"1\",\"say \"\"hi\"\"\",\"a\r\nb\tc\""));
    // The text format writes cells raw, with no quoting and no doubling.
    QVERIFY(written(ExportFormat::Text, coordinates(), rows).contains("1\tsay \"hi\"\ta\r\nb\tc\r\n1\t\t"));
}

void TestGridFileExport::emptyGridAndHiddenCount()
{
    // With no rows the header still comes out and the count reads 0.
    QCOMPARE(written(ExportFormat::Csv, coordinates(), rowsOf({})),
             gbk(QStringLiteral("\"序号\",\"经度\",\"纬度\"\r\n\"0\",\"\",\"\"")));
    ExportSheet noCount = coordinates();
    // Without "序号" no column is counted, so the closing line is just the separator between two
    // empty cells.
    noCount.columns.removeFirst();
    QCOMPARE(written(ExportFormat::Text, noCount, rowsOf({{"1", "2"}})),
             gbk(QStringLiteral("经度\t纬度\r\n1\t2\r\n\t")));
}

void TestGridFileExport::nothingMarkedWritesNothing()
{
    // When nothing is set, these three formats write no byte at all.
    for (ExportFormat f : {ExportFormat::Csv, ExportFormat::Text, ExportFormat::Html})
        QCOMPARE(written(f, coordinates(), rowsOf({}), true), QByteArray());
    // RTF still writes its header, the three fixed colours and an empty font table, then closes
    // the group.
    QCOMPARE(written(ExportFormat::Rtf, coordinates(), rowsOf({}), true),
             QByteArray("{\\rtf0\\ansi\\ansicpg936\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                        "\\red239\\green239\\blue239;}\r\n{\\fonttbl}\r\n}"));
}

void TestGridFileExport::htmlDocument()
{
    ExportSheet sheet;
    sheet.gridName = "DBGridEh2";
    sheet.columns = {{"id", QStringLiteral("序号"), 70, true}};
    const QString font = QStringLiteral("<FONT STYLE=\"font-family: 宋体; font-size: 12pt; color: #000000\">");
    // Header cells are centred and data cells are left-aligned. The row at position 1 gets BGCOLOR
    // #B9CDE6 and the row at position 2 gets #FFFFFF, an empty cell becomes &nbsp, and the closing
    // row holds the count 2.
    const QString expected =
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD>\r\n<TITLE>\r\n"
                       "DBGridEh2\r\n</TITLE>\r\n</HEAD>\r\n<BODY>\r\n"
                       "<TABLE BORDER=0 CELLSPACING=1 CELLPADDING=1 BGCOLOR=#FFFFFF>\r\n\r\n"
                       "<TR>\r\n  <TD WIDTH=70 ALIGN=\"CENTER\">")
        + font + QStringLiteral("序号</FONT></TD>\r\n</TR>\r\n<TR>\r\n  <TD WIDTH=70 ALIGN=\"LEFT\" BGCOLOR=#B9CDE6>")
        + font + QStringLiteral("7</FONT></TD>\r\n</TR>\r\n<TR>\r\n  <TD WIDTH=70 ALIGN=\"LEFT\" BGCOLOR=#FFFFFF>")
        + font + QStringLiteral("&nbsp</FONT></TD>\r\n</TR>\r\n<TR>\r\n  <TD WIDTH=70 ALIGN=\"LEFT\" BGCOLOR=#FFFFFF>")
        + font + QStringLiteral("2</FONT></TD>\r\n</TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n");
    QCOMPARE(written(ExportFormat::Html, sheet, rowsOf({{"7"}, {""}})), gbk(expected));
}

void TestGridFileExport::htmlReplacementsAndFrame()
{
    // &, <, > and the double quote each become their entity name, and the empty string becomes
    // &nbsp.
    QCOMPARE(GridFileExport::htmlText("A&B <x> \"q\""), QString("A&ampB &ltx&gt &quotq&quot"));
    QCOMPARE(GridFileExport::htmlText(""), QString("&nbsp"));
    ExportSheet sheet = coordinates();
    sheet.gridName = "DBGridEh3";
    // A raised frame turns the table's BORDER=0 CELLSPACING=1 into BORDER=1 CELLSPACING=0.
    sheet.raisedFrame = true;
    QVERIFY(written(ExportFormat::Html, sheet, rowsOf({}))
                .contains("<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=1 BGCOLOR=#FFFFFF>\r\n\r\n"));
}

void TestGridFileExport::rtfDocument()
{
    ExportSheet sheet;
    // The counted column comes second here, so the count lands in the second cell of the closing
    // row.
    sheet.columns = {{"baiduLongitude", QStringLiteral("经度"), 150, false}, {"id", QStringLiteral("序号"), 200, true}};
    const QByteArray rtf = written(ExportFormat::Rtf, sheet, rowsOf({{"116.3", "1"}}));
    // Right cell edges are cumulative widths times 15: 150 gives \cellx2250, and 150+200 gives
    // 350*15 = 5250. Each cell has a single border in colour 0 on all four sides and a background
    // index that is filled in per row.
    const QString cellDefs = QStringLiteral("\\clbrdrl\\brdrs\\brdrcf0\r\n\\clbrdrt\\brdrs\\brdrcf0\r\n\\clbrdrb\\brdrs"
                                            "\\brdrcf0\r\n\\clbrdrr\\brdrs\\brdrcf0\r\n"
                                            "\\clcbpat%1\\cellx2250\r\n"
                                            "\\clbrdrl\\brdrs\\brdrcf0\r\n\\clbrdrt\\brdrs\\brdrcf0\r\n\\clbrdrb\\brdrs"
                                            "\\brdrcf0\r\n\\clbrdrr\\brdrs\\brdrcf0\r\n"
                                            "\\clcbpat%1\\cellx5250\r\n");
    // One table row: the cell definitions with background index back, then each cell's paragraph
    // with its alignment, spacing 12 before and after, size 24 half-points, font 0, text colour 0
    // and highlight back.
    auto row = [&](int back, const char* align, const QString& a, const QString& b) {
        return QStringLiteral("\\trowd\\trgaph40\r\n") + cellDefs.arg(back) + QStringLiteral("{\\trrh0\r\n")
               + QStringLiteral("\\pard\\intbl{%1\\sb12\\sa12\\fs24\\f0\\cf0\\cb%2 %3\\cell}\r\n")
                     .arg(QLatin1String(align))
                     .arg(back)
                     .arg(a)
               + QStringLiteral("\\pard\\intbl{%1\\sb12\\sa12\\fs24\\f0\\cf0\\cb%2 %3\\cell}\r\n")
                     .arg(QLatin1String(align))
                     .arg(back)
                     .arg(b)
               + QStringLiteral("\\pard\\intbl\\row}\r\n");
    };
    // Colours 3 and 4 follow the three fixed ones because they are used: 3 for the header and 4
    // for the tinted row at position 1. The closing count row uses 1, white, and the font table
    // names 宋体 with charset 134, matching code page 936.
    const QString expected =
        QStringLiteral("{\\rtf0\\ansi\\ansicpg936\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                       "\\red239\\green239\\blue239;\\red79\\green129\\blue188;\\red185\\green205\\blue230;}\r\n"
                       "{\\fonttbl\\f0\\fnil\\fcharset134 宋体;}\r\n")
        + row(3, "\\qc", QStringLiteral("经度"), QStringLiteral("序号")) + row(4, "\\ql", "116.3", "1")
        + row(1, "\\ql", "", "1") + QStringLiteral("}");
    QCOMPARE(rtf, gbk(expected));
}

void TestGridFileExport::rtfEscapesAndTint()
{
    // Braces and backslashes are each escaped with a backslash.
    QCOMPARE(GridFileExport::rtfText("{x} a\\b"), QString("\\{x\\} a\\\\b"));
    // A selected row at an even place of the view is white: the tint never enters the colour table.
    ExportSheet sheet = coordinates();
    const QByteArray rtf = written(ExportFormat::Rtf, sheet, rowsOf({{"2", "{x}", ""}}, 2));
    // The row's background index is 1, and its second cell shows the escaped braces.
    QVERIFY(rtf.contains("\\cb1 \\{x\\}\\cell}"));
    QVERIFY(!rtf.contains("\\red185\\green205\\blue230"));
    // The document ends with the last row and a single closing brace.
    QVERIFY(rtf.endsWith("\\pard\\intbl\\row}\r\n}"));
}

void TestGridFileExport::rtfKeepsCharactersBeyondGbk()
{
    // 䢺 is U+48BA; 𠮷 is U+20BB7, the UTF-16 units D842 DFB7 as signed numbers.
    const QString rare = QStringLiteral("四川省䢺村𠮷家");
    QCOMPARE(GridFileExport::rtfText(rare), QStringLiteral("四川省\\u18618?村\\u-10174?\\u-8265?家"));

    // The round trip through a real reader runs only where LibreOffice is found on PATH.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed here");
    QTemporaryDir dir;
    QFile file(dir.filePath("rare.rtf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(written(ExportFormat::Rtf, coordinates(), rowsOf({{"1", rare, "39.9"}})));
    file.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME inside the temporary directory keeps the user profile LibreOffice creates out of the
    // real home.
    env.insert("HOME", dir.path());
    p.setProcessEnvironment(env);
    p.start(soffice,
            {"--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path(), file.fileName()});
    QVERIFY(p.waitForFinished(120000));
    QFile txt(dir.filePath("rare.txt"));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(txt.readAll());
    // The reader has to rebuild every rare character from the escapes, the surrogate pair
    // included.
    QVERIFY2(text.contains(rare), qPrintable(text));
}

void TestGridFileExport::fileNameRules_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("written");
    // The extension and its dot are appended only when the chosen name does not already end with
    // the extension, compared without case. So "reportcsv" stays as it is, and "report.htm", which
    // does not end in "html", becomes "report.htm.html".
    QTest::newRow("report.csv") << "report.csv"
                                << "csv"
                                << "report.csv";
    QTest::newRow("REPORT.CSV") << "REPORT.CSV"
                                << "csv"
                                << "REPORT.CSV";
    QTest::newRow("reportcsv") << "reportcsv"
                               << "csv"
                               << "reportcsv";
    QTest::newRow("report.htm") << "report.htm"
                                << "html"
                                << "report.htm.html";
    QTest::newRow("report.html") << "report.html"
                                 << "html"
                                 << "report.html";
    // A name with no dot gets the extension appended.
    QTest::newRow("proposed name") << "20261212153000"
                                   << "txt"
                                   << "20261212153000.txt";
}

void TestGridFileExport::fileNameRules()
{
    QFETCH(QString, chosen);
    QFETCH(QString, extension);
    QFETCH(QString, written);
    QCOMPARE(GridExporter::withExtension(chosen, extension), written);
}

QTEST_MAIN(TestGridFileExport)
#include "test_gridfileexport.moc"
