#include "ListActions.h"

#include "FileDialog.h"
#include "MessageBox.h"
#include "core/Failure.h"
#include "core/TextList.h"
#include "core/TextListModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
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

bool saveAs(QWidget* parent, const TextListModel* lines)
{
    int filterIndex = 1;
    const QString chosen = FileDialog::getSaveFileName(
        parent, QStringLiteral("保存"), QStringList{QStringLiteral("文本文件(*.txt)")}, &filterIndex, {});
    if (chosen.isEmpty())
        return false;
    const QString path = TextList::withTextSuffix(chosen);
    if (QFileInfo::exists(path)
        && !MessageBox::question(parent, parent ? parent->window()->windowTitle() : QString(),
                                 QStringLiteral("文件 %1 已存在，要替换它吗？").arg(QDir::toNativeSeparators(path))))
        return false;
    return MessageBox::failure(
        parent, TextList::save(path, [lines](const TextList::LineSink& sink) { lines->forEachLine(sink); }));
}

} // namespace ListActions
