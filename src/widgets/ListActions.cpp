#include "ListActions.h"

#include "FileDialog.h"
#include "MessageBox.h"
#include "core/Failure.h"
#include "core/TextList.h"
#include "core/TextListModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace ListActions {

namespace {
class RightPressMenu : public QObject
{
public:
    RightPressMenu(QWidget* viewport, QMenu* menu)
        : QObject(viewport)
        , m_menu(menu)
    {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                m_menu->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenu* m_menu;
};
} // namespace

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QListView* makeListBox(const QString& name, TextListModel* list, QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setObjectName(name);
    view->setModel(list);
    view->setUniformItemSizes(true); // 100,000 lines lay out at once
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

void addButtonItem(QMenu* menu, const QString& name, QAbstractButton* button)
{
    QAction* action = menu->addAction(button->text());
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, button, &QAbstractButton::click);
}

void popupOnRightPress(QAbstractItemView* view, QMenu* menu)
{
    new RightPressMenu(view->viewport(), menu);
}

void removeSelected(QAbstractItemView* view, TextListModel* list)
{
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    list->removeRows(rows);
}

bool saveAs(QWidget* parent, const QStringList& lines)
{
    const QString chosen =
        FileDialog::getSaveFileName(parent, QStringLiteral("保存"), QStringLiteral("文本文件(*.txt)"));
    if (chosen.isEmpty())
        return false;
    const QString path = chosen + QStringLiteral(".txt");
    return MessageBox::failure(parent, TextList::save(path, lines));
}

} // namespace ListActions
