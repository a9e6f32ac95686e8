// The workbook and text readers of the import on real files: workbooks written
// by openpyxl, by LibreOffice (.xlsx with shared strings, .xls, .ods) and by
// libxlsxwriter in constant-memory mode (inline strings, rich text), a hand-made
// .ods with repeated rows and cells, and text in GBK, UTF-8 and UTF-8 with BOM.

#include "core/Gbk.h"
#include "import/BiffFormulas.h"
#include "import/CompoundFile.h"
#include "import/SheetReader.h"
#include "import/TextSheetReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <xlsxwriter.h>

using Rows = QVector<QStringList>;

namespace {

// Two sheets; the first has numbers, text, dates, booleans, a gap in a row and an empty row.
const char* generator = R"PY(
import sys, datetime, openpyxl, zipfile
out = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "坐标"
ws.append(["经度", "纬度", "名称", "日期", "标志"])
ws.append([116.30814954222, 39.9, "北京 海淀", datetime.date(2024, 3, 5), True])
ws.append([121.5, 31.2345678, "上海", datetime.datetime(2024, 3, 5, 8, 30), False])
ws["A5"] = 1000000
ws["C5"] = "中文"
ws.cell(row=2, column=4).number_format = "yyyy-mm-dd"
ws.cell(row=3, column=4).number_format = "yyyy-mm-dd hh:mm:ss"
second = wb.create_sheet("第二")
second.append(["地址"])
second.append(['a,b "q"'])
wb.save(out + "/openpyxl.xlsx")

# The same workbook with its sheet parts swapped: only the relationships say which comes first.
src = zipfile.ZipFile(out + "/openpyxl.xlsx")
dst = zipfile.ZipFile(out + "/swapped.xlsx", "w", zipfile.ZIP_DEFLATED)
for item in src.infolist():
    data = src.read(item.filename)
    name = {"xl/worksheets/sheet1.xml": "xl/worksheets/sheet2.xml",
            "xl/worksheets/sheet2.xml": "xl/worksheets/sheet1.xml"}.get(item.filename, item.filename)
    if name == "xl/_rels/workbook.xml.rels":
        data = data.replace(b"sheet1.xml", b"sheetX.xml").replace(b"sheet2.xml", b"sheet1.xml").replace(b"sheetX.xml", b"sheet2.xml")
    dst.writestr(name, data)
dst.close()

# A sheet part written by hand: prefixed names, entities, CDATA, a comment, a
# formula, an error, rich-text runs with a phonetic run, quotes of both kinds.
sheet = """<?xml version="1.0" encoding="UTF-8"?><!-- written by hand --><x:worksheet
 xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1"><x:c r="A1"
 t="inlineStr"><x:is><x:t>a&amp;b &lt;&#x4E2D;&#25991;&gt;</x:t></x:is></x:c><x:c r="B1" t="str"><x:f>"&gt;"&amp;1</x:f><x:v><![CDATA[x<y]]></x:v></x:c></x:row>
<x:row r="2"><x:c r="B2" t = 'e'><x:v>#N/A</x:v></x:c><x:c r='C2' t="inlineStr"><x:is><x:r><x:rPr><x:b/></x:rPr><x:t>粗</x:t></x:r><x:r><x:t
 xml:space="preserve"> 体</x:t></x:r><x:rPh sb="0" eb="1"><x:t>ツ</x:t></x:rPh></x:is></x:c></x:row></x:sheetData></x:worksheet>"""
src = zipfile.ZipFile(out + "/openpyxl.xlsx")
dst = zipfile.ZipFile(out + "/handmade.xlsx", "w", zipfile.ZIP_DEFLATED)
for item in src.infolist():
    dst.writestr(item.filename, sheet.encode() if item.filename == "xl/worksheets/sheet1.xml" else src.read(item.filename))
dst.close()

# An .ods with repeated rows and cells, leading empty rows and a million empty rows at the end.
content = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">
<office:body><office:spreadsheet>
<table:table table:name="甲"><table:table-column table:number-columns-repeated="1024"/>
<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>经度</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>纬度</text:p></table:table-cell><table:table-cell table:number-columns-repeated="1022"/></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" office:value="116.30814954222"><text:p>116.3</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2" office:value-type="string"><text:p>a<text:s text:c="2"/>b</text:p><text:p>c<text:span>d</text:span></text:p></table:table-cell><table:table-cell table:number-columns-repeated="1021"/></table:table-row>
<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="3"/><table:table-cell office:value-type="date" office:date-value="2024-03-05T08:30:00"><text:p>x</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>真</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
<table:table table:name="乙"><table:table-row><table:table-cell office:value-type="string"><text:p>只有标题</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>"""
# Formulas of every result kind, a formula filled down (LibreOffice writes it as
# a shared formula), a text result longer than one record, dates and an array formula.
f = openpyxl.Workbook()
ws = f.active
ws.title = "公式"
ws.append(["地址", "名称", "数", "真假", "错误", "空"])
for i, (a, b) in enumerate([("北京", 1.5), ("上海", 2), ("广州", 3.25)], start=2):
    ws.cell(row=i, column=1, value=a)
    ws.cell(row=i, column=7, value=b)
    ws.cell(row=i, column=2, value='=A%d&"路"' % i)
    ws.cell(row=i, column=3, value="=G%d*2" % i)
ws["D2"] = "=1>0"
ws["D3"] = "=1<0"
ws["E2"] = "=1/0"
ws["E3"] = "=NA()"
ws["F2"] = '=""'
ws["A5"] = '=REPT("长",5000)'
ws["B6"] = "=DATE(2024,3,5)"
ws["B6"].number_format = "yyyy-mm-dd"
ws["C6"] = "=DATE(2024,3,5)+TIME(8,30,0)"
ws["C6"].number_format = "yyyy/m/d h:mm"
try:
    from openpyxl.worksheet.formula import ArrayFormula
    ws["D7"] = ArrayFormula("D7:E7", "=TRANSPOSE(G2:G3)")
except ImportError:  # openpyxl before 3.1
    ws["D7"] = "=TRANSPOSE(G2:G3)"
    ws.formula_attributes["D7"] = {"t": "array", "ref": "D7:E7"}
f.save(out + "/formulas.xlsx")

z = zipfile.ZipFile(out + "/repeats.ods", "w", zipfile.ZIP_DEFLATED)
z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
z.writestr("content.xml", content)
z.close()
)PY";

// Expected text of the openpyxl sheet "坐标": numbers in shortest form, dates with a time only when
// they have one, and booleans as TRUE and FALSE. Row 4 is never written and comes back as an empty
// list. Row 5 keeps an empty string for the missing B5 before C5.
const Rows firstSheet{
    {"经度", "纬度", "名称", "日期", "标志"},
    {"116.30814954222", "39.9", "北京 海淀", "2024-03-05", "TRUE"},
    {"121.5", "31.2345678", "上海", "2024-03-05 08:30:00", "FALSE"},
    {},
    {"1000000", "", "中文"},
};
// The comma and the double quotes in the second sheet's one value come back as they are, with no
// CSV-style quoting.
const Rows secondSheet{{"地址"}, {"a,b \"q\""}};

// Collects every row of one sheet. The callback given to readRows appends the cells and returns
// true, so reading never stops early. The reader's status is copied to result only when one is
// passed, since workbooks() checks that it was Success.
Rows readAll(SheetReader* reader, int sheet, SheetReader::Read* result = nullptr)
{
    Rows rows;
    const SheetReader::Read read = reader->readRows(sheet, [&](const QStringList& cells) {
        rows.append(cells);
        return true;
    });
    if (result)
        *result = read;
    return rows;
}

} // namespace

// Every test reads files made once in initTestCase under m_dir. Rows that need openpyxl or
// LibreOffice output skip themselves when the flags show those files were not made.
class TestSheetReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void workbooks_data();
    void workbooks();
    void scanCountsAndStops();
    void brokenCompoundFiles_data();
    void brokenCompoundFiles();
    void brokenBiffStreams();
    void unreadableWorkbooks_data();
    void unreadableWorkbooks();
    void lyingExtensions_data();
    void lyingExtensions();
    void readerByExtension_data();
    void readerByExtension();
    void textEncodings_data();
    void textEncodings();
    void csvQuoting();
    void numbers_data();
    void numbers();
    void dateSerials_data();
    void dateSerials();

private:
    // Paths of all generated and temporary files, inside the test's temporary directory.
    QString file(const QString& name) const { return m_dir.filePath(name); }
    bool writeConstantMemoryWorkbook(const QString& path);

    // Removed together with every generated file when the test object is destroyed.
    QTemporaryDir m_dir;
    // Set when the Python generator ran and exited with 0, so the openpyxl, hand-made, swapped,
    // formula and .ods files exist.
    bool m_python = false;
    // Stays true only when every LibreOffice conversion in initTestCase exited with 0. One failure
    // leaves all LibreOffice rows skipped.
    bool m_libreOffice = false;
};

// Writes the one workbook this test can make without Python, using libxlsxwriter in
// constant-memory mode. Returns false when the workbook cannot be created or when workbook_close,
// which writes the file out, fails.
bool TestSheetReaders::writeConstantMemoryWorkbook(const QString& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // QFile::encodeName gives the path in the local 8-bit file-name encoding that a C library call
    // expects.
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "数据");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
    const char* titles[] = {"经度", "纬度", "名称", "富文本", "标志", "时间"};
    // Row 0 holds the six titles. Row and column arguments are zero-based, so (1, 0) below is cell
    // A2.
    for (int i = 0; i < 6; ++i)
        worksheet_write_string(sheet, 0, lxw_col_t(i), titles[i], nullptr);
    worksheet_write_number(sheet, 1, 0, 116.30814954222, nullptr);
    worksheet_write_number(sheet, 1, 1, 39.9, nullptr);
    worksheet_write_string(sheet, 1, 2, "北京", nullptr);
    lxw_rich_string_tuple part1{bold, const_cast<char*>("粗")};
    lxw_rich_string_tuple part2{nullptr, const_cast<char*>("体字")};
    // The rich-string parts go in as a null-terminated array of pointers. The first run is bold
    // and the second has no format; the reader is expected to join them as 粗体字.
    lxw_rich_string_tuple* parts[] = {&part1, &part2, nullptr};
    worksheet_write_rich_string(sheet, 1, 3, parts, nullptr);
    worksheet_write_boolean(sheet, 1, 4, 1, nullptr);
    // Fields are year, month, day, hour, minute and second, 2024-03-05 08:30:00. With the
    // date-time format this reads back in full as the last cell of row 2.
    lxw_datetime when{2024, 3, 5, 8, 30, 0};
    worksheet_write_datetime(sheet, 1, 5, &when, dateFormat);
    // Row 3 stays empty; row 4 has a value in its third cell only.
    worksheet_write_string(sheet, 3, 2, "稀疏", nullptr);
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// Makes every input file once: the libxlsxwriter workbook, then the Python generator's files, then
// LibreOffice conversions of those. A missing tool does not fail the test case; it clears a flag
// so the rows that depend on it skip.
void TestSheetReaders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeConstantMemoryWorkbook(file("constant.xlsx")));

    // Debian's python3 carries python3-openpyxl; another python3 first on the PATH may not.
    const QString python = QFile::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
    QProcess p;
    // The generator script runs from the -c argument and receives the output directory as
    // sys.argv[1].
    p.start(python, {"-c", QString::fromUtf8(generator), m_dir.path()});
    // Waits up to a minute; a timeout counts the same as a failed run.
    m_python = p.waitForFinished(60000) && p.exitCode() == 0;
    if (!m_python)
        qWarning("openpyxl workbooks not made: %s", p.readAllStandardError().constData());

    const QString soffice = QStandardPaths::findExecutable("soffice");
    // LibreOffice only converts files the generator wrote, so it is not tried without Python.
    if (m_python && !soffice.isEmpty()) {
        QDir(m_dir.path()).mkpath("home");
        QDir(m_dir.path()).mkpath("lo");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points HOME at a fresh directory so soffice creates its user profile inside the
        // temporary directory.
        env.insert("HOME", file("home"));
        m_libreOffice = true;
        // Three conversions of openpyxl.xlsx and one of formulas.xlsx. The two .xls outputs keep
        // their sources' base names in lo/, so they do not overwrite each other.
        for (const auto& [format, source] : {std::pair{"xlsx", "openpyxl.xlsx"}, std::pair{"xls", "openpyxl.xlsx"},
                                             std::pair{"ods", "openpyxl.xlsx"}, std::pair{"xls", "formulas.xlsx"}}) {
            QProcess lo;
            lo.setProcessEnvironment(env);
            lo.start(soffice, {"--headless", "--convert-to", format, "--outdir", file("lo"), file(source)});
            // Up to two minutes per conversion. Once one run fails the flag stays false, whatever
            // the later runs do.
            m_libreOffice = m_libreOffice && lo.waitForFinished(120000) && lo.exitCode() == 0;
        }
    }
}

// Each row gives a file in the temporary directory, the sheet names the reader must list, the
// sheet index to read, the expected rows, and whether the file comes from LibreOffice.
void TestSheetReaders::workbooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("needsLibreOffice");

    const QStringList both{"坐标", "第二"};
    QTest::newRow("openpyxl, inline strings") << "openpyxl.xlsx" << both << 0 << firstSheet << false;
    QTest::newRow("openpyxl, second sheet") << "openpyxl.xlsx" << both << 1 << secondSheet << false;
    // This row checks that the reader decodes entities, a character reference and CDATA. It also
    // checks that a formula cell gives its cached result, an error reads as its text, and
    // rich-text runs join without the phonetic run.
    QTest::newRow("hand-made sheet part")
        << "handmade.xlsx" << both << 0 << Rows{{"a&b <中文>", "x<y"}, {"", "#N/A", "粗 体"}} << false;
    // The sheet contents sit in each other's part files here. Sheet 0 must still give the "坐标"
    // rows, found by following the workbook relationships.
    QTest::newRow("sheet parts swapped") << "swapped.xlsx" << both << 0 << firstSheet << false;
    QTest::newRow("LibreOffice xlsx, shared strings") << "lo/openpyxl.xlsx" << both << 0 << firstSheet << true;
    QTest::newRow("LibreOffice xlsx, second sheet") << "lo/openpyxl.xlsx" << both << 1 << secondSheet << true;
    // LibreOffice keeps the booleans as the formulas =TRUE() and =FALSE() with the values 1 and 0.
    Rows ods = firstSheet;
    ods[1][4] = "1";
    ods[2][4] = "0";
    QTest::newRow("LibreOffice ods") << "lo/openpyxl.ods" << both << 0 << ods << true;
    // In BIFF the boolean formulas keep boolean results.
    QTest::newRow("LibreOffice xls") << "lo/openpyxl.xls" << both << 0 << firstSheet << true;
    QTest::newRow("LibreOffice xls, second sheet") << "lo/openpyxl.xls" << both << 1 << secondSheet << true;
    // Formula results from BIFF: text, numbers, booleans, errors and an empty-string result. Row 4
    // is empty where the generator set no boolean or error formula, and row 5 is the whole
    // 5000-character REPT result. Row 6 shows the date formats applied to DATE results, and row 7
    // has the two values TRANSPOSE spreads over D7 and E7.
    QTest::newRow("LibreOffice xls, formula results") << "lo/formulas.xls" << QStringList{"公式"} << 0
                                                      << Rows{{"地址", "名称", "数", "真假", "错误", "空"},
                                                              {"北京", "北京路", "3", "TRUE", "#DIV/0!", "", "1.5"},
                                                              {"上海", "上海路", "4", "FALSE", "#N/A", "", "2"},
                                                              {"广州", "广州路", "6.5", "", "", "", "3.25"},
                                                              {QString(5000, QChar(u'长'))},
                                                              {"", "2024-03-05", "2024-03-05 08:30:00"},
                                                              {"", "", "", "1.5", "2"}}
                                                      << true;
    // Row index 2 was never written and reads as an empty row. Row index 3 keeps two empty strings
    // before the value written to its third cell.
    QTest::newRow("libxlsxwriter constant memory")
        << "constant.xlsx" << QStringList{"数据"} << 0
        << Rows{{"经度", "纬度", "名称", "富文本", "标志", "时间"},
                {"116.30814954222", "39.9", "北京", "粗体字", "TRUE", "2024-03-05 08:30:00"},
                {},
                {"", "", "稀疏"}}
        << false;
    // Leading empty rows and the million trailing ones are not given, and trailing repeated empty
    // cells are dropped. The three empty rows between data rows each come back as an empty list. A
    // repeated cell or row repeats its text. text:s c="2" gives two spaces, and each further
    // text:p starts a new line. Typed cells give their value attribute, not their display text.
    QTest::newRow("ods repeats") << "repeats.ods" << QStringList{"甲", "乙"} << 0
                                 << Rows{{"经度", "纬度"},
                                         {"116.30814954222", "a  b\ncd", "a  b\ncd"},
                                         {"116.30814954222", "a  b\ncd", "a  b\ncd"},
                                         {},
                                         {},
                                         {},
                                         {"", "", "", "2024-03-05 08:30:00", "TRUE"}}
                                 << false;
    QTest::newRow("ods, titles only") << "repeats.ods" << QStringList{"甲", "乙"} << 1 << Rows{{"只有标题"}} << false;
}

// Picks the reader by file name, opens the file, then checks the sheet list, the rows, and that
// the read ended with Success. The status starts as Error, so the last compare passes only on the
// value readAll stored.
void TestSheetReaders::workbooks()
{
    QFETCH(QString, name);
    QFETCH(QStringList, sheets);
    QFETCH(int, sheet);
    QFETCH(Rows, rows);
    QFETCH(bool, needsLibreOffice);
    // constant.xlsx is written by libxlsxwriter in initTestCase, so it is the only row that runs
    // without Python.
    if (name != "constant.xlsx" && !m_python)
        QSKIP("python3-openpyxl is not installed here");
    if (needsLibreOffice && !m_libreOffice)
        QSKIP("LibreOffice is not installed here");

    std::unique_ptr<SheetReader> reader = SheetReader::forFile(file(name));
    QVERIFY(reader);
    QVERIFY2(reader->open(file(name)), qPrintable(reader->errorString()));
    QCOMPARE(reader->sheetNames(), sheets);
    SheetReader::Read read = SheetReader::Read::Error;
    QCOMPARE(readAll(reader.get(), sheet, &read), rows);
    QCOMPARE(read, SheetReader::Read::Success);
}

// The test expects scanSheet(reader, sheet, 2, &scan) to take the first row as titles, count the
// rows after it and keep the first two of them. With the five rows of firstSheet that gives a
// count of 4 and rows 2 and 3.
void TestSheetReaders::scanCountsAndStops()
{
    if (!m_python)
        QSKIP("python3-openpyxl is not installed here");
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(file("openpyxl.xlsx"));
    QVERIFY(reader->open(file("openpyxl.xlsx")));
    SheetScan scan;
    QVERIFY(scanSheet(reader.get(), 0, 2, &scan));
    QCOMPARE(scan.titles, firstSheet.first());
    QCOMPARE(scan.rowCount, qint64(4)); // the empty row between counts
    QCOMPARE(scan.firstRows, Rows(firstSheet.mid(1, 2)));

    int seen = 0;
    // The callback returns true after the first row and false after the second. readRows must then
    // stop with Stopped, having called it exactly twice.
    const SheetReader::Read read = reader->readRows(0, [&](const QStringList&) { return ++seen < 2; });
    QCOMPARE(read, SheetReader::Read::Stopped);
    QCOMPARE(seen, 2);
}

// Each row names one kind of damage for brokenCompoundFiles, with a piece of the Chinese reason
// CompoundFile must give. An empty reason means the file is left intact and must read.
void TestSheetReaders::brokenCompoundFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("intact") << "none"
                            << "";
    QTest::newRow("directory chain loops") << "directory loop"
                                           << "目录扇区无效";
    QTest::newRow("directory outside the file") << "directory outside"
                                                << "目录扇区无效";
    QTest::newRow("allocation table larger than the file") << "fat count"
                                                           << "分配表比文件大";
    QTest::newRow("workbook chain loops") << "stream loop"
                                          << "扇区链循环";
    QTest::newRow("workbook chain leaves the file") << "stream outside"
                                                    << "超出文件";
    QTest::newRow("cut after the header") << "cut"
                                          << "已损坏";
}

// Copies the LibreOffice .xls, changes one header or allocation-table value or cuts it, writes the
// result as damaged.xls, and opens that with CompoundFile.
void TestSheetReaders::brokenCompoundFiles()
{
    // The formula workbook's container, damaged in one place: the stream is
    // read whole, or refused with a reason, never looped over or read past the file.
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    if (!m_libreOffice)
        QSKIP("LibreOffice is not installed here");
    QFile source(file("lo/formulas.xls"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    QVERIFY(bytes.startsWith(CompoundFile::signature()));
    // The sector shift at header offset 0x1E gives the sector size as a power of two; a shift of 9
    // means 512 bytes.
    const int sectorSize = 1 << qFromLittleEndian<quint16>(bytes.constData() + 0x1E);
    const auto at = [&](qint64 offset) { return qFromLittleEndian<quint32>(bytes.constData() + offset); };
    const auto put = [&](qint64 offset, quint32 value) { qToLittleEndian(value, bytes.data() + offset); };
    // The first FAT sector's number is at 0x4C. Sector n starts at (n + 1) * sectorSize because
    // numbering starts after the header; in a 512-byte-sector file, sector 3 starts at byte 2048.
    const qint64 fat = qint64(at(0x4C) + 1) * sectorSize;
    // Number of the first directory sector, from header offset 0x30.
    const quint32 directory = at(0x30);
    // The workbook stream's entry: its name in UTF-16 in the first directory sector.
    const QByteArray name(reinterpret_cast<const char*>(u"Workbook"), 16);
    // The search starts at the first directory sector, and the first match is taken as the
    // Workbook entry.
    const qint64 entry = bytes.indexOf(name, qint64(directory + 1) * sectorSize);
    QVERIFY(entry > 0);
    // Streams of 4096 bytes or more are kept in ordinary sectors, not the mini stream. That makes
    // the FAT entry changed below part of this stream's chain.
    QVERIFY2(at(entry + 0x78) >= 4096, "the workbook stream lies in whole sectors");
    // First sector of the Workbook stream, from entry offset 0x74; the size checked above is at
    // 0x78.
    const quint32 start = at(entry + 0x74);
    // Each damage writes one little-endian 32-bit value, except the cut. A FAT entry that names
    // its own sector makes a loop. A very large sector number points outside the file. Offset 0x2C
    // holds the count of FAT sectors. The cut keeps the header sector and 512 bytes more.
    if (damage == "directory loop")
        put(fat + 4 * directory, directory);
    else if (damage == "directory outside")
        put(0x30, 0x7FFFFF00);
    else if (damage == "fat count")
        put(0x2C, 0x10000000);
    else if (damage == "stream loop")
        put(fat + 4 * start, start);
    else if (damage == "stream outside")
        put(fat + 4 * start, 0x00FFFFFF);
    else if (damage == "cut")
        bytes.truncate(sectorSize + 512);
    QFile damaged(file("damaged.xls"));
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(bytes);
    damaged.close();

    CompoundFile compound;
    QByteArray stream;
    // CompoundFile must refuse the damaged file, either at open or at readStream. errorString is
    // checked after whichever step failed.
    const bool read = compound.open(file("damaged.xls")) && compound.readStream("workbook", &stream);
    // The intact copy must still parse as BIFF, with the single sheet "公式".
    if (reason.isEmpty()) {
        QVERIFY2(read, qPrintable(compound.errorString()));
        BiffFormulas::Workbook workbook;
        QString error;
        QVERIFY2(BiffFormulas::workbook(stream, &workbook, &error), qPrintable(error));
        QCOMPARE(workbook.sheets.size(), 1);
        QCOMPARE(workbook.sheets.first().name, QString("公式"));
        return;
    }
    QVERIFY(!read);
    QVERIFY2(compound.errorString().contains(reason), qPrintable(compound.errorString()));
}

// Reads the intact formula workbook first, then tries every prefix whose length is a multiple of 7
// bytes, up to the full size.
void TestSheetReaders::brokenBiffStreams()
{
    // A workbook stream cut anywhere gives a reason for the sheet list or the
    // sheet, never a read past its end.
    if (!m_libreOffice)
        QSKIP("LibreOffice is not installed here");
    CompoundFile compound;
    QByteArray stream;
    QVERIFY(compound.open(file("lo/formulas.xls")) && compound.readStream("Workbook", &stream));
    BiffFormulas::Workbook workbook;
    QString error;
    QVERIFY(BiffFormulas::workbook(stream, &workbook, &error));
    BiffFormulas::Values values;
    QVERIFY2(BiffFormulas::values(stream, workbook, workbook.sheets.first().offset, &values, &error),
             qPrintable(error));
    // key(2, 1) is the third row and second column, the cell that holds 上海路 in workbooks_data's
    // expected rows.
    QCOMPARE(values.cells.value(BiffFormulas::Values::key(2, 1)), QString("上海路"));
    for (qsizetype size = 0; size < stream.size(); size += 7) {
        const QByteArray cut = stream.left(size);
        BiffFormulas::Workbook cutBook;
        // A prefix counts as listed only when parsing yields at least one sheet. Only then is its
        // first sheet read.
        const bool listed = BiffFormulas::workbook(cut, &cutBook, &error) && !cutBook.sheets.isEmpty();
        const bool sheetRead =
            listed && BiffFormulas::values(cut, cutBook, cutBook.sheets.first().offset, &values, &error);
        // No prefix may read the first sheet fully, and error must be left non-empty. The size in
        // the message tells which prefix passed.
        QVERIFY2(!sheetRead, qPrintable(QString::number(size)));
        QVERIFY(!error.isEmpty());
    }
    // A sheet offset 100 bytes past the stream's end must be refused.
    QVERIFY(!BiffFormulas::values(stream, workbook, quint32(stream.size()) + 100, &values, &error));
}

// Each row writes raw bytes under a name whose extension disagrees with the content. The error
// must come from the reader the content selects: the cut zip gives a zip error under any name, and
// the compound-file signature gives a FreeXL error even as .xlsx.
void TestSheetReaders::unreadableWorkbooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Eight bytes that begin like a zip archive and end there.
    const QByteArray cutZip("PK\x03\x04\x14\x00\x00\x00", 8);
    QTest::newRow("cut-off zip") << "cut.xlsx" << cutZip << "不是 zip 压缩包";
    QTest::newRow("cut-off zip named xls") << "cut.xls" << cutZip << "不是 zip 压缩包";
    QTest::newRow("cut-off zip named ods") << "cut.ods" << cutZip << "不是 zip 压缩包";
    QTest::newRow("compound document cut short named xlsx")
        << "cut-cfb.xlsx" << CompoundFile::signature() + QByteArray(100, '\0') << "FreeXL 错误";
    QTest::newRow("binary named xls") << "junk.xls" << QByteArray("\x01\x02\x03\x00\x00junk", 10) << "FreeXL 错误";
}

void TestSheetReaders::unreadableWorkbooks()
{
    // A file no reader can read is refused with a reason in Chinese (a
    // library's error number only beside it), and gives no sheets.
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFile f(file(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(file(name));
    QVERIFY(reader);
    QVERIFY(!reader->open(file(name)));
    QVERIFY2(reader->errorString().contains(reason), qPrintable(reader->errorString()));
    // Four CJK ideographs in a row are required, which neither "不是 zip 压缩包" nor "FreeXL 错误"
    // contains alone.
    QVERIFY2(reader->errorString().contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]{4}")),
             qPrintable(reader->errorString()));
    // A failed open must leave the sheet list empty.
    QVERIFY(reader->sheetNames().isEmpty());
}

// An empty source means the test writes a two-line UTF-8 CSV instead of copying a workbook. sheet
// is false only for that text saved as .TXT.
void TestSheetReaders::lyingExtensions_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("needsLibreOffice");
    QTest::addColumn<bool>("sheet"); // false: a list of lines, no reader
    QTest::newRow("xlsx named xls") << "openpyxl.xlsx"
                                    << "really-xlsx.xls" << false << true;
    QTest::newRow("xlsx named csv") << "openpyxl.xlsx"
                                    << "really-xlsx.csv" << false << true;
    QTest::newRow("xlsx named txt") << "openpyxl.xlsx"
                                    << "really-xlsx.txt" << false << true;
    QTest::newRow("xls named xlsx") << "lo/openpyxl.xls"
                                    << "really-xls.xlsx" << true << true;
    QTest::newRow("xls named csv") << "lo/openpyxl.xls"
                                   << "really-xls.CSV" << true << true;
    QTest::newRow("ods named xlsx") << "lo/openpyxl.ods"
                                    << "really-ods.xlsx" << true << true;
    QTest::newRow("text named xlsx") << ""
                                     << "really-text.xlsx" << false << true;
    QTest::newRow("text named xls") << ""
                                    << "really-text.xls" << false << true;
    QTest::newRow("text named txt") << ""
                                    << "lines.TXT" << false << false;
}

void TestSheetReaders::lyingExtensions()
{
    // The reader follows the file's content, whatever its name says.
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(bool, needsLibreOffice);
    QFETCH(bool, sheet);
    if (!m_python)
        QSKIP("python3-openpyxl is not installed here");
    if (needsLibreOffice && !m_libreOffice)
        QSKIP("LibreOffice is not installed here");
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(file(name));
    if (source.isEmpty()) {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("经度,纬度\r\n116.3,39.9\r\n").toUtf8());
    } else {
        QVERIFY(QFile::copy(file(source), file(name)));
    }
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(file(name));
    // forFile must return a reader for every row except the text saved as .TXT.
    QCOMPARE(bool(reader), sheet);
    if (!sheet)
        return;
    QVERIFY2(reader->open(file(name)), qPrintable(reader->errorString()));
    const Rows rows = readAll(reader.get(), 0);
    // Text content saved as .xlsx or .xls must be read as CSV.
    if (source.isEmpty()) {
        QCOMPARE(rows, Rows({{"经度", "纬度"}, {"116.3", "39.9"}}));
        return;
    }
    // Only the titles and the first three cells are compared, because the .ods form has 1 and 0
    // where the others have TRUE and FALSE.
    QCOMPARE(reader->sheetNames(), QStringList({"坐标", "第二"}));
    QCOMPARE(rows.first(), firstSheet.first());
    QCOMPARE(rows.at(1).mid(0, 3), firstSheet.at(1).mid(0, 3));
}

// The names are given to forFile without the temporary directory. The rows expect extensions to
// match in any letter case, .xlsm and .csv to get a reader, and .txt or no extension to get none.
void TestSheetReaders::readerByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("workbook");
    QTest::newRow("DATA.XLSX") << "DATA.XLSX" << true;
    QTest::newRow("macro.xlsm") << "macro.xlsm" << true;
    QTest::newRow("old.Xls") << "old.Xls" << true;
    QTest::newRow("calc.ODS") << "calc.ODS" << true;
    QTest::newRow("list.CSV") << "list.CSV" << true;
    QTest::newRow("REPORT.TXT") << "REPORT.TXT" << false;
    QTest::newRow("no extension") << "data" << false;
}

void TestSheetReaders::readerByExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, workbook);
    QCOMPARE(bool(SheetReader::forFile(name)), workbook);
}

// The same text in three encodings. It has an empty line, CRLF endings, and 𠮷, a character outside
// the Basic Multilingual Plane that takes a surrogate pair in UTF-16 and four bytes in UTF-8.
void TestSheetReaders::textEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("北京市海淀区\r\n\r\n上海市,𠮷\r\n");
    QTest::newRow("GB18030") << Gbk::encode(text);
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// readLines must find the encoding, drop a BOM and the CRLF endings, and keep the empty line.
void TestSheetReaders::textEncodings()
{
    QFETCH(QByteArray, bytes);
    QFile f(file("lines.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QStringList lines;
    QString error;
    QVERIFY(TextSheetReader::readLines(file("lines.txt"), &lines, &error));
    QCOMPARE(lines, QStringList({"北京市海淀区", "", "上海市,𠮷"}));

    // The same bytes as a .csv sheet.
    QVERIFY(QFile::copy(file("lines.txt"), file("lines.csv")));
    TextSheetReader csv;
    QVERIFY(csv.open(file("lines.csv")));
    // A text file gives one sheet, named after its base name.
    QCOMPARE(csv.sheetNames(), QStringList{"lines"});
    // The empty line becomes an empty row, and the comma splits the last line into two cells.
    QCOMPARE(readAll(&csv, 0), Rows({{"北京市海淀区"}, {}, {"上海市", "𠮷"}}));
    // Removed so the next data row's QFile::copy, which does not overwrite, can make it again.
    QFile::remove(file("lines.csv"));
}

// Quoted fields keep their commas and an inner CRLF, and a doubled quote becomes one quote. A row
// of only commas reads as an empty row, and the last line is read without a final newline.
void TestSheetReaders::csvQuoting()
{
    QFile f(file("quoted.csv"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("名称,地址,备注\n\"甲,乙\",\"多\r\n行\",\"说 \"\"好\"\"\"\n,,\n末行,无换行").toUtf8());
    f.close();
    TextSheetReader csv;
    QVERIFY(csv.open(file("quoted.csv")));
    QCOMPARE(readAll(&csv, 0),
             Rows({{"名称", "地址", "备注"}, {"甲,乙", "多\r\n行", "说 \"好\""}, {}, {"末行", "无换行"}}));
}

// 0.1 + 0.2 needs all 17 digits to give back the same double. Very small and very large values
// switch to exponent form with two exponent digits, and negative zero prints as 0.
void TestSheetReaders::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("long coordinate") << 116.30814954222 << "116.30814954222";
    QTest::newRow("short") << 39.9 << "39.9";
    QTest::newRow("integer") << 1000000.0 << "1000000";
    QTest::newRow("negative") << -0.5 << "-0.5";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("tiny") << 1e-7 << "1e-07";
    QTest::newRow("huge") << 1.5e20 << "1.5e+20";
}

// The second compare makes each expected text round-trip. "0" reads back as 0.0, which compares
// equal to -0.0.
void TestSheetReaders::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(SheetCells::number(value), text);
    QCOMPARE(text.toDouble(), value);
}

// 45356 is 2024-03-05 in the 1900 system. Serials in the 1904 system are 1462 lower, giving 43894
// for the same day. A fraction of .35416666666 is 8.5 / 24 of a day, which is 08:30:00.
void TestSheetReaders::dateSerials_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("from1904");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << 45356.0 << false << "2024-03-05";
    QTest::newRow("date and time") << 45356.35416666666 << false << "2024-03-05 08:30:00";
    QTest::newRow("1904 system") << 43894.0 << true << "2024-03-05";
    // 0.000000001 of a day is about 0.0000864 seconds before midnight. Rounding therefore reaches
    // the next day, and with no time left the text is the date alone.
    QTest::newRow("just under midnight") << 45356.999999999 << false << "2024-03-06";
}

// dateFromSerial takes the serial and whether the 1904 date system applies.
void TestSheetReaders::dateSerials()
{
    QFETCH(double, serial);
    QFETCH(bool, from1904);
    QFETCH(QString, text);
    QCOMPARE(SheetCells::dateFromSerial(serial, from1904), text);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSheetReaders)
#include "test_sheetreaders.moc"
