/*
 * Helpers for the tabs' input lists and buttons: read-only list boxes over line models, menu items
 * that click buttons, a context menu opened by a right press, and saving a model's lines to a text
 * file. lineUp ties several views together through two private helpers. A delegate gives every row
 * one height, measured from a sample text in the view's font. A scroll follower keeps every
 * vertical scroll bar on the same first line. The helper objects are parented to the views they
 * serve, so they are deleted with those views.
 */
#include "ListActions.h"

#include "FileDialog.h"
#include "MessageBox.h"
#include "core/Failure.h"
#include "core/TextList.h"
#include "core/TextListModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace ListActions {

namespace {
// Event filter on a view's viewport, parented to it so it goes with it; the menu is not owned. A
// right press opens the menu at the pointer and is swallowed, so the view never handles that
// press, and every other event passes on unchanged.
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
// Every row as high as a row of Chinese, Latin and symbols in the view's
// font, whatever its own text: an empty line would otherwise be lower, and a
// list of uniform rows takes its height from its first line.
class EvenRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Keeps the base width but replaces the height, so an empty line is as high as a full one.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(rowHeight(option));
        return size;
    }

private:
    int rowHeight(const QStyleOptionViewItem& option) const
    {
        // The measured height is cached with the font it was measured for, and a new font measures
        // again; the members are mutable because sizeHint is const.
        if (m_height > 0 && option.font == m_font)
            return m_height;
        QStyleOptionViewItem sample = option;
        // HasDisplay makes the style size the sample as text, whatever features the row itself
        // has.
        sample.features |= QStyleOptionViewItem::HasDisplay;
        sample.text = QStringLiteral("北京Ágy|𠮷");
        const QWidget* widget = option.widget;
        // Measured with the view's own style when the option names a widget, else with the
        // application's style.
        QStyle* style = widget ? widget->style() : QApplication::style();
        m_height = style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget).height();
        m_font = option.font;
        return m_height;
    }

    mutable int m_height = 0;
    mutable QFont m_font;
};
// Scroll bars that move together: the first line shown is the same in every
// list, also in a list that lays its lines out only later (its range grows
// after the others moved) or is too short to follow all the way.
class ScrollTogether : public QObject
{
public:
    ScrollTogether(const QVector<QScrollBar*>& bars, QObject* parent)
        : QObject(parent)
        , m_bars(bars)
    {
        for (QScrollBar* bar : bars) {
            connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { moved(bar, value); });
            connect(bar, &QScrollBar::rangeChanged, this, [this, bar] { follow(bar); });
        }
    }

private:
    // Records the new first line and pushes it to the other bars. m_moving stops the valueChanged
    // signals raised by those setValue calls from starting another round. A bar whose range cannot
    // reach the value stops at its maximum.
    void moved(QScrollBar* from, int value)
    {
        if (m_moving)
            return;
        m_top = value;
        m_moving = true;
        for (QScrollBar* bar : std::as_const(m_bars))
            if (bar != from)
                bar->setValue(value);
        m_moving = false;
    }
    // A bar whose range changed is set back to the last recorded value, which it may now reach.
    // With one list at 500 and another that could only reach 200, the second jumps to 500 once its
    // range grows past it.
    void follow(QScrollBar* bar)
    {
        if (m_moving)
            return;
        m_moving = true;
        bar->setValue(m_top);
        m_moving = false;
    }

    QVector<QScrollBar*> m_bars;
    int m_top = 0;
    bool m_moving = false;
};
} // namespace

// Each view gets its own delegate. The single ScrollTogether is parented to the first view, and
// with no views nothing is made.
void lineUp(const QVector<QListView*>& views)
{
    QVector<QScrollBar*> bars;
    for (QListView* view : views) {
        view->setItemDelegate(new EvenRows(view));
        bars.append(view->verticalScrollBar());
    }
    if (!views.isEmpty())
        new ScrollTogether(bars, views.first());
}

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
    // The caption is copied once; triggering the item clicks the button, so it runs whatever the
    // button's clicked handlers do.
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
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return false;
    const QString path = TextList::withTextSuffix(chosen);
    // Only an existing file asks first; declining, with 否 as the default, returns false without
    // writing.
    if (QFileInfo::exists(path)
        && !MessageBox::question(parent, parent ? parent->window()->windowTitle() : QString(),
                                 QStringLiteral("文件 %1 已存在，要替换它吗？").arg(QDir::toNativeSeparators(path))))
        return false;
    // The lines reach the writer through a callback that hands each one to the sink. A failed save
    // shows a warning and returns false.
    return MessageBox::failure(
        parent, TextList::save(path, [lines](const TextList::LineSink& sink) { lines->forEachLine(sink); }));
}

} // namespace ListActions
