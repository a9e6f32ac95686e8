#pragma once

// The input side of a lookup tab: the entry box with its history, the list
// buttons "添加" "载入" "去重" "删除" "清空" "保存" (and the hidden "保存输入"),
// the waiting list with its companion lists, their context menu, the Delete
// key, and the files that keep the waiting lines across a restart. Built from
// an InputListDescription, so the forward and reverse tabs share one piece of code.
//
// The waiting lines and their files are a WaitingLists object (core): the
// panel shows its lists, runs the buttons on it and reports the failures of
// its prompt writes once each (WriteFailures).

#include "core/DataDir.h"
#include "core/Failure.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class HistoryBox;
class QComboBox;
class QDialog;
class QListView;
class QMenu;
class QPushButton;
class TextListModel;
class WaitingLists;

struct InputListDescription
{
    struct List
    {
        QString name;        // "sListBox1"
        QString pendingFile; // "address.txt": the waiting lines across a restart
        QString tip;
        bool multiSelect = true;
        int stretch = 1;
        // false: a list kept in step with the others but not on screen (the
        // links to the kept sheet rows); such lists come last.
        bool shown = true;
    };
    struct Button
    {
        QString name; // "sSpeedButton2"
        QString tip;
    };

    QString entryBox; // "sComboBox1"
    QString entryTip;
    QString placeholder;
    QString historyFile; // "Geocoding.txt"
    bool darkEntryText = false;
    Button add, load, dedupe, remove, clear, save, saveInput;
    QString menu;          // "PopupMenu2"
    QStringList menuItems; // the names of the items for add, load, dedupe, remove, clear and save
    QVector<List> lists;   // the waiting list first, then its companions
    // "删除" takes the current line of every list (the forward lists stay
    // paired line by line); else the selected lines of the waiting list.
    bool removeTakesCurrentLine = false;
};

// The list files of a panel described so, the waiting list's first.
QStringList pendingPaths(const InputListDescription& desc, const DataDir& dataDir);

class InputListPanel : public QWidget
{
    Q_OBJECT

public:
    // The panel's own waiting lists, on the files the description names.
    InputListPanel(const InputListDescription& desc, const DataDir& dataDir, QWidget* parent);
    // Waiting lists made elsewhere (with pendingPaths(desc, dataDir)); the panel shows them.
    InputListPanel(const InputListDescription& desc, WaitingLists* waiting, const DataDir& dataDir, QWidget* parent);

    WaitingLists* waitingLists() const { return m_waiting; }
    // The waiting list is list 0.
    TextListModel* list(int i = 0) const;
    QListView* listView(int i = 0) const { return m_views.at(i); }
    HistoryBox* entry() const { return m_entry; }
    QPushButton* saveInputButton() const { return m_saveInput; }
    // The import window "载入" opens.
    void setImportWindow(QDialog* window) { m_importWindow = window; }

    // First show: the entry box's history.
    void loadHistory();
    // Deferred load: the waiting lines from their files (WaitingLists::load).
    Outcome loadPending();
    // Close, and around every pass step: the waiting lines to their files
    // (WaitingLists::save; nothing before loadPending()). The caller reports a failure.
    // `whole`: every file rewritten (at close); else lines gone from the front
    // are only journalled (a pass step on a list of a million lines).
    Outcome savePending(bool whole = false);
    // The waiting lines came from their files: only then may the files be written.
    bool isLoaded() const;

    void addClick();       // 添加, and Enter in the entry box
    void saveInputClick(); // 保存输入
    void loadClick();      // 载入
    void dedupeClick();    // 去重: sorted and thinned, paired lines together
    void removeClick();    // 删除
    void clearClick();     // 清空
    void saveClick();      // 保存: the waiting list to a text file
    void deleteKey();      // Delete on the waiting list: its selected lines and their partners
    // Ctrl+V in a list, or text of several lines pasted into the entry box:
    // one waiting line per line of the clipboard's text (WaitingLists::paste).
    void paste();
    // Removing more lines than this asks first.
    static constexpr int AskBeforeRemoving = 1000;
    void listClick(int list, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputListDescription m_desc;
    WaitingLists* m_waiting = nullptr;
    HistoryBox* m_entry = nullptr;
    QComboBox* m_box = nullptr;
    QVector<QListView*> m_views;
    QMenu* m_menu = nullptr;
    QPushButton* m_saveInput = nullptr;
    QDialog* m_importWindow = nullptr;
};
