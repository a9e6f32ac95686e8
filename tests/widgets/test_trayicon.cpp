// The notification-area icon on a real X display: the test runs under xvfb-run
// on the xcb platform, a real notification area (trayer) docks the icon, and a
// real pointer click on it (xdotool) must bring the minimised window back. Such
// a tray reports a click as Trigger, never as DoubleClick.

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
    void clickOnTheDockedIconRestores();

private:
    QProcess m_trayHost;
};

void TestTrayIcon::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    MessageBox::setRecording(true);
    m_trayHost.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "request",
                                                "--height", "32", "--SetDockType", "true", "--transparent", "false"});
    QVERIFY2(m_trayHost.waitForStarted(10000), qPrintable(m_trayHost.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
}

void TestTrayIcon::cleanupTestCase()
{
    m_trayHost.terminate();
    if (!m_trayHost.waitForFinished(5000))
        m_trayHost.kill();
}

void TestTrayIcon::clickOnTheDockedIconRestores()
{
    TempAppDir dir;
    TForm1 form(dir.path());
    form.resize(800, 600);
    form.show();
    QTRY_VERIFY(form.startupDone());
    QVERIFY(form.tray()->isInstalled());
    QSystemTrayIcon* icon = form.tray()->icon();
    // Docked: the icon sits in the notification area along the top of the screen.
    QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().isValid() && icon->geometry().bottom() <= 32, 20000);

    form.showMinimized();
    QTRY_VERIFY(!form.isVisible());

    const QPoint centre = icon->geometry().center();
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"),
                  {"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    QVERIFY2(pointer.waitForFinished(10000), qPrintable(pointer.errorString()));
    QCOMPARE(pointer.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(form.isVisible(), 10000);
    QVERIFY(!(form.windowState() & Qt::WindowMinimized));
    form.close();
}

QTEST_MAIN(TestTrayIcon)
#include "test_trayicon.moc"
