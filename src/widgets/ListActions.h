#pragma once

// What the input lists of the tabs share: their context menus, whose items run
// the tab's buttons and open on a right press, and "保存" to a text file.

#include <QObject>
#include <QStringList>
#include <QVector>

class QAbstractButton;
class QAbstractItemView;
class QListView;
class QMenu;
class QPushButton;
class QWidget;
class TextListModel;

namespace ListActions {

// A push button with its object name and caption.
QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent);
// A read-only list box over a list of lines.
QListView* makeListBox(const QString& name, TextListModel* list, QWidget* parent);

// Lists shown side by side whose line i belong together (the addresses and
// their other-info lines): every row of every list is as high as the tallest
// any text can make it, and the lists scroll together, so that a line always
// stands beside its partner.
void lineUp(const QVector<QListView*>& views);

// A menu item named `name` with the button's caption that clicks the button.
void addButtonItem(QMenu* menu, const QString& name, QAbstractButton* button);

// Opens `menu` at the mouse when the right button goes down on the view.
void popupOnRightPress(QAbstractItemView* view, QMenu* menu);

// Asks for a file name ("文本文件(*.txt)"), gives it the suffix ".txt" when it
// has none, asks before replacing a file that is there, and writes the lines
// there as a text list. A failure to write is reported. False when cancelled,
// declined or failed.
bool saveAs(QWidget* parent, const TextListModel* lines);

} // namespace ListActions
