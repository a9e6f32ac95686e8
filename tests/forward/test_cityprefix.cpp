// The city prefix: cutting the place name out of the IP-location page, decoding
// the page, and the boxes "定位" and "纬-经" on the real window against the
// simulator's page.

#include "Simulator.h"
#include "TempAppDir.h"
#include "core/Gbk.h"
#include "forward/CityPrefix.h"
#include "mainwindow/TForm1.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <memory>

// Pure checks of CityPrefix on given text and bytes, plus window tests in which a shared simulator
// serves the IP-location page named in service.ini.
class TestCityPrefix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void extract_data();
    void extract();
    void decodePage_data();
    void decodePage();
    void locateFillsTheCityBox();
    void pageWithoutMarkerLeavesTheBox();
    void failedFetchEnablesTheBoxAgain();
    void clicksWriteTheirFiles();
    void restoredTickLocatesAtStart();

private:
    std::unique_ptr<TForm1> startForm(const TempAppDir& dir);
    // One simulator serves every test, so the page body and faults set by one test stay for the
    // next unless they are replaced or cleared.
    Simulator m_sim;
};

void TestCityPrefix::initTestCase()
{
    MessageBox::setRecording(true);
    // A port of 0 would mean the simulator is not listening.
    QVERIFY(m_sim.port() > 0);
}

void TestCityPrefix::extract_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("city"); // "<none>": nothing extracted
    // The city is the text between "来自：" and the end tag, with the carrier after it left out.
    QTest::newRow("one carrier") << QStringLiteral("<p>您的IP…来自：广东省深圳市 电信</center></p>")
                                 << QStringLiteral("广东省深圳市");
    QTest::newRow("two carriers") << QStringLiteral("x来自：北京市 联通 移动</center>") << QStringLiteral("北京市");
    // A blank inside the place name is kept; only the carrier goes.
    QTest::newRow("inner blank stays") << QStringLiteral("来自：北京市 海淀区 联通</center>")
                                       << QStringLiteral("北京市 海淀区");
    // A <center> tag may follow the marker in place of the colon, and </b> ends the text here.
    QTest::newRow("center tag after marker")
        << QStringLiteral("来自<center>上海市 华数宽带</b>") << QStringLiteral("上海市");
    // Control characters and the tab around the text are stripped.
    QTest::newRow("control characters trimmed")
        << QStringLiteral("来自：\x01\t北京市 联通\x7f\x02</center>") << QStringLiteral("北京市");
    QTest::newRow("no marker") << QStringLiteral("<html><body>您的IP是 1.2.3.4</body></html>") << "<none>";
    // Without an end tag nothing is extracted, even though the marker is present.
    QTest::newRow("marker without end tag") << QStringLiteral("来自：北京市 联通") << "<none>";
}

void TestCityPrefix::extract()
{
    QFETCH(QString, body);
    QFETCH(QString, city);
    QCOMPARE(CityPrefix::extract(body).value_or("<none>"), city);
}

void TestCityPrefix::decodePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("contentType");
    const QByteArray gbk = Gbk::encode(QStringLiteral("来自：北京市"));
    // The declared gb2312 charset is honoured for these GBK bytes.
    QTest::newRow("header gb2312") << gbk << "text/html; charset=gb2312";
    QTest::newRow("nothing declared: GBK") << gbk << "text/html";
    // With no header at all, the charset comes from the meta tag in the page.
    QTest::newRow("meta utf-8") << QByteArray("<meta charset=\"utf-8\">") + QStringLiteral("来自：北京市").toUtf8()
                                << "";
    QTest::newRow("header utf-8") << QStringLiteral("来自：北京市").toUtf8() << "text/html;charset=UTF-8";
    // An unknown charset name falls back to GBK instead of failing.
    QTest::newRow("unknown charset: GBK") << gbk << "text/html; charset=x-unknown-thing";
}

void TestCityPrefix::decodePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, contentType);
    // endsWith, because the meta row keeps its tag at the front of the decoded text.
    QVERIFY(CityPrefix::decodePage(bytes, contentType).endsWith(QStringLiteral("来自：北京市")));
}

std::unique_ptr<TForm1> TestCityPrefix::startForm(const TempAppDir& dir)
{
    // Points the window's host and IP-location URL at the simulator. The file is written before
    // the form is built so that it is read at start, and each caller decides whether to wait for
    // startupDone.
    dir.writeBytes("service.ini", "[set]\r\nhost=" + m_sim.host().toLatin1()
                                      + "\r\niplocation=" + m_sim.baseUrl().toLatin1() + "/iplocation\r\n");
    auto form = std::make_unique<TForm1>(dir.path());
    form->show();
    return form;
}

void TestCityPrefix::locateFillsTheCityBox()
{
    m_sim.setIpLocationBody("<center>您的IP是：[127.0.0.1] 来自：广东省深圳市 电信</center>");
    TempAppDir dir;
    auto form = startForm(dir);
    QTRY_VERIFY(form->startupDone());
    auto* box = form->findChild<QCheckBox*>("sCheckBox3");
    auto* city = form->findChild<QComboBox*>("sComboBox4");
    // Text is put in first so the test can see it replaced.
    city->setEditText(QStringLiteral("旧城市"));
    box->click();
    // The box stays disabled until the page has been handled.
    QVERIFY(!box->isEnabled()); // while the page loads
    QTRY_COMPARE(city->currentText(), QStringLiteral("广东省深圳市"));
    QCOMPARE(city->toolTip(), QStringLiteral("广东省深圳市"));
    QVERIFY(box->isEnabled());
    // Unticking keeps the located text.
    box->click();
    QVERIFY(!box->isChecked());
    QCOMPARE(city->currentText(), QStringLiteral("广东省深圳市"));
}

void TestCityPrefix::pageWithoutMarkerLeavesTheBox()
{
    m_sim.setIpLocationBody("<html><body><h1>服务维护中</h1></body></html>");
    TempAppDir dir;
    auto form = startForm(dir);
    auto* city = form->findChild<QComboBox*>("sComboBox4");
    city->setEditText(QStringLiteral("北京市"));
    auto* box = form->findChild<QCheckBox*>("sCheckBox3");
    box->click();
    // The box is enabled again once the page is handled, and here that changes no text.
    QTRY_VERIFY(box->isEnabled()); // the page has been read
    QCOMPARE(city->currentText(), QStringLiteral("北京市"));
}

void TestCityPrefix::failedFetchEnablesTheBoxAgain()
{
    // Requests under /iplocation answer with HTTP 500 while this fault is set.
    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::Http500;
    fault.pathPrefix = "/iplocation";
    m_sim.pushFault(fault);
    TempAppDir dir;
    auto form = startForm(dir);
    auto* box = form->findChild<QCheckBox*>("sCheckBox3");
    auto* city = form->findChild<QComboBox*>("sComboBox4");
    box->click();
    QVERIFY(!box->isEnabled());
    QTRY_VERIFY(box->isEnabled());
    QCOMPARE(city->currentText(), QString());
    // Cleared so that later tests get normal pages from the shared simulator.
    m_sim.clearFaults();
}

void TestCityPrefix::clicksWriteTheirFiles()
{
    m_sim.setIpLocationBody("<center>来自：北京市 联通</center>");
    TempAppDir dir;
    auto form = startForm(dir);
    // Each click of sCheckBox2 rewrites setll.ini at once with the new state.
    form->findChild<QCheckBox*>("sCheckBox2")->click();
    QCOMPARE(dir.readBytes("setll.ini"), QByteArray("[set]\r\nll=1\r\n"));
    form->findChild<QCheckBox*>("sCheckBox2")->click();
    QCOMPARE(dir.readBytes("setll.ini"), QByteArray("[set]\r\nll=0\r\n"));
    form->findChild<QCheckBox*>("sCheckBox3")->click();
    QCOMPARE(dir.readBytes("setposition.ini"), QByteArray("[set]\r\nposition=1\r\n"));
    QTRY_COMPARE(form->findChild<QComboBox*>("sComboBox4")->currentText(), QStringLiteral("北京市"));
    form->close();
    // The located city is saved, in GBK, only when the window closes; until then the file holds
    // just position=1.
    QCOMPARE(dir.readBytes("setposition.ini"),
             "[set]\r\nposition=1\r\nmyposition=" + Gbk::encode(QStringLiteral("北京市")) + "\r\n");
}

void TestCityPrefix::restoredTickLocatesAtStart()
{
    m_sim.setIpLocationBody("<center>来自：浙江省杭州市 电信</center>");
    TempAppDir dir;
    // A tick and a city saved by an earlier run.
    dir.writeBytes("setposition.ini",
                   "[set]\r\nposition=1\r\nmyposition=" + Gbk::encode(QStringLiteral("北京市")) + "\r\n");
    dir.writeBytes("setll.ini", "[set]\r\nll=1\r\n");
    auto form = startForm(dir);
    auto* city = form->findChild<QComboBox*>("sComboBox4");
    // The saved text first, then the freshly located one.
    QCOMPARE(city->currentText(), QStringLiteral("北京市"));
    QVERIFY(form->findChild<QCheckBox*>("sCheckBox3")->isChecked());
    // With position=1 the window fetches the page at start and replaces the saved text.
    QTRY_COMPARE(city->currentText(), QStringLiteral("浙江省杭州市"));
    QVERIFY(form->findChild<QCheckBox*>("sCheckBox2")->isChecked());
    // Restoring the tick leaves setll.ini exactly as it was written.
    QCOMPARE(dir.readBytes("setll.ini"), QByteArray("[set]\r\nll=1\r\n"));
}

QTEST_MAIN(TestCityPrefix)
#include "test_cityprefix.moc"
