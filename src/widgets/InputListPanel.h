#pragma once

// The input side of a lookup tab: the entry box with its history, the list
// buttons "添加" "载入" "去重" "删除" "清空" "保存" (and the hidden "保存输入"),
// the waiting list with its companion lists, their context menu, the Delete
// key, and the files that keep the waiting lines across a restart. Built from
// an InputListDescription, so the forward and reverse tabs share one piece of code.
//
// The waiting lines are on disk shortly after every change (a few hundred
// milliseconds, up to a few seconds while a list of a million lines keeps
// changing; changes in between written together), so typed and pasted lines
// survive a crash; these writes begin only once the lists have been loaded from
// their files, so that a list not yet loaded never replaces its file. The lists
// of a panel are written as one group (see ListJournal), so that they stay
// paired line by line. A file that cannot be written is reported
// (WriteFailures) and written again at the next change.

#include "core/DataDir.h"
#include "core/Failure.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class HistoryBox;
class QComboBox;
class QDialog;
class QListView;
class QMenu;
class QPushButton;
class QTimer;
class TextListModel;

struct InputListDescription
{
    struct List
    {
        QString name;        // "sListBox1"
        QString pendingFile; // "address.txt": the waiting lines across a restart
        QString tip;
        bool multiSelect = true;
        int stretch = 1;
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

class InputListPanel : public QWidget
{
    Q_OBJECT

public:
    InputListPanel(const InputListDescription& desc, const DataDir& dataDir, QWidget* parent);

    // The waiting list is list 0.
    TextListModel* list(int i = 0) const { return m_lists.at(i); }
    QListView* listView(int i = 0) const { return m_views.at(i); }
    HistoryBox* entry() const { return m_entry; }
    QPushButton* saveInputButton() const { return m_saveInput; }
    // The import window "载入" opens.
    void setImportWindow(QDialog* window) { m_importWindow = window; }

    // First show: the entry box's history.
    void loadHistory();
    // Deferred load: the waiting lines from their files. The first error stops;
    // after a load without error every change is written promptly.
    Outcome loadPending();
    // Close, and around every pass step: the waiting lines to their files
    // (nothing before loadPending()). The first error stops; the caller reports it.
    // `whole`: every file rewritten (at close); else lines gone from the front
    // are only journalled (a pass step on a list of a million lines).
    Outcome savePending(bool whole = false);
    // The waiting lines came from their files: only then may the files be
    // written (an unloaded, empty list would wipe them).
    bool isLoaded() const { return m_loaded; }

    void addClick();       // 添加, and Enter in the entry box
    void saveInputClick(); // 保存输入
    void loadClick();      // 载入
    void dedupeClick();    // 去重: sorted and thinned, paired lines together
    void removeClick();    // 删除
    void clearClick();     // 清空
    void saveClick();      // 保存: the waiting list to a text file
    void deleteKey();      // Delete on the waiting list: its selected lines and their partners
    void listClick(int list, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVector<TextListModel*> partners() const { return m_lists.mid(1); }
    QString pendingPath(int list) const;
    void listChanged(int list);
    // The list waits to be written a short while after its change.
    void scheduleWrite(int list);
    void rowsRemoved(int list, int first, int last);
    // The prompt write: every list changed since its last write.
    void writeChanged();
    // Brings the list files up to date, in one step a kill cannot split: a
    // journal entry for a list whose lines have only left its front since its
    // file was written, else its whole file.
    Outcome writeLists(bool whole = false);

    InputListDescription m_desc;
    DataDir m_dataDir;
    HistoryBox* m_entry = nullptr;
    QComboBox* m_box = nullptr;
    QVector<TextListModel*> m_lists;
    QVector<QListView*> m_views;
    QMenu* m_menu = nullptr;
    QPushButton* m_saveInput = nullptr;
    QDialog* m_importWindow = nullptr;
    bool m_loaded = false; // loadPending() succeeded: changes may be written
    // Per list, how its file stands (see ListJournal).
    struct FileState
    {
        bool onDisk = false;     // the file holds the list as of its last write
        bool rewrite = true;     // changed in any other way than lines leaving its front
        qint64 fileLines = 0;    // lines in the file
        qint64 done = 0;         // leading lines of the file the journal marks done
        qint64 frontRemoved = 0; // lines gone from the front since the last write
        qint64 bytes = -1;       // the file's size after the last write
        // kept open between items; the first list's is the record of all
        std::shared_ptr<QFile> journal = std::make_shared<QFile>();
    };
    QVector<FileState> m_files;
    QVector<bool> m_changed; // per list: changed since its file was last written
    QTimer* m_writeTimer = nullptr;
};
