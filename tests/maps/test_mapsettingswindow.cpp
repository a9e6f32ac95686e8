// The map settings window TForm2 on a real data folder: what it shows without a
// file, what closing writes, the colour panels and the folder picker, the
// preview against the map service simulator, and opening it from the three
// result tabs by button and by menu item.

#include "Simulator.h"
#include "TempAppDir.h"
#include "TestHelpers.h"
#include "UserInput.h"
#include "mainwindow/TForm1.h"
#include "maps/MapPreview.h"
#include "maps/TForm2.h"
#include "service/ServiceSession.h"
#include "widgets/ColourDialog.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

// Each test gets a fresh temporary data folder and map-service simulator in init; a session and
// settings window are added only when a test calls openWindow or builds a TForm1 itself, and
// cleanup drops them all.
class TestMapSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    // Recording is switched on once for the whole run, so message boxes are captured instead of
    // shown; tests check MessageBox::recorded() is empty, and cleanup drains it with
    // takeRecorded() so no test sees another's boxes.
    void initTestCase() { MessageBox::setRecording(true); }
    void init();
    void cleanup();
    void defaultsWithoutFile();
    void keptAcrossClosingAndOpening();
    void colourCancelledKeepsPanel();
    void fixedTextOnlyWithoutAddressLabels();
    void zoomSwallowsTyping();
    void unlistedValuesAreKept_data();
    void unlistedValuesAreKept();
    void folderPicker_data();
    void folderPicker();
    void previewShowsSampleMap();
    void failedPreviewKeepsPictureAndHidesPanel();
    void openedFromButtonAndMenuItem_data();
    void openedFromButtonAndMenuItem();

private:
    // The session is built first because the window is handed a raw pointer to it; both are given
    // the same temporary data folder.
    TForm2* openWindow()
    {
        m_session = std::make_unique<ServiceSession>(DataDir(m_dir->path()));
        m_window = std::make_unique<TForm2>(DataDir(m_dir->path()), m_session.get());
        m_window->show();
        return m_window.get();
    }
    // Valid only after openWindow, since it searches the current window's children by object name.
    template <typename T> T* control(const char* name) { return childOf<T>(m_window.get(), name); }
    // Returns the rest of the first line that starts with the key followed by "=", e.g.
    // "height=420" gives "420" for key "height". Requiring the "=" right after the key keeps
    // "labelsfontcolor" from matching a "labelsfontcolortemp=" line. The "<missing>" marker makes
    // an absent key fail comparisons visibly instead of looking like an empty value.
    QString setting(const QString& key) const
    {
        for (const QString& line : m_dir->readList("setmap.ini")) {
            if (line.startsWith(key + '='))
                return line.mid(key.size() + 1);
        }
        return QStringLiteral("<missing>");
    }
    // The colour panels show their colour through the palette's Window role, so that role is what
    // the tests compare.
    static QColor panelColour(QWidget* panel) { return panel->palette().color(QPalette::Window); }

    // cleanup resets these in the reverse of this order: the window before the session it points
    // to, and the folder last because everything above may still read or write inside it.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<ServiceSession> m_session;
    std::unique_ptr<TForm2> m_window;
};

void TestMapSettingsWindow::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_sim = std::make_unique<Simulator>();
    // A port above zero shows the simulator is listening before the data folder is pointed at its
    // host, so preview fetches reach it.
    QVERIFY(m_sim->port() > 0);
    m_dir->setServiceHost(m_sim->host());
    // Testing mode lets tests queue answers with queueAnswer and read back what the dialog was
    // started with, instead of waiting for a person.
    FileDialog::setTesting(true);
    ColourDialog::setTesting(true);
}

void TestMapSettingsWindow::cleanup()
{
    m_window.reset();
    m_session.reset();
    m_sim.reset();
    m_dir.reset();
    MessageBox::takeRecorded();
}

void TestMapSettingsWindow::defaultsWithoutFile()
{
    // Removing the map folder lets the test see the window create it; the result is not checked.
    QDir(m_dir->dbPath()).rmdir("map");
    openWindow();
    QVERIFY(QDir(m_dir->dbPath() + "/map").exists()); // made when the window opens
    // Without setmap.ini the height box (sComboBox1) shows 300 and the width box (sComboBox2) 400,
    // as later tests that save "height" and "width" confirm.
    QCOMPARE(control<QComboBox>("sComboBox1")->currentText(), QStringLiteral("300"));
    QCOMPARE(control<QComboBox>("sComboBox2")->currentText(), QStringLiteral("400"));
    QCOMPARE(control<QComboBox>("sComboBox3")->currentText(), QStringLiteral("15"));
    QCOMPARE(control<QComboBox>("sComboBox7")->currentText(), QStringLiteral("L"));
    QCOMPARE(control<QComboBox>("sComboBox6")->currentText(), QStringLiteral("0.8"));
    QCOMPARE(panelColour(control<QLabel>("sPanel4")), QColor(0x18, 0x18, 0x18));
    QCOMPARE(panelColour(control<QLabel>("sPanel5")), QColor(0x09, 0xFF, 0x09));
    QCOMPARE(panelColour(control<QLabel>("sPanel6")), QColor(0xFF, 0x45, 0x00));
    QCOMPARE(panelColour(control<QLabel>("sPanel7")), QColor(0xFD, 0xFD, 0xFD));
    QVERIFY(control<QRadioButton>("sRadioButton5")->isChecked());
    for (const char* box : {"sCheckBox1", "sCheckBox2", "sCheckBox3", "sCheckBox4", "sCheckBox5", "sCheckBox6"})
        QVERIFY2(!control<QCheckBox>(box)->isChecked(), box);
    QCOMPARE(control<QLineEdit>("sEdit2")->text(), m_dir->dbPath() + "/map");
    // Both start hidden on a fresh open; the preview test shows sPanel3 is the loading panel.
    QVERIFY(!control<QWidget>("sBitBtn1")->isVisible());
    QVERIFY(!control<QWidget>("sPanel3")->isVisible());

    // Closing saves, so the defaults now appear in the file.
    m_window->close();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(setting("names"), QStringLiteral("name"));
    QCOMPARE(setting("labelsfontcolortemp"), QStringLiteral("$00181818"));
    QCOMPARE(setting("pathscolor"), QStringLiteral("FF4500"));
    QCOMPARE(setting("labels"), QStringLiteral("0"));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestMapSettingsWindow::keptAcrossClosingAndOpening()
{
    openWindow();
    control<QCheckBox>("sCheckBox5")->setChecked(true);
    control<QRadioButton>("sRadioButton3")->setChecked(true);
    // The padded text is saved and shown again trimmed as "420".
    control<QComboBox>("sComboBox1")->setCurrentText(" 420 ");
    // The answer must be queued before the click; the click is posted so the dialog runs from the
    // event loop, hence the QTRY wait.
    ColourDialog::queueAnswer(QColor(255, 0, 0));
    postClick(control<QLabel>("sPanel4"));
    QTRY_COMPARE(panelColour(control<QLabel>("sPanel4")), QColor(255, 0, 0));
    QCOMPARE(ColourDialog::lastInitial(), QColor(0x18, 0x18, 0x18)); // the dialog starts from the panel's colour
    QVERIFY(m_window->findChild<QColorDialog*>("sColorDialog1"));

    // Esc closes the window, and closing saves.
    m_window->activateWindow();
    // The window is activated first so Esc reaches it; closing happens through the event loop, so
    // visibility is polled.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
    // A named colour such as red is saved by name in the temp key, while the plain key always
    // holds RRGGBB hex; an unnamed colour gets the "$00" form seen in the defaults test.
    QCOMPARE(setting("labelsfontcolortemp"), QStringLiteral("clRed"));
    QCOMPARE(setting("labelsfontcolor"), QStringLiteral("FF0000"));
    QCOMPARE(setting("content"), QStringLiteral("1"));
    QCOMPARE(setting("names"), QStringLiteral("number"));
    QCOMPARE(setting("height"), QStringLiteral("420"));

    // Showing the same window again must bring back every changed value, including the trimmed
    // height.
    m_window->show();
    QCOMPARE(panelColour(control<QLabel>("sPanel4")), QColor(255, 0, 0));
    QVERIFY(control<QCheckBox>("sCheckBox5")->isChecked());
    QVERIFY(control<QRadioButton>("sRadioButton3")->isChecked());
    QCOMPARE(control<QComboBox>("sComboBox1")->currentText(), QStringLiteral("420"));
}

void TestMapSettingsWindow::colourCancelledKeepsPanel()
{
    openWindow();
    // An empty answer stands for a cancelled dialog.
    ColourDialog::queueAnswer(std::nullopt);
    postClick(control<QLabel>("sPanel6"));
    // Polling lastInitial waits until the dialog has actually run; the panel must still hold its
    // old colour afterwards.
    QTRY_COMPARE(ColourDialog::lastInitial(), QColor(0xFF, 0x45, 0x00));
    QCOMPARE(panelColour(control<QLabel>("sPanel6")), QColor(0xFF, 0x45, 0x00));
    ColourDialog::queueAnswer(QColor(0x12, 0x34, 0x56));
    postClick(control<QLabel>("sPanel7"));
    QTRY_COMPARE(panelColour(control<QLabel>("sPanel7")), QColor(0x12, 0x34, 0x56));
    m_window->close();
    // The temp keys store the bytes reversed behind "$00": 0xFF4500 becomes $000045FF and 0x123456
    // becomes $00563412, while the plain key keeps RRGGBB, "123456".
    QCOMPARE(setting("pathscolortmp"), QStringLiteral("$000045FF"));
    QCOMPARE(setting("pathsfillcolortmp"), QStringLiteral("$00563412"));
    QCOMPARE(setting("pathsfillcolor"), QStringLiteral("123456"));
}

void TestMapSettingsWindow::fixedTextOnlyWithoutAddressLabels()
{
    // A file ticking labels by address starts the window with the fixed-text edit disabled while
    // still showing its saved text.
    m_dir->writeList("setmap.ini", {"[set]", "labelscontentaddress=1", "labelscontent=门店"});
    openWindow();
    auto* byAddress = control<QCheckBox>("sCheckBox2");
    auto* fixed = control<QLineEdit>("sEdit1");
    QVERIFY(byAddress->isChecked());
    QCOMPARE(fixed->text(), QStringLiteral("门店"));
    QVERIFY(!fixed->isEnabled());
    // click() toggles and emits the signal, so each toggle must flip the edit's enabled state, in
    // both directions.
    byAddress->click();
    QVERIFY(!byAddress->isChecked());
    QVERIFY(fixed->isEnabled());
    byAddress->click();
    QVERIFY(byAddress->isChecked());
    QVERIFY(!fixed->isEnabled());
}

void TestMapSettingsWindow::zoomSwallowsTyping()
{
    openWindow();
    auto* zoom = control<QComboBox>("sComboBox3");
    QVERIFY(!zoom->isEditable());
    // Typed digits must leave the choice at 15, while the Down arrow still steps to the next item,
    // 16.
    QTest::keyClicks(zoom, "9");
    QTest::keyClick(zoom, Qt::Key_1, Qt::NoModifier);
    QCOMPARE(zoom->currentText(), QStringLiteral("15"));
    QTest::keyClick(zoom, Qt::Key_Down);
    QCOMPARE(zoom->currentText(), QStringLiteral("16"));
}

void TestMapSettingsWindow::unlistedValuesAreKept_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value"); // as written by hand
    QTest::addColumn<QString>("shown");
    QTest::newRow("zoom 19") << "zoom"
                             << "sComboBox3"
                             << "19"
                             << "19";
    // Surrounding spaces in a hand-written value are trimmed before it is shown and saved.
    QTest::newRow("zoom, trimmed") << "zoom"
                                   << "sComboBox3"
                                   << " 3.5 "
                                   << "3.5";
    QTest::newRow("marker size") << "labelssize"
                                 << "sComboBox7"
                                 << "XL"
                                 << "XL";
    // A value already in the list must also round-trip unchanged.
    QTest::newRow("a listed marker size") << "labelssize"
                                          << "sComboBox7"
                                          << "M"
                                          << "M";
}

void TestMapSettingsWindow::unlistedValuesAreKept()
{
    QFETCH(QString, key);
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    // Written before the main window is built, so the settings window it owns reads this value.
    m_dir->writeList("setmap.ini", {"[set]", key + "=" + value});
    TForm1 form(m_dir->path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    auto* settings = childOf<TForm2>(&form, "TForm2");
    auto* list = childOf<QComboBox>(settings, box.toLatin1());
    // The item count before the first showing, to check later that no unlisted value is left
    // behind in the list.
    const int listed = list->count();
    // "地图设置" as a person clicks it; the window closes by Esc.
    postClick(childOf<QPushButton>(&form, "sSpeedButton24"));
    QTRY_VERIFY(settings->isVisible());
    QCOMPARE(list->currentText(), shown);
    QTest::keyClick(settings, Qt::Key_Escape);
    QTRY_VERIFY(!settings->isVisible());
    // Closing writes back the shown text, so " 3.5 " is saved as "3.5".
    QCOMPARE(setting(key), shown);

    // Another value the next time: the item of the last showing is gone.
    m_dir->writeList("setmap.ini", {"[set]", key + "=" + list->itemText(0)});
    postClick(childOf<QPushButton>(&form, "sSpeedButton24"));
    QTRY_VERIFY(settings->isVisible());
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(list->count(), listed);
    settings->close();
    QTRY_VERIFY(!settings->isVisible());
    QCOMPARE(setting(key), list->itemText(0));
}

void TestMapSettingsWindow::folderPicker_data()
{
    QTest::addColumn<QString>("chosen");
    // A separator is added unless the path already ends in one; "/ab" is stored as "/ab/", while
    // "/" stays as it is.
    QTest::addColumn<QString>("stored"); // "<tmp>" stands for a real folder
    QTest::newRow("deeper folder gets one separator") << "<tmp>/maps"
                                                      << "<tmp>/maps/";
    QTest::newRow("a separator already there") << "<tmp>/maps/"
                                               << "<tmp>/maps/";
    QTest::newRow("the root stays as it is") << "/"
                                             << "/";
    QTest::newRow("short name still gets its separator") << "/ab"
                                                         << "/ab/";
}

void TestMapSettingsWindow::folderPicker()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    chosen.replace("<tmp>", m_dir->path());
    stored.replace("<tmp>", m_dir->path());
    openWindow();
    auto* folder = control<QLineEdit>("sEdit2");
    FileDialog::queueAnswer(chosen);
    postClick(control<QPushButton>("sButton1"));
    QTRY_COMPARE(folder->text(), stored);
    QCOMPARE(FileDialog::lastCaption(), QStringLiteral("选择文件夹"));
    // The existing map folder is proposed as the dialog's starting place.
    QCOMPARE(FileDialog::lastProposedName(), m_dir->dbPath() + "/map"); // the folder exists: preselected

    // Cancel changes nothing; a start folder that does not exist is not preselected.
    m_dir->writeList("setmap.ini", {"[set]", "mappaths=" + m_dir->path() + "/gone"});
    // Closing saves the window's own values and would overwrite the first write, so the file is
    // written again before reopening.
    m_window->close();
    m_dir->writeList("setmap.ini", {"[set]", "mappaths=" + m_dir->path() + "/gone"});
    m_window->show();
    // An empty answer stands for a cancelled picker; the plain click works here because the
    // compare right after it already finds the dialog done.
    FileDialog::queueAnswer(QString());
    control<QPushButton>("sButton1")->click();
    QCOMPARE(folder->text(), m_dir->path() + "/gone");
    // A start folder that does not exist is not proposed, so the proposed name is empty.
    QCOMPARE(FileDialog::lastProposedName(), QString());
}

void TestMapSettingsWindow::previewShowsSampleMap()
{
    openWindow();
    control<QComboBox>("sComboBox2")->setCurrentText("640");
    control<QComboBox>("sComboBox1")->setCurrentText("480 ");
    control<QCheckBox>("sCheckBox1")->setChecked(true);
    control<QCheckBox>("sCheckBox3")->setChecked(true);
    auto* loading = control<QLabel>("sPanel3");
    auto* image = control<QLabel>("Image1");

    control<QPushButton>("sSpeedButton1")->click();
    // The loading panel is visible right after the click, so the fetch finishes later from the
    // event loop.
    QVERIFY(loading->isVisible());
    QCOMPARE(loading->text(), QStringLiteral("正在载入地图，请稍后...."));
    // Width and height are saved before the request goes out; "480 " is trimmed to "480".
    QCOMPARE(setting("width"), QStringLiteral("640")); // saved before the fetch
    QCOMPARE(setting("height"), QStringLiteral("480"));
    QTRY_VERIFY(!loading->isVisible());
    QCOMPARE(image->pixmap().size(), QSize(640, 480));
    // The fetched image is kept in the data folder; its first bytes are the PNG signature.
    QVERIFY(m_dir->readBytes("tmp.png").startsWith("\x89PNG"));

    const QStringList targets = m_sim->targets("/staticimage");
    QCOMPARE(targets.size(), 1);
    // The wire form may escape the separators as well; the labels arrive as UTF-8, not raw text.
    QCOMPARE(QUrl::fromPercentEncoding(targets.first().toUtf8()),
             QUrl::fromPercentEncoding(MapPreview::address(m_window->settings(), QString()).toUtf8()));
    QVERIFY(targets.first().contains("&labels=%E6%B5%B7%E6%B7%80%E5%8C%BA"));
    QVERIFY(targets.first().contains("&paths="));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestMapSettingsWindow::failedPreviewKeepsPictureAndHidesPanel()
{
    openWindow();
    control<QComboBox>("sComboBox2")->setCurrentText("320");
    control<QComboBox>("sComboBox1")->setCurrentText("200");
    control<QPushButton>("sSpeedButton1")->click();
    auto* loading = control<QLabel>("sPanel3");
    auto* image = control<QLabel>("Image1");
    QTRY_VERIFY(!loading->isVisible());
    QCOMPARE(image->pixmap().size(), QSize(320, 200));
    const QByteArray first = m_dir->readBytes("tmp.png");

    mapsim::Fault fault;
    fault.kind = mapsim::FaultKind::Http500;
    // The fault applies to the next request, the preview made below.
    m_sim->pushFault(fault);
    control<QComboBox>("sComboBox2")->setCurrentText("500");
    control<QPushButton>("sSpeedButton1")->click();
    QVERIFY(loading->isVisible());
    QTRY_VERIFY(!loading->isVisible());
    // Two requests show the second preview really went out and failed, rather than being skipped.
    QCOMPARE(m_sim->targets("/staticimage").size(), 2);
    // After the failure the earlier 320×200 picture and the saved tmp.png bytes stay unchanged,
    // and no message box is shown.
    QCOMPARE(image->pixmap().size(), QSize(320, 200));
    QCOMPARE(m_dir->readBytes("tmp.png"), first);
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestMapSettingsWindow::openedFromButtonAndMenuItem_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    // The places tab names its opener "设置地图" while the other two use "地图设置"; each tab has its own
    // popup menu and item.
    QTest::newRow("forward") << 0 << "sSpeedButton24" << QStringLiteral("地图设置") << "PopupMenu1"
                             << "N8";
    QTest::newRow("reverse") << 1 << "sSpeedButton25" << QStringLiteral("地图设置") << "PopupMenu3"
                             << "N28";
    QTest::newRow("places") << 2 << "sSpeedButton47" << QStringLiteral("设置地图") << "PopupMenu5"
                            << "N84";
}

void TestMapSettingsWindow::openedFromButtonAndMenuItem()
{
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, menu);
    QFETCH(QString, item);
    // Written before the main window exists, so the first showing must read width 640.
    m_dir->writeList("setmap.ini", {"[set]", "width=640"});
    TForm1 form(m_dir->path());
    form.resize(1400, 900);
    form.show();
    QTRY_VERIFY(form.startupDone());
    form.tabs()->setCurrentIndex(tab);
    auto* settings = childOf<TForm2>(&form, "TForm2");

    auto* opener = childOf<QPushButton>(&form, button.toLatin1());
    QCOMPARE(opener->text(), caption);
    postClick(opener);
    QTRY_VERIFY(settings->isVisible());
    // The window blocks the rest of the application while it is open.
    QCOMPARE(settings->windowModality(), Qt::ApplicationModal);
    QCOMPARE(childOf<QComboBox>(settings, "sComboBox2")->currentText(), QStringLiteral("640"));
    childOf<QComboBox>(settings, "sComboBox2")->setCurrentText("700");
    settings->close();
    QTRY_VERIFY(!settings->isVisible());
    // Closing writes the value changed in the window into the file.
    QVERIFY(m_dir->readList("setmap.ini").contains("width=700"));

    // The menu item sits after the export items and before "表格列", and clicks the button.
    auto* popup = childOf<QMenu>(&form, menu.toLatin1());
    auto* action = childOf<QAction>(&form, item.toLatin1());
    QCOMPARE(action->text(), QStringLiteral("地图设置"));
    QStringList captions;
    // Separators are skipped so the order checks compare only item captions.
    for (QAction* a : popup->actions()) {
        if (!a->isSeparator())
            captions << a->text();
    }
    QVERIFY(captions.indexOf(QStringLiteral("导出")) < captions.indexOf(action->text()));
    QVERIFY(captions.indexOf(action->text()) < captions.indexOf(QStringLiteral("表格列")));
    // The menu is opened for real and a press and release are posted at the item's centre, so the
    // click goes through the menu's own mouse handling as a person's would.
    popup->popup(form.mapToGlobal(QPoint(100, 100)));
    QTRY_VERIFY(popup->isVisible());
    const QPoint at = popup->actionGeometry(action).center();
    QCoreApplication::postEvent(popup, new QMouseEvent(QEvent::MouseButtonPress, at, popup->mapToGlobal(at),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(popup, new QMouseEvent(QEvent::MouseButtonRelease, at, popup->mapToGlobal(at),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QTRY_VERIFY(settings->isVisible());
    // Showing the window from the menu item must carry the value saved by the earlier close.
    QCOMPARE(childOf<QComboBox>(settings, "sComboBox2")->currentText(), QStringLiteral("700"));
    settings->close();
    form.close();
}

QTEST_MAIN(TestMapSettingsWindow)
#include "test_mapsettingswindow.moc"
