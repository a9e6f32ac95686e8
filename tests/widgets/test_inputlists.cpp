// The input lists of the two lookup tabs as a user works them: entry boxes with
// histories, add, de-duplicate, delete, clear, save, their context menus.

#include "TempAppDir.h"
#include "UserInput.h"
#include "core/Gbk.h"
#include "core/TextListModel.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "reverse/ReverseTab.h"
#include "widgets/FileDialog.h"
#include "widgets/HistoryBox.h"
#include "widgets/InputListPanel.h"
#include "widgets/LookupTab.h"
#include "widgets/MessageBox.h"
#include "widgets/WriteFailures.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The hint is real text in the box: the tests compare currentText() with it, which a QLineEdit
// placeholder would not return.
const QString AddressPlaceholder = QStringLiteral("地址格式：省市区县街道，支持名胜古迹、标志性建筑名称解析");
// The coordinate box's hint, compared the same way.
const QString CoordinatePlaceholder = QStringLiteral("格式：经度值,纬度值"); // "纬-经" not ticked
} // namespace

// The tests drive a real TForm1 over a fresh folder for each test: sComboBox1, sListBox1
// (addresses) and sListBox4 (other info) are on the forward tab; sComboBox3 and sListBox2
// (coordinates) are on the reverse tab.
class TestInputLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addressHistoryAndAdd();
    void placeholderAndEmptyEntry();
    void deleteKeyForgetsHistoryItem();
    void enterAddsWhatWasTyped_data();
    void enterAddsWhatWasTyped();
    void historyDropDown();
    void deduplicateAddressPairs_data();
    void deduplicateAddressPairs();
    void deduplicateCoordinatesAndSortedInsert();
    void deleteButtonAndDeleteKey();
    void clearAndDeleteWithNothing();
    void saveNames_data();
    void saveNames();
    void saveAsksBeforeReplacing();
    void menusRunTheButtons();
    void clickCouplesTheLists();
    void enterKeepsLetterCase();
    void tabSwitchKeepsTheHint();
    void pastedTextIsOneLinePerLine();
    void removingManyLinesAsks_data();
    void removingManyLinesAsks();
    void pairedListsLineUp();
    void loadIntoSortedList_data();
    void loadIntoSortedList();

private:
    // Searches the whole window by object name; qFatal ends the run when the name is missing,
    // because every later step would act on nothing.
    template <typename T> T* child(const char* name)
    {
        T* w = m_form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    // QAbstractButton::click emits clicked without a mouse press and without moving the focus;
    // enterKeepsLetterCase uses QTest::mouseClick where the focus moving away matters.
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    // The box is focused first so it leaves its hint state; selecting all and then inserting
    // replaces whatever text was there.
    void type(QComboBox* box, const QString& text)
    {
        box->setFocus();
        box->lineEdit()->selectAll();
        box->lineEdit()->insert(text); // typed over the selection
    }
    // A snapshot of the model's lines, in a form QCOMPARE can print.
    static QStringList items(TextListModel* list) { return list->toStringList(); }
    // Selects the given rows of a list view and makes the last one current without changing the
    // selection; the current row is the "focused line" that sSpeedButton30 acts on.
    void select(const char* view, const QList<int>& rows);

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestInputLists::initTestCase()
{
    // Message boxes are recorded and answered from queued answers, and file dialogs take queued
    // answers, so nothing waits for a person.
    MessageBox::setRecording(true);
    FileDialog::setTesting(true);
    // A Chinese user: the sorted lists follow the pinyin collation.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void TestInputLists::init()
{
    m_dir = std::make_unique<TempAppDir>();
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    // Key tests deliver keys where the focus is, so the window must be active before any test
    // types.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_VERIFY(m_form->startupDone());
    // Boxes shown at startup are dropped, so each test counts only its own.
    MessageBox::takeRecorded();
    WriteFailures::reset();
}

void TestInputLists::cleanup()
{
    // The window goes before the folder it was built on.
    m_form.reset();
    m_dir.reset();
}

void TestInputLists::select(const char* view, const QList<int>& rows)
{
    // clearSelection comes first so rows from an earlier selection are not added to the new one.
    auto* list = child<QListView>(view);
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    if (!rows.isEmpty())
        list->selectionModel()->setCurrentIndex(list->model()->index(rows.last(), 0), QItemSelectionModel::NoUpdate);
}

void TestInputLists::addressHistoryAndAdd()
{
    auto* box = child<QComboBox>("sComboBox1");
    type(box, QStringLiteral("北京市"));
    // Return twice adds the same text twice: the list keeps repeats, while the history keeps one
    // entry.
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Return);
    TextListModel* addresses = m_form->forwardTab()->addresses();
    QCOMPARE(items(addresses), QStringList({QStringLiteral("北京市"), QStringLiteral("北京市")}));
    QCOMPARE(m_form->forwardTab()->entry()->history(), QStringList{QStringLiteral("北京市")});
    // After an add the text is selected, so the next typing replaces it.
    QCOMPARE(box->lineEdit()->selectedText(), QStringLiteral("北京市")); // ready to be typed over
    QVERIFY(items(m_form->forwardTab()->otherInfo()).isEmpty());

    // Leading and trailing spaces are trimmed before the text reaches the list and the history.
    type(box, QStringLiteral("  上海市 "));
    click("sSpeedButton2");
    QCOMPARE(items(addresses).last(), QStringLiteral("上海市"));
    // Geocoding.txt is the address history, in GBK with CR LF, in the order entered.
    QCOMPARE(m_dir->readBytes("Geocoding.txt"), Gbk::encode(QStringLiteral("北京市\r\n上海市\r\n")));

    // The coordinate box works the same way and keeps its own history file.
    auto* coordinates = child<QComboBox>("sComboBox3");
    // The same coordinates are added once by the button and once by keypad Enter; both add a line,
    // but the history file inGeocoding.txt keeps them only once.
    type(coordinates, "116.31985,39.959836");
    click("sSpeedButton10");
    type(coordinates, "116.31985,39.959836");
    QTest::keyClick(coordinates, Qt::Key_Enter);
    QCOMPARE(items(m_form->reverseTab()->lines()), QStringList({"116.31985,39.959836", "116.31985,39.959836"}));
    QCOMPARE(m_dir->readBytes("inGeocoding.txt"), QByteArray("116.31985,39.959836\r\n"));
}

void TestInputLists::placeholderAndEmptyEntry()
{
    auto* box = child<QComboBox>("sComboBox1");
    auto* coordinates = child<QComboBox>("sComboBox3");
    QCOMPARE(box->currentText(), AddressPlaceholder);
    QCOMPARE(coordinates->currentText(), CoordinatePlaceholder);
    // The hint is drawn in the colour (58, 58, 58).
    QCOMPARE(coordinates->lineEdit()->palette().color(QPalette::Text), QColor(58, 58, 58));

    // "添加" on the untouched box adds nothing.
    click("sSpeedButton2");
    // "添加" on a box still showing its hint adds no line: the hint is not taken as input.
    click("sSpeedButton10");
    QVERIFY(items(m_form->forwardTab()->addresses()).isEmpty());
    QVERIFY(items(m_form->reverseTab()->lines()).isEmpty());

    // Entering empties the placeholder and lights the box; leaving adds nothing to the history.
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->currentText(), QString());
    // A focused box is lit with the base colour (255, 204, 102).
    QCOMPARE(box->lineEdit()->palette().color(QPalette::Base), QColor(255, 204, 102));
    coordinates->setFocus();
    QTRY_VERIFY(coordinates->hasFocus());
    QCOMPARE(box->currentText(), QString());
    // After the focus leaves, the box is white again and stays empty.
    QCOMPARE(box->lineEdit()->palette().color(QPalette::Base), QColor(Qt::white));
    QVERIFY(m_form->forwardTab()->entry()->history().isEmpty());
    // No history file is written while the history is empty.
    QVERIFY(!QFile::exists(m_dir->file("Geocoding.txt")));

    // An empty box adds an empty line.
    click("sSpeedButton2");
    // Once the box has been entered, "添加" on an empty box adds one empty line, unlike on the
    // untouched box.
    QCOMPARE(items(m_form->forwardTab()->addresses()), QStringList{QString()});
    coordinates->setFocus();
    click("sSpeedButton10");
    QCOMPARE(items(m_form->reverseTab()->lines()), QStringList{QString()});
}

void TestInputLists::deleteKeyForgetsHistoryItem()
{
    // writeList stores GBK with CR LF, and loadHistory reads the file into the box's drop-down.
    m_dir->writeList("Geocoding.txt", {"a", "b", "c"});
    m_form->forwardTab()->loadHistory();
    auto* box = child<QComboBox>("sComboBox1");
    box->setFocus();
    box->setCurrentIndex(1); // "b" chosen from the drop-down
    // Delete while the text is a history item removes that item from the drop-down and rewrites
    // the file.
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(m_form->forwardTab()->entry()->history(), QStringList({"a", "c"}));
    QCOMPARE(m_dir->readList("Geocoding.txt"), QStringList({"a", "c"}));
    // Typed text that is no history item: Delete only edits the text.
    box->setEditText("zz");
    // With the cursor at 0, Delete removes the first "z", as in any line edit.
    box->lineEdit()->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->currentText(), QString("z"));
    QCOMPARE(m_form->forwardTab()->entry()->history(), QStringList({"a", "c"}));
}

void TestInputLists::enterAddsWhatWasTyped_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // Each row gives a stored history entry and a typed prefix of it.
    QTest::newRow("address") << "sComboBox1" << QStringLiteral("北京市海淀区上地十街10号")
                             << QStringLiteral("北京市海淀区");
    QTest::newRow("coordinates") << "sComboBox3"
                                 << "116.31985,39.959836"
                                 << "116.3";
}

void TestInputLists::enterAddsWhatWasTyped()
{
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    const bool forward = box == "sComboBox1";
    m_dir->writeList(forward ? "Geocoding.txt" : "inGeocoding.txt", {stored});
    // The two branches have different pointer types, so one is cast to make the conditional's type
    // LookupTab*.
    LookupTab* tab = forward ? static_cast<LookupTab*>(m_form->forwardTab()) : m_form->reverseTab();
    tab->loadHistory();
    auto* entry = child<QComboBox>(box.toLatin1().constData());
    entry->setFocus();
    QTRY_VERIFY(entry->hasFocus());
    // Characters go in one by one, so the completer reacts as it would to typing.
    typeText(typed);
    // The stored text is offered under the box, not written into it.
    QCOMPARE(entry->currentText(), typed);
    QTRY_VERIFY(entry->completer()->popup()->isVisible());
    QCOMPARE(entry->completer()->popup()->model()->index(0, 0).data().toString(), stored);
    // Return with the suggestion open adds what was typed, not the suggestion, closes the popup,
    // and appends the typed text to the history after the stored one.
    pressKey(Qt::Key_Return);
    QCOMPARE(tab->inputs()->list(0)->toStringList(), QStringList{typed});
    QVERIFY(!entry->completer()->popup()->isVisible());
    QCOMPARE(tab->entry()->history(), QStringList({stored, typed}));
}

void TestInputLists::historyDropDown()
{
    m_dir->writeList("Geocoding.txt", {"a", "b", "c"});
    m_form->forwardTab()->loadHistory();
    auto* box = child<QComboBox>("sComboBox1");
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // "zz" matches no history item, so no completer popup takes the keys that follow.
    typeText("zz");
    QTRY_VERIFY(!box->completer()->popup()->isVisible());
    // Opening the drop-down is not leaving the box: nothing is remembered.
    pressKey(Qt::Key_F4);
    QTRY_VERIFY(box->view()->isVisible());
    QCOMPARE(m_form->forwardTab()->entry()->history(), QStringList({"a", "b", "c"}));
    QCOMPARE(m_dir->readList("Geocoding.txt"), QStringList({"a", "b", "c"}));
    // Delete in the open drop-down forgets the highlighted item.
    for (int presses = 0; presses < 3 && box->view()->currentIndex().row() != 1; ++presses)
        pressKey(Qt::Key_Down);
    QCOMPARE(box->view()->currentIndex().data().toString(), QString("b"));
    // keyTarget() is the open drop-down, so Delete acts on the highlighted item, not on the box's
    // text.
    pressKey(Qt::Key_Delete);
    QCOMPARE(m_form->forwardTab()->entry()->history(), QStringList({"a", "c"}));
    QCOMPARE(m_dir->readList("Geocoding.txt"), QStringList({"a", "c"}));
    QVERIFY(box->view()->isVisible());
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    // Escape closes the drop-down and leaves the typed text as it was.
    QCOMPARE(box->currentText(), QString("zz"));
}

void TestInputLists::deduplicateAddressPairs_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("sortedAddresses");
    QTest::addColumn<QStringList>("sortedInfo");
    const QString bj = QStringLiteral("北京");
    const QString sh = QStringLiteral("上海");
    const QString gz = QStringLiteral("广州");
    // Pinyin order; every other-info line stays beside its address.
    QTest::newRow("pairs move together") << QStringList{sh, bj} << QStringList{"X", "Y"} << QStringList{bj, sh}
                                         << QStringList{"Y", "X"};
    // Only a pair repeated exactly, address and other info both, is removed.
    QTest::newRow("repeated pair goes") << QStringList{bj, sh, bj} << QStringList{"A", "B", "A"} << QStringList{bj, sh}
                                        << QStringList{"A", "B"};
    // Equal addresses with different info both stay, ordered by their info: A before C.
    QTest::newRow("same address, other info: both stay") << QStringList{bj, sh, bj} << QStringList{"C", "B", "A"}
                                                         << QStringList{bj, bj, sh} << QStringList{"A", "C", "B"};
    // A shorter info list is padded with empty lines so every address keeps a partner: SH stays
    // beside Shanghai, now last.
    QTest::newRow("shorter info list") << QStringList{sh, gz, bj} << QStringList{"SH"} << QStringList{bj, gz, sh}
                                       << QStringList{"", "", "SH"};
    // With no info lines, the addresses are deduplicated alone and the info list stays empty.
    QTest::newRow("no info: addresses alone")
        << QStringList{sh, bj, sh} << QStringList{} << QStringList{bj, sh} << QStringList{};
}

void TestInputLists::deduplicateAddressPairs()
{
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, info);
    QFETCH(QStringList, sortedAddresses);
    QFETCH(QStringList, sortedInfo);
    ForwardTab* tab = m_form->forwardTab();
    tab->addresses()->setItems(addresses);
    tab->otherInfo()->setItems(info);
    // sSpeedButton12 is the address list's "去重".
    click("sSpeedButton12");
    QCOMPARE(items(tab->addresses()), sortedAddresses);
    QCOMPARE(items(tab->otherInfo()), sortedInfo);

    // From now on new addresses go to their sorted place; a place among paired
    // lines gets an empty other-info line, so the later pairs stay together.
    auto* box = child<QComboBox>("sComboBox1");
    type(box, QStringLiteral("广州"));
    click("sSpeedButton2");
    // Guangzhou's sorted place is read from the list; in pinyin it falls between Beijing and
    // Shanghai.
    const int at = int(tab->addresses()->toStringList().indexOf(QStringLiteral("广州")));
    sortedAddresses.insert(at, QStringLiteral("广州"));
    QCOMPARE(items(tab->addresses()), sortedAddresses);
    QStringList paired = sortedInfo;
    // An empty info line is inserted only inside the info list; past its end nothing is added. In
    // "pairs move together", at is 1 and {Y, X} becomes {Y, "", X}.
    if (at < paired.size())
        paired.insert(at, QString());
    QCOMPARE(items(tab->otherInfo()), paired);
}

void TestInputLists::deduplicateCoordinatesAndSortedInsert()
{
    TextListModel* lines = m_form->reverseTab()->lines();
    lines->setItems({"b", "a", "b", "a", "B"});
    click("sSpeedButton13");
    // {b, a, b, a, B} becomes {a, b, B}: exact repeats go, while b and B both stay and sort as
    // equals.
    QCOMPARE(items(lines), QStringList({"a", "b", "B"})); // letter case ignored in order, kept in equality
    auto* box = child<QComboBox>("sComboBox3");
    type(box, "A1");
    click("sSpeedButton10");
    // The new line goes to its sorted place with case ignored: "A1" after "a", before "b".
    QCOMPARE(items(lines), QStringList({"a", "A1", "b", "B"}));
}

void TestInputLists::deleteButtonAndDeleteKey()
{
    ForwardTab* tab = m_form->forwardTab();
    tab->addresses()->setItems({"1", "2", "3"});
    tab->otherInfo()->setItems({"a", "b", "c"});
    select("sListBox1", {1});
    // The current row (1) is removed from both lists.
    click("sSpeedButton30"); // the focused line of both lists
    QCOMPARE(items(tab->addresses()), QStringList({"1", "3"}));
    QCOMPARE(items(tab->otherInfo()), QStringList({"a", "c"}));

    tab->addresses()->setItems({"1", "2", "3"});
    tab->otherInfo()->setItems({"a", "b", "c"});
    select("sListBox1", {0, 2});
    // The Delete key removes every selected row (0 and 2) and the info lines at the same rows.
    QTest::keyClick(child<QListView>("sListBox1"), Qt::Key_Delete); // the selected lines and their partners
    QCOMPARE(items(tab->addresses()), QStringList{"2"});
    QCOMPARE(items(tab->otherInfo()), QStringList{"b"});

    // A shorter other-info list: only the address goes.
    tab->addresses()->setItems({"1", "2", "3"});
    tab->otherInfo()->setItems({"a"});
    select("sListBox1", {2});
    // Row 2 has no info partner, so only the address goes.
    click("sSpeedButton30");
    QCOMPARE(items(tab->addresses()), QStringList({"1", "2"}));
    QCOMPARE(items(tab->otherInfo()), QStringList{"a"});

    TextListModel* lines = m_form->reverseTab()->lines();
    lines->setItems({"x", "y", "z"});
    select("sListBox2", {0, 2});
    // The coordinate list has no partner list; only its own selected rows go.
    QTest::keyClick(child<QListView>("sListBox2"), Qt::Key_Delete);
    QCOMPARE(items(lines), QStringList{"y"});
}

void TestInputLists::clearAndDeleteWithNothing()
{
    ForwardTab* tab = m_form->forwardTab();
    tab->addresses()->setItems({"1", "2"});
    tab->otherInfo()->setItems({"a"});
    // With no current row, "删除" removes nothing.
    click("sSpeedButton30"); // nothing focused
    QCOMPARE(items(tab->addresses()).size(), 2);
    // sSpeedButton34 clears the address list and its info list together.
    click("sSpeedButton34");
    QVERIFY(items(tab->addresses()).isEmpty());
    QVERIFY(items(tab->otherInfo()).isEmpty());
    TextListModel* lines = m_form->reverseTab()->lines();
    click("sSpeedButton35"); // empty list: nothing happens
    lines->setItems({"x"});
    click("sSpeedButton32"); // nothing selected
    QCOMPARE(items(lines), QStringList{"x"});
    click("sSpeedButton35");
    QVERIFY(items(lines).isEmpty());
}

void TestInputLists::saveNames_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // ".txt" is added unless the chosen name already ends with it in any letter case, so
    // "list.csv" becomes "list.csv.txt".
    QTest::newRow("addresses, plain name") << "sSpeedButton31"
                                           << "list"
                                           << "list.txt";
    QTest::newRow("addresses, .txt given") << "sSpeedButton31"
                                           << "list.txt"
                                           << "list.txt";
    QTest::newRow("addresses, .TXT given") << "sSpeedButton31"
                                           << "LIST.TXT"
                                           << "LIST.TXT";
    QTest::newRow("coordinates, .Txt given") << "sSpeedButton33"
                                             << "list.Txt"
                                             << "list.Txt";
    QTest::newRow("coordinates, other suffix") << "sSpeedButton33"
                                               << "list.csv"
                                               << "list.csv.txt";
}

void TestInputLists::saveNames()
{
    QFETCH(QString, button);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    m_form->forwardTab()->addresses()->setItems({QStringLiteral("北京"), QString()});
    // The info line must not reach the file: the address save writes only the address list.
    m_form->forwardTab()->otherInfo()->setItems({"not saved"});
    m_form->reverseTab()->lines()->setItems({QStringLiteral("北京"), QString()});
    FileDialog::queueAnswer(m_dir->file(chosen));
    click(button.toLatin1().constData());
    // The empty second line is written as its own CR LF, in GBK.
    QCOMPARE(m_dir->readBytes(written), Gbk::encode(QStringLiteral("北京\r\n\r\n")));
    // When the suffix is added, no file is made under the name as chosen.
    QVERIFY(written == chosen || !QFile::exists(m_dir->file(chosen)));
    // The suffix is never added twice.
    QVERIFY(!QFile::exists(m_dir->file(written + ".txt")));
    QVERIFY(MessageBox::recorded().isEmpty()); // a new file: no question

    // Cancelled: nothing written. Unwritable: reported, the list unchanged.
    FileDialog::queueAnswer(QString());
    click(button.toLatin1().constData());
    // The folder does not exist, so the write fails and is reported once.
    FileDialog::queueAnswer(m_dir->file("no/such/folder/x"));
    click(button.toLatin1().constData());
    const auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).text.startsWith(QStringLiteral("类型：")));
    // The failed save leaves the coordinate list with its two lines.
    QCOMPARE(m_form->reverseTab()->lines()->count(), 2);
}

void TestInputLists::saveAsksBeforeReplacing()
{
    m_dir->writeList("list.txt", {"old"});
    m_form->forwardTab()->addresses()->setItems({"new"});
    // "list" resolves to the existing list.txt, so the program asks before replacing it.
    FileDialog::queueAnswer(m_dir->file("list"));
    MessageBox::queueAnswer(false);
    click("sSpeedButton31");
    auto shown = MessageBox::takeRecorded();
    QCOMPARE(shown.size(), 1);
    // The question names the full path in native separators.
    QVERIFY2(shown.at(0).text.contains(QDir::toNativeSeparators(m_dir->file("list.txt"))),
             qPrintable(shown.at(0).text));
    QCOMPARE(m_dir->readList("list.txt"), QStringList{"old"});

    // Giving ".txt" leads to the same question; the true answer replaces the file.
    FileDialog::queueAnswer(m_dir->file("list.txt"));
    MessageBox::queueAnswer(true);
    click("sSpeedButton31");
    QCOMPARE(MessageBox::takeRecorded().size(), 1);
    QCOMPARE(m_dir->readList("list.txt"), QStringList{"new"});
}

void TestInputLists::menusRunTheButtons()
{
    auto* menu2 = child<QMenu>("PopupMenu2");
    QStringList captions;
    // Separators are recorded as "-" so the menu's whole layout is compared.
    for (QAction* a : menu2->actions())
        captions << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(captions, QStringList({QStringLiteral("添加"), QStringLiteral("载入"), "-", QStringLiteral("去重"), "-",
                                    QStringLiteral("删除"), QStringLiteral("清空"), "-", QStringLiteral("保存")}));
    m_form->forwardTab()->addresses()->setItems({"b", "a", "b"});
    // N15 deduplicates and sorts {b, a, b} into {a, b}; N17 then clears the list.
    menu2->findChild<QAction*>("N15")->trigger();
    QCOMPARE(items(m_form->forwardTab()->addresses()), QStringList({"a", "b"}));
    menu2->findChild<QAction*>("N17")->trigger();
    QVERIFY(items(m_form->forwardTab()->addresses()).isEmpty());

    auto* menu4 = child<QMenu>("PopupMenu4");
    // The coordinate menu has the same nine entries, separators included.
    QCOMPARE(menu4->actions().size(), 9);
    m_form->reverseTab()->lines()->setItems({"x", "y", "z"});
    select("sListBox2", {0, 1});
    // N37 removes the two selected rows, leaving "z".
    menu4->findChild<QAction*>("N37")->trigger();
    QCOMPARE(items(m_form->reverseTab()->lines()), QStringList{"z"});

    // A right press on a list opens its menu.
    auto* list = child<QListView>("sListBox2");
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QTRY_VERIFY(menu4->isVisible());
    // Hidden so the popup does not stay open into the next test.
    menu4->hide();
}

void TestInputLists::clickCouplesTheLists()
{
    ForwardTab* tab = m_form->forwardTab();
    tab->addresses()->setItems({"1", "2", "3"});
    tab->otherInfo()->setItems({"a", "b", "c"});
    auto* addresses = child<QListView>("sListBox1");
    auto* info = child<QListView>("sListBox4");
    // Lets the views lay out their rows, so visualRect gives real positions.
    QApplication::processEvents();
    // Clicking address row 2 makes row 2 current in the info list, and a click on info row 1 does
    // the same the other way.
    QTest::mouseClick(addresses->viewport(), Qt::LeftButton, {},
                      addresses->visualRect(tab->addresses()->index(2)).center());
    QCOMPARE(info->currentIndex().row(), 2);
    QTest::mouseClick(info->viewport(), Qt::LeftButton, {}, info->visualRect(tab->otherInfo()->index(1)).center());
    QCOMPARE(addresses->currentIndex().row(), 1);
}

void TestInputLists::enterKeepsLetterCase()
{
    // The history holds "Beijing Road"; typing it in capitals can still bring up the completer.
    m_dir->writeList("Geocoding.txt", {"Beijing Road"});
    m_form->forwardTab()->loadHistory();
    auto* box = child<QComboBox>("sComboBox1");
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    typeText("BEIJING ROAD");
    // Either the suggestion appears or the text is simply as typed; Return must keep the typed
    // case in both cases.
    QTRY_VERIFY(box->completer()->popup()->isVisible() || box->currentText() == "BEIJING ROAD");
    pressKey(Qt::Key_Return);
    QCOMPARE(box->currentText(), QString("BEIJING ROAD"));
    pressKey(Qt::Key_Return); // twice: two lines, as typed
    // "添加" clicked as a person clicks it: the box loses the focus first.
    box->lineEdit()->selectAll();
    typeText("beijing road");
    QTest::mouseClick(child<QAbstractButton>("sSpeedButton2"), Qt::LeftButton);
    QCOMPARE(items(m_form->forwardTab()->addresses()), QStringList({"BEIJING ROAD", "BEIJING ROAD", "beijing road"}));
    // The history keeps all three spellings as separate items: letter case makes them distinct.
    QCOMPARE(m_form->forwardTab()->entry()->history(), QStringList({"Beijing Road", "BEIJING ROAD", "beijing road"}));
}

void TestInputLists::tabSwitchKeepsTheHint()
{
    // findChild returns the first QTabWidget, the one that holds both lookup tabs.
    auto* tabs = m_form->findChild<QTabWidget*>();
    QVERIFY(tabs);
    auto* box = child<QComboBox>("sComboBox3");
    // The focus starts in the forward tab's list, so the switch moves it into the reverse page.
    child<QListView>("sListBox1")->setFocus();
    QTRY_VERIFY(child<QListView>("sListBox1")->hasFocus());
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(m_form->reverseTab())).center());
    QTRY_COMPARE(tabs->currentWidget(), static_cast<QWidget*>(m_form->reverseTab()));
    QTRY_VERIFY(box->hasFocus()); // the page's first control takes the focus
    // Focus that arrives through a tab switch leaves the hint in the box.
    QCOMPARE(box->currentText(), CoordinatePlaceholder);
    // Leaving it again: the hint stays and is no history item.
    const int forward = tabs->indexOf(m_form->forwardTab());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(forward).center());
    QTRY_VERIFY(!box->hasFocus());
    // Leaving the box does not store the hint in the history.
    QVERIFY(m_form->reverseTab()->entry()->history().isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(m_form->reverseTab())).center());
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->currentText(), CoordinatePlaceholder);
    // The first key typed replaces the hint.
    typeText("1");
    // The first key replaces the hint instead of being added to it.
    QCOMPARE(box->currentText(), QString("1"));
}

void TestInputLists::pastedTextIsOneLinePerLine()
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines.append(QStringLiteral("北京市%1号").arg(i));
    // CR LF between lines; the final line break adds no empty line.
    QGuiApplication::clipboard()->setText(lines.join("\r\n") + "\r\n");
    auto* box = child<QComboBox>("sComboBox1");
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // Sent to keyTarget(), the focused box, as a person's Ctrl+V would be.
    QTest::keyClick(keyTarget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(items(m_form->forwardTab()->addresses()), lines);
    QCOMPARE(box->currentText(), QString()); // the lines went to the list, not into the box
    // QTRY, because the address list reaches address.txt only after a wait.
    QTRY_COMPARE(m_dir->readList("address.txt"), lines);

    // A single line is pasted into the box, to be edited.
    QGuiApplication::clipboard()->setText("上海市");
    // Text without a line break goes into the box; the list keeps its 3000 lines.
    QTest::keyClick(keyTarget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->currentText(), QStringLiteral("上海市"));
    QCOMPARE(m_form->forwardTab()->addresses()->count(), 3000);

    // Into a list that "去重" sorted: every line at its sorted place.
    TextListModel* coordinates = m_form->reverseTab()->lines();
    coordinates->setItems({"3,3", "1,1"});
    // "去重" sorts the coordinates first, so the paste below goes into a sorted list.
    click("sSpeedButton13");
    auto* list = child<QListView>("sListBox2");
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // LF, CR and CR LF each end a line.
    QGuiApplication::clipboard()->setText("4,4\n2,2\r0,0");
    QTest::keyClick(keyTarget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(items(coordinates), QStringList({"0,0", "1,1", "2,2", "3,3", "4,4"}));
}

void TestInputLists::removingManyLinesAsks_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("asked");
    // The question starts above 1000 lines: 1000 go at once, 1001 ask.
    QTest::newRow("1,000 lines go at once") << "sListBox2" << 1000 << false;
    QTest::newRow("1,001 lines ask") << "sListBox2" << 1001 << true;
    QTest::newRow("Delete on the addresses asks") << "sListBox1" << 1001 << true;
}

void TestInputLists::removingManyLinesAsks()
{
    QFETCH(QString, list);
    QFETCH(int, selected);
    QFETCH(bool, asked);
    const bool forward = list == "sListBox1";
    TextListModel* lines = forward ? m_form->forwardTab()->addresses() : m_form->reverseTab()->lines();
    // The list's tab is made current so its view can take the focus and the clicks.
    if (forward)
        m_form->findChild<QTabWidget*>()->setCurrentWidget(m_form->forwardTab());
    else
        m_form->findChild<QTabWidget*>()->setCurrentWidget(m_form->reverseTab());
    QStringList all;
    for (int i = 0; i < 1500; ++i)
        all.append(QString::number(i));
    lines->setItems(all);
    auto* view = child<QListView>(list.toLatin1().constData());
    // Selects rows 0 to selected-1 as one range.
    view->selectionModel()->select(QItemSelection(lines->index(0), lines->index(selected - 1)),
                                   QItemSelectionModel::Select);
    // Addresses are removed with the Delete key on the list, coordinates with a real click on
    // "删除".
    auto remove = [&] {
        if (forward) {
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Delete);
        } else {
            QTest::mouseClick(child<QAbstractButton>("sSpeedButton32"), Qt::LeftButton);
        }
    };
    if (asked) {
        // First declined, to check that nothing goes; then accepted.
        MessageBox::queueAnswer(false);
        remove();
        const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("确定删除列表中选中的 %1 行吗？\n删除后无法恢复。").arg(selected));
        QCOMPARE(lines->count(), 1500); // declined: nothing goes
        MessageBox::queueAnswer(true);
    }
    remove();
    QCOMPARE(MessageBox::takeRecorded().size(), asked ? 1 : 0);
    // Left over are the rows from `selected` on.
    QCOMPARE(items(lines), all.mid(selected));
}

void TestInputLists::pairedListsLineUp()
{
    // Blank other-info lines (a name column left empty) beside addresses:
    // every row is as high in both lists, and they scroll together.
    ForwardTab* tab = m_form->forwardTab();
    QStringList addresses;
    QStringList infos;
    for (int i = 0; i < 200; ++i) {
        addresses.append(QStringLiteral("地址%1").arg(i));
        // Every third info line (0, 3, 6 …) is blank.
        infos.append(i % 3 == 0 ? QString() : QStringLiteral("客户%1").arg(i));
    }
    tab->addresses()->setItems(addresses);
    tab->otherInfo()->setItems(infos);
    auto* left = child<QListView>("sListBox1");
    auto* right = child<QListView>("sListBox4");
    // Waits until the rows are laid out and have a height.
    QTRY_VERIFY(left->visualRect(tab->addresses()->index(1)).height() > 0);
    // Only the left list is scrolled; the right list must follow it.
    left->scrollTo(tab->addresses()->index(150), QAbstractItemView::PositionAtTop);
    QTRY_COMPARE(right->indexAt(QPoint(5, 5)).row(), left->indexAt(QPoint(5, 5)).row());
    // Rows 150 to 159 have their centres at the same height in the window in both lists.
    for (int row = 150; row < 160; ++row) {
        const int leftY =
            left->viewport()->mapTo(m_form.get(), left->visualRect(tab->addresses()->index(row)).center()).y();
        const int rightY =
            right->viewport()->mapTo(m_form.get(), right->visualRect(tab->otherInfo()->index(row)).center()).y();
        QCOMPARE(rightY, leftY);
    }
    // A click on the other-info line beside address 157 selects that pair.
    const QPoint beside = right->viewport()->mapFrom(
        m_form.get(),
        QPoint(right->viewport()->mapTo(m_form.get(), QPoint(5, 0)).x(),
               left->viewport()->mapTo(m_form.get(), left->visualRect(tab->addresses()->index(157)).center()).y()));
    // The point has the right list's x and the height of address 157, mapped into the right
    // viewport.
    QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, beside);
    QCOMPARE(right->currentIndex().row(), 157);
    QCOMPARE(left->currentIndex().row(), 157);
}

void TestInputLists::loadIntoSortedList_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("after");
    // The coordinate list stays sorted; the paired address list keeps the file's order at its end.
    QTest::newRow("coordinates") << "sSpeedButton11" << QStringList{"3,3", "1,1"} << QStringList{"4,4", "0,0", "2,2"}
                                 << QStringList{"0,0", "1,1", "2,2", "3,3", "4,4"};
    // The loaded addresses d and c follow the sorted a, b in the file's order.
    QTest::newRow("addresses") << "sSpeedButton3" << QStringList{"b", "a"} << QStringList{"d", "c"}
                               << QStringList{"a", "b", "d", "c"};
}

void TestInputLists::loadIntoSortedList()
{
    QFETCH(QString, load);
    QFETCH(QStringList, before);
    QFETCH(QStringList, file);
    QFETCH(QStringList, after);
    const bool coordinates = load == "sSpeedButton11";
    TextListModel* lines = coordinates ? m_form->reverseTab()->lines() : m_form->forwardTab()->addresses();
    lines->setItems(before);
    // "去重" first, so the list is in its sorted state before the load.
    click(coordinates ? "sSpeedButton13" : "sSpeedButton12");
    m_dir->writeList("load.txt", file);
    // The import window opens modally: the file is chosen in it from the event queue.
    auto* window = m_form->findChild<QDialog*>(coordinates ? "TForm5" : "TForm6");
    QVERIFY(window);
    FileDialog::queueAnswer(m_dir->file("load.txt"));
    // Runs once the window's modal loop is taking events, and clicks its file button, which takes
    // the queued file.
    QTimer::singleShot(0, window, [window] {
        QTest::mouseClick(window->findChild<QAbstractButton*>("sSpeedButton2"), Qt::LeftButton);
    });
    // Returns only after the import window has closed.
    click(load.toLatin1().constData());
    QVERIFY(!window->isVisible());
    QCOMPARE(items(lines), after);
}

QTEST_MAIN(TestInputLists)
#include "test_inputlists.moc"
