// The conversion window in the real main window: the fixed request when it has
// no list, a list converted through the simulator over loopback or offline,
// stop between points, saving, and the hand-over to the reverse list.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "convert/TForm9.h"
#include "core/Gbk.h"
#include "core/TextListModel.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseTab.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The expected points: the public formulas, computed separately, to six decimals.
const QString Wuhan = QStringLiteral("114.21892734521,29.575429778924");
// Each name ending in Bd is the expected result for the point of the same name, as six-decimal
// longitude,latitude text. Result rows are compared against these exact strings.
const QString WuhanBd = QStringLiteral("114.230747,29.579080");
const QString Beijing = QStringLiteral("116.397128,39.916527");
const QString BeijingBd = QStringLiteral("116.409739,39.924269");
const QString Shanghai = QStringLiteral("121.473701,31.230416");
const QString ShanghaiBd = QStringLiteral("121.484782,31.234327");

// Builds a simulator fault of the given kind with every other field left at its default. Callers
// that need more change the copy before pushing it, as stopBetweenPoints does with delayMs.
mapsim::Fault fault(mapsim::FaultKind kind)
{
    mapsim::Fault f;
    f.kind = kind;
    return f;
}
} // namespace

// Each test gets a fresh data folder and a fresh main window. Only the simulator lives across
// tests, and init clears its faults and recorded requests.
class TestConversionWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensFromReverseTab();
    void fixedPointWithoutList_data();
    void fixedPointWithoutList();
    void fixedPointFailureSaysNothing();
    void listThroughService();
    void offlineInLatitudeFirstOrder();
    void offlineSaysPointsOutsideChina();
    void stopBetweenPoints();
    void currentGenerationInBatches();
    void savesResults();
    void loadsFiles_data();
    void loadsFiles();

private:
    void open(const QStringList& reverseLines);
    QStringList column(const char* list) const;
    void convert();
    template <typename T> T* child(const char* name) const { return childOf<T>(m_window, name); }

    Simulator m_sim;
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    TForm9* m_window = nullptr;
};

void TestConversionWindow::initTestCase()
{
    // Message boxes are recorded instead of shown, and file dialogs take queued answers, so no
    // test blocks on a modal dialog. The simulator must already hold a port before any folder can
    // be pointed at it.
    MessageBox::setRecording(true);
    FileDialog::setTesting(true);
    QVERIFY(m_sim.port() > 0);
}

void TestConversionWindow::init()
{
    // Request counts and recorded messages must start at zero for each test, because tests compare
    // them exactly. The folder is told the simulator's host before a form ever reads it.
    m_sim.clearFaults();
    m_sim.clearRequests();
    MessageBox::takeRecorded();
    m_dir = std::make_unique<TempAppDir>();
    m_dir->setServiceHost(m_sim.host());
}

void TestConversionWindow::cleanup()
{
    // The conversion window is found among the form's children and goes away with the form, so the
    // pointer is cleared first. The form is destroyed before the folder it reads from.
    m_window = nullptr;
    m_form.reset();
    m_dir.reset();
}

void TestConversionWindow::open(const QStringList& reverseLines)
{
    // The reverse list must be on disk before the form exists, since the form reads its folder at
    // startup. The test then waits until startup is done and the reverse tab holds exactly these
    // lines.
    m_dir->writeList("ll.txt", reverseLines);
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    QTRY_COMPARE(m_form->reverseTab()->lines()->toStringList(), reverseLines);
    m_window = childOf<TForm9>(m_form.get(), "TForm9");
    m_window->show();
}

QStringList TestConversionWindow::column(const char* list) const
{
    // Reads the first column of the model row by row, so tests see the text the list holds rather
    // than what is painted.
    const QAbstractItemModel* model = child<QListView>(list)->model();
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out.append(model->index(i, 0).data().toString());
    return out;
}

void TestConversionWindow::convert()
{
    // Runs one conversion to its end. The caption must be the start caption before the click; it
    // changes while running (see stopBetweenPoints), and the QTRY waits until it is the start
    // caption again.
    auto* start = child<QPushButton>("sSpeedButton2");
    QCOMPARE(start->text(), QStringLiteral("开始转换"));
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(start->text(), QStringLiteral("开始转换"));
}

void TestConversionWindow::opensFromReverseTab()
{
    open({});
    m_window->hide();
    bool shown = false;
    // The zero-delay timer can only fire while the click is still inside a modal loop, so shown
    // becomes true only if the button opens the window modally. Closing it there lets the click
    // return.
    QTimer::singleShot(0, this, [&] {
        shown = m_window->isVisible() && m_window->isModal();
        m_window->close();
    });
    QTest::mouseClick(childOf<QPushButton>(m_form.get(), "sSpeedButton69"), Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("经纬度转换"));
}

void TestConversionWindow::fixedPointWithoutList_data()
{
    QTest::addColumn<bool>("otherMaps");
    QTest::addColumn<QString>("query");
    // The rows differ only in the source number sent as from (0 or 2), chosen by the second radio
    // button. The fixed x and y stay the same.
    QTest::newRow("真实经纬度转百度") << false << "from=0&to=4&x=114.324821&y=22.605812";
    QTest::newRow("google经纬度转百度") << true << "from=2&to=4&x=114.324821&y=22.605812";
}

void TestConversionWindow::fixedPointWithoutList()
{
    QFETCH(bool, otherMaps);
    QFETCH(QString, query);
    open({});
    QVERIFY(child<QRadioButton>("sRadioButton1")->isChecked());
    if (otherMaps)
        QTest::mouseClick(child<QRadioButton>("sRadioButton2"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("sSpeedButton2"), Qt::LeftButton);
    // With nothing loaded, one click sends exactly one request for the fixed point, with the
    // form-encoded content type. Neither list gets a row, and the button returns to its start
    // caption.
    QTRY_COMPARE(m_sim.requests("/ag/").size(), size_t(1));
    const mapsim::Request sent = m_sim.requests("/ag/").front();
    QCOMPARE(QString::fromStdString(sent.target), "/ag/coord/convert?" + query);
    QCOMPARE(QString::fromStdString(sent.headers.find("content-type")->second),
             QStringLiteral("application/x-www-form-urlencoded"));
    QVERIFY(column("sListBox1").isEmpty());
    QVERIFY(column("sListBox2").isEmpty());
    QCOMPARE(child<QPushButton>("sSpeedButton2")->text(), QStringLiteral("开始转换"));
}

void TestConversionWindow::fixedPointFailureSaysNothing()
{
    open({});
    m_sim.pushFault(fault(mapsim::FaultKind::Http500));
    QTest::mouseClick(child<QPushButton>("sSpeedButton2"), Qt::LeftButton);
    QTRY_COMPARE(m_sim.requests("/ag/").size(), size_t(1));
    // Checking for messages at once would pass even if one arrived later, so the wait gives the
    // failed reply time to come back first.
    QTest::qWait(200); // the failed answer has arrived and been ignored
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    QVERIFY(column("sListBox2").isEmpty());
}

void TestConversionWindow::listThroughService()
{
    // The last line separates its parts with a full-width comma. It still converts (its result is
    // ShanghaiBd), so that comma is accepted as a separator.
    open({Wuhan, QStringLiteral("abc"), Beijing, QStringLiteral("121.473701，31.230416")});
    QTest::mouseClick(child<QPushButton>("sSpeedButton6"), Qt::LeftButton); // 载入反查列表
    QCOMPARE(column("sListBox1").size(), 4);
    QCOMPARE(child<QComboBox>("sComboBox1")->currentText(), QStringLiteral("通过服务转换"));
    m_sim.pushFault(fault(mapsim::FaultKind::Http500)); // the first point's request fails
    convert();

    // Every line keeps its place: the failed point and the line that is not a
    // point say so, the others have their result.
    QCOMPARE(column("sListBox2"),
             QStringList({QStringLiteral("转换失败：HTTP 500"), QStringLiteral("不是经纬度"), BeijingBd, ShanghaiBd}));
    const auto sent = m_sim.requests("/ag/");
    // Three requests for four lines, because the non-point is never sent. The second request
    // carries Beijing, showing requests follow list order.
    QCOMPARE(sent.size(), size_t(3)); // nothing asked for "abc"
    QCOMPARE(QString::fromStdString(sent.at(1).query), QStringLiteral("from=0&to=4&x=116.397128&y=39.916527"));
    // Every line counts as done. Both the refused request and the non-point count as failures, and
    // neither raises a message box.
    QCOMPARE(child<QLabel>("sLabel1")->text(), QStringLiteral("已完成 4 / 4 · 失败 2"));
    QVERIFY(MessageBox::takeRecorded().isEmpty());
}

void TestConversionWindow::offlineInLatitudeFirstOrder()
{
    open({QStringLiteral("29.575429778924,114.21892734521"), QStringLiteral("39.916527,116.397128")});
    // The reverse tab's checkbox switches to latitude-first order. The loaded lines are read in
    // that order, and the results are written back in it.
    QTest::mouseClick(childOf<QCheckBox>(m_form->reverseTab(), "sCheckBox1"), Qt::LeftButton); // 纬-经
    QTest::mouseClick(child<QPushButton>("sSpeedButton6"), Qt::LeftButton);
    child<QComboBox>("sComboBox1")->setCurrentIndex(1); // 离线公式转换
    convert();
    QCOMPARE(column("sListBox2"),
             QStringList({QStringLiteral("29.579080,114.230747"), QStringLiteral("39.924269,116.409739")}));
    // Index 1 of the method box is offline conversion, so no request reaches the service.
    QVERIFY(m_sim.requests("/ag/").empty());

    // 送到反查 appends the results in the order the reverse list reads.
    QTest::mouseClick(child<QPushButton>("sSpeedButton4"), Qt::LeftButton);
    // mid(2) skips the two original lines, because the results are appended after them.
    QCOMPARE(m_form->reverseTab()->lines()->toStringList().mid(2),
             QStringList({QStringLiteral("29.579080,114.230747"), QStringLiteral("39.924269,116.409739")}));
}

void TestConversionWindow::offlineSaysPointsOutsideChina()
{
    const QString paris = QStringLiteral("2.294481,48.858370");
    const QString newYork = QStringLiteral("-74.0445,40.6892");
    open({Beijing, paris, newYork});
    QTest::mouseClick(child<QPushButton>("sSpeedButton6"), Qt::LeftButton);
    child<QComboBox>("sComboBox1")->setCurrentIndex(1); // 离线公式转换
    convert();
    // Outside China the national offset is not added; the service's own shift is.
    QCOMPARE(column("sListBox2"),
             QStringList({BeijingBd, QStringLiteral("2.300875,48.864391"), QStringLiteral("-74.038127,40.694988")}));
    // Said once, where the run ends.
    QCOMPARE(child<QLabel>("sLabel1")->text(),
             QStringLiteral("已完成 3 / 3 · 失败 0 · 2 个点在中国范围外，未加国内偏移"));
    QVERIFY(MessageBox::takeRecorded().isEmpty());

    // Points from other maps have no national offset to add: nothing to say.
    QTest::mouseClick(child<QRadioButton>("sRadioButton2"), Qt::LeftButton);
    // The same loaded list is run again with the other-maps source chosen. The outside-China note
    // drops out of the status.
    convert();
    QCOMPARE(child<QLabel>("sLabel1")->text(), QStringLiteral("已完成 3 / 3 · 失败 0"));
}

void TestConversionWindow::stopBetweenPoints()
{
    open({Wuhan, Beijing, Shanghai});
    QTest::mouseClick(child<QPushButton>("sSpeedButton6"), Qt::LeftButton);
    // The 600 ms delay holds the run on its first point long enough to click stop while that
    // request waits. The caption goes from running to stopping and back to start.
    mapsim::Fault slow = fault(mapsim::FaultKind::Delay);
    slow.delayMs = 600;
    m_sim.pushFault(slow);
    auto* start = child<QPushButton>("sSpeedButton2");
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("停止转换"));
    QTRY_COMPARE(m_sim.requests("/ag/").size(), size_t(1));
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("正在停止...."));
    QTRY_COMPARE(start->text(), QStringLiteral("开始转换"));
    // The point under way got its answer; none after it was asked.
    QCOMPARE(column("sListBox2"), QStringList({WuhanBd, QString(), QString()}));
    QCOMPARE(m_sim.requests("/ag/").size(), size_t(1));
}

void TestConversionWindow::currentGenerationInBatches()
{
    // 150 points and one line that is not a point: two requests, 100 and 50 points.
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines.append(i == 120 ? QStringLiteral("abc") : i % 2 ? Beijing : Wuhan);
    lines.append(Shanghai);
    // The api=v3 setting, written before the form opens, sends the list to /geoconv/ in batches
    // instead of one /ag/ request per point.
    m_dir->writeBytes("service.ini", ("[set]\r\nhost=" + m_sim.host() + "\r\napi=v3\r\n").toUtf8());
    open(lines);
    QTest::mouseClick(child<QPushButton>("sSpeedButton6"), Qt::LeftButton);
    convert();
    const auto sent = m_sim.requests("/geoconv/");
    QCOMPARE(sent.size(), size_t(2));
    // 150 points in batches of 100 give 100 coordinates (99 separators) and then 50 (49
    // separators).
    QCOMPARE(QString::fromStdString(sent.at(0).params.find("coords")->second).count(';'), 99);
    QCOMPARE(QString::fromStdString(sent.at(1).params.find("coords")->second).count(';'), 49);
    QCOMPARE(QString::fromStdString(sent.at(0).params.find("from")->second), QStringLiteral("1"));
    QVERIFY(!sent.at(0).params.find("ak")->second.empty());
    const QStringList results = column("sListBox2");
    QCOMPARE(results.size(), 151);
    // Results keep their line positions across the batch boundary: rows 149 and 150 sit on either
    // side of the second batch's end.
    QCOMPARE(results.at(0), WuhanBd);
    QCOMPARE(results.at(1), BeijingBd);
    QCOMPARE(results.at(120), QStringLiteral("不是经纬度"));
    QCOMPARE(results.at(149), BeijingBd);
    QCOMPARE(results.at(150), ShanghaiBd);
}

void TestConversionWindow::savesResults()
{
    open({Wuhan, QStringLiteral("abc")});
    QTest::mouseClick(child<QPushButton>("sSpeedButton6"), Qt::LeftButton);
    child<QComboBox>("sComboBox1")->setCurrentIndex(1);
    convert();
    // The dialog answers with a name without extension and filter 1. The file found afterwards is
    // 结果.csv, so the extension comes from the chosen filter.
    FileDialog::queueAnswer(m_dir->file("结果"), 1); // CSV
    QTest::mouseClick(child<QPushButton>("sSpeedButton3"), Qt::LeftButton);
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    // The CSV is GBK-encoded with CR LF breaks, every field quoted, and no break after the last
    // row. A non-point gets empty coordinates and its note.
    QCOMPARE(Gbk::decode(m_dir->readBytes("结果.csv")),
             QStringLiteral("\"原经纬度\",\"百度经度\",\"百度纬度\",\"说明\"\r\n"
                            "\"114.21892734521,29.575429778924\",\"114.230747\",\"29.579080\",\"\"\r\n"
                            "\"abc\",\"\",\"\",\"不是经纬度\""));
}

void TestConversionWindow::loadsFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // a python script writes a workbook when it starts with "py:"
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("text in UTF-8") << "a.TXT" << QByteArray("116.3,39.9\n北京\n")
                                   << QStringList({"116.3,39.9", QStringLiteral("北京")});
    QTest::newRow("csv with titles in another order")
        << "b.csv" << QByteArray("名称,纬度,经度\nA,39.9,116.3\nB,31.2,121.5\n")
        << QStringList({"116.3,39.9", "121.5,31.2"});
    QTest::newRow("xlsx without titles")
        << "c.xlsx"
        << QByteArray("py:import openpyxl,sys\nwb=openpyxl.Workbook();ws=wb.active\n"
                      "ws.append([116.3,39.9]);ws.append([121.5,31.2]);wb.save(sys.argv[1])\n")
        << QStringList({"116.3,39.9", "121.5,31.2"});
}

void TestConversionWindow::loadsFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    open({});
    const QString path = m_dir->file(name);
    // py: rows run their script with python3, passing the target path as the script's argument.
    // Other rows write the bytes directly.
    if (content.startsWith("py:")) {
        QProcess python;
        python.start("/usr/bin/python3", {"-c", QString::fromUtf8(content.mid(3)), path});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    FileDialog::queueAnswer(path);
    QTest::mouseClick(child<QPushButton>("sSpeedButton1"), Qt::LeftButton);
    QVERIFY(MessageBox::takeRecorded().isEmpty());
    // The csv row shows columns are found by their titles and reordered to longitude,latitude. The
    // text row keeps a line that is not a point, and the upper-case extension is accepted.
    QCOMPARE(column("sListBox1"), lines);
}

QTEST_MAIN(TestConversionWindow)
#include "test_conversionwindow.moc"
