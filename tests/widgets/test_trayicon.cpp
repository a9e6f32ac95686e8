// The notification-area icon on a real X display: the test runs under xvfb-run
// on the xcb platform, a real notification area (trayer) docks the icon, and a
// real pointer click on it (xdotool) must bring the minimised window back. Such
// a tray reports a click as Trigger, never as DoubleClick. The notification
// area starts after the window first (as in a session that starts its programs
// before its panel): the icon must appear when it does.

#include "TempAppDir.h"
#include "mainwindow/TForm1.h"
#include "widgets/MessageBox.h"
#include "widgets/TrayBehaviour.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

class TestTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconAppearsWhenTheTrayStartsLater();
    void clickOnTheDockedIconRestores();

private:
    void startTrayHost();
    // The icon docked along the top of the screen; a pointer click on it brings the minimised window back.
    void minimiseAndClickBack(TForm1& form);

    QProcess m_trayHost;
};

void TestTrayIcon::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    MessageBox::setRecording(true);
}

void TestTrayIcon::cleanupTestCase()
{
    if (m_trayHost.state() == QProcess::NotRunning)
        return;
    m_trayHost.terminate();
    if (!m_trayHost.waitForFinished(5000))
        m_trayHost.kill();
}

void TestTrayIcon::startTrayHost()
{
    if (m_trayHost.state() != QProcess::NotRunning)
        return;
    m_trayHost.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "request",
                                                "--height", "32", "--SetDockType", "true", "--transparent", "false"});
    QVERIFY2(m_trayHost.waitForStarted(10000), qPrintable(m_trayHost.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
}

void TestTrayIcon::minimiseAndClickBack(TForm1& form)
{
    QSystemTrayIcon* icon = form.tray()->icon();
    QVERIFY(icon);
    QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().isValid() && icon->geometry().bottom() <= 32, 20000);

    form.showMinimized();
    QTRY_VERIFY(!form.isVisible());

    const QPoint centre = icon->geometry().center();
    QProcess pointer;
    // Away first: "--sync" waits for the pointer to move, and an earlier click may have left it on the icon.
    pointer.start(QStringLiteral("xdotool"), {"mousemove", "--sync", "5", "900", "mousemove", "--sync",
                                              QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    QVERIFY2(pointer.waitForFinished(10000), qPrintable(pointer.errorString()));
    QCOMPARE(pointer.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(form.isVisible(), 10000);
    QVERIFY(!(form.windowState() & Qt::WindowMinimized));
}

void TestTrayIcon::iconAppearsWhenTheTrayStartsLater()
{
    QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "a notification area runs already");
    TempAppDir dir;
    TForm1 form(dir.path());
    form.resize(800, 600);
    form.show();
    QTRY_VERIFY(form.startupDone());
    QVERIFY(!form.tray()->isInstalled());
    QVERIFY(form.tray()->isWaitingForTray());
    // No notification area yet: minimising is an ordinary minimise.
    form.showMinimized();
    QTest::qWait(100);
    QVERIFY(form.isVisible());
    form.showNormal();

    startTrayHost();
    QTRY_VERIFY_WITH_TIMEOUT(form.tray()->isInstalled(), 20000);
    QVERIFY(!form.tray()->isWaitingForTray());
    QCOMPARE(form.tray()->icon()->toolTip(), QStringLiteral("双击显示主界面"));
    minimiseAndClickBack(form);
    form.close();
    QVERIFY(!form.tray()->isInstalled());
}

void TestTrayIcon::clickOnTheDockedIconRestores()
{
    startTrayHost();
    TempAppDir dir;
    TForm1 form(dir.path());
    form.resize(800, 600);
    form.show();
    QTRY_VERIFY(form.startupDone());
    QVERIFY(form.tray()->isInstalled());
    minimiseAndClickBack(form);
    form.close();
}

QTEST_MAIN(TestTrayIcon)
#include "test_trayicon.moc"
