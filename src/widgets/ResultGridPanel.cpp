#include "ResultGridPanel.h"

#include "GridFooter.h"
#include "GridLayout.h"
#include "MessageBox.h"
#include "ProgressPanel.h"
#include "ResultGrid.h"
#include "SortToggles.h"
#include "core/ResultStore.h"
#include "core/RowJob.h"
#include "core/StoreViewModel.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

ResultGridPanel::ResultGridPanel(const GridDescription& desc, const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_desc(desc)
    , m_context(context)
{
    setObjectName(desc.name + QStringLiteral("Panel"));
    m_model = new StoreViewModel(context.store, desc.table, desc.columns, desc.orderField, desc.descending, this);
    m_model->setTinted(desc.tinted);

    m_deleteButton = new QPushButton(QStringLiteral("删除"), this);
    m_deleteButton->setObjectName(desc.deleteButton);
    m_clearButton = new QPushButton(QStringLiteral("清空"), this);
    m_clearButton->setObjectName(desc.clearButton);
    m_strip = new QHBoxLayout;
    m_strip->addWidget(m_deleteButton);
    m_strip->addWidget(m_clearButton);
    for (const GridButton& described : desc.buttons) {
        auto* button = new QPushButton(described.caption, this);
        button->setObjectName(described.name);
        m_strip->addWidget(button);
        m_buttons.append(button);
    }
    m_strip->addStretch(1);

    auto* panel = new QWidget(this);
    panel->setObjectName(desc.panel);
    auto* cancel = new QPushButton(ProgressPanel::cancelCaption(), panel);
    cancel->setObjectName(desc.cancelButton);
    auto* gauge = new QProgressBar(panel);
    gauge->setObjectName(desc.gauge);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(gauge, 1);
    panelLayout->addWidget(cancel);
    m_progress = new ProgressPanel(panel, cancel, gauge, desc.cancellable, this);

    m_grid = new ResultGrid(desc.name, m_model, this);
    m_footer = new GridFooter(m_grid, this);

    // The strip scrolls sideways when the window is narrower than all its
    // buttons, so the window fits any screen.
    auto* stripHost = new QWidget;
    stripHost->setObjectName(desc.name + QStringLiteral("Strip"));
    m_strip->setContentsMargins(0, 0, 0, 0);
    stripHost->setLayout(m_strip);
    auto* stripArea = new QScrollArea(this);
    stripArea->setWidget(stripHost);
    stripArea->setWidgetResizable(true);
    stripArea->setFrameShape(QFrame::NoFrame);
    stripArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripArea->setFixedHeight(m_deleteButton->sizeHint().height()
                              + stripArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(stripArea);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);

    connect(m_deleteButton, &QAbstractButton::clicked, this, &ResultGridPanel::deleteClick);
    connect(m_clearButton, &QAbstractButton::clicked, this, &ResultGridPanel::clearClick);
    connect(m_grid, &ResultGrid::deleteRequested, m_deleteButton, &QAbstractButton::click);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ResultGridPanel::titleClick);
    // A failed read can happen while the grid paints: it is said from the event loop.
    connect(m_model, &StoreViewModel::readFailed, this, &ResultGridPanel::reportFailure, Qt::QueuedConnection);
    if (!desc.menu.isEmpty())
        buildMenu();
}

void ResultGridPanel::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(m_desc.menu);
    // The items run the tab's buttons; the grid is disabled while they do.
    auto addButtonItem = [this](const QString& caption, QPushButton* button) {
        QAction* item = m_menu->addAction(caption);
        connect(item, &QAction::triggered, this, [this, button] {
            m_grid->setEnabled(false);
            button->click();
            // A deletion it started keeps the grid disabled until it ends.
            if (!(button == m_deleteButton && m_desc.disableWhileDeleting && m_progress->isBusy()))
                m_grid->setEnabled(true);
        });
    };
    addButtonItem(QStringLiteral("删除"), m_deleteButton);
    addButtonItem(m_desc.clearCaption, m_clearButton);
    m_menu->addSeparator();
    for (int i = 0; i < m_buttons.size(); ++i) {
        addButtonItem(m_desc.buttons.at(i).menuCaption, m_buttons.at(i));
        m_menu->actions().last()->setObjectName(m_desc.buttons.at(i).menuItem);
        m_buttonItems.append(m_menu->actions().last());
        m_menu->addSeparator();
    }
    if (m_desc.columnMenu) {
        m_columnMenu = new QMenu(QStringLiteral("表格列"), m_menu);
        m_columnMenu->setObjectName(m_desc.menu + QStringLiteral("Columns"));
        for (const ColumnMenuItem& item : m_desc.columnItems) {
            if (item.caption.isEmpty()) {
                m_columnMenu->addSeparator();
                continue;
            }
            QAction* action = m_columnMenu->addAction(item.caption);
            action->setCheckable(true);
            action->setChecked(true);
            action->setData(item.field);
        }
        connect(m_columnMenu, &QMenu::triggered, this, &ResultGridPanel::columnItemClick);
        m_columnsAction = m_menu->addMenu(m_columnMenu);
    } else {
        m_columnsAction = m_menu->addAction(QStringLiteral("表格列"));
    }
    m_grid->viewport()->installEventFilter(this);
    // The title row, the row header and the footer open the same menu.
    m_grid->horizontalHeader()->viewport()->installEventFilter(this);
    m_grid->verticalHeader()->viewport()->installEventFilter(this);
    m_footer->installEventFilter(this);
}

bool ResultGridPanel::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if ((!press && event->type() != QEvent::MouseButtonRelease)
        || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched != m_grid->viewport()) {
        // On a title, the row header or the footer the right button only opens
        // the menu: it neither sorts nor moves a column.
        if (press)
            m_menu->popup(mouse->globalPosition().toPoint());
        return true;
    }
    // On the cells a right press opens the menu first; the grid gets the press
    // once the menu has closed (and its item has run), so the item acts on the
    // row that was current before.
    if (!press || m_replaying)
        return QWidget::eventFilter(watched, event);
    const QPointF local = mouse->position();
    const QPointF global = mouse->globalPosition();
    const Qt::KeyboardModifiers modifiers = mouse->modifiers();
    QMetaObject::Connection* once = new QMetaObject::Connection;
    *once = connect(m_menu, &QMenu::aboutToHide, this, [this, local, global, modifiers, once] {
        disconnect(*once);
        delete once;
        QTimer::singleShot(0, this, [this, local, global, modifiers] {
            m_replaying = true;
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, modifiers);
            QApplication::sendEvent(m_grid->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, modifiers);
            QApplication::sendEvent(m_grid->viewport(), &release);
            m_replaying = false;
        });
    });
    m_menu->popup(global.toPoint());
    return true;
}

QPushButton* ResultGridPanel::button(const QString& name) const
{
    for (QPushButton* b : m_buttons) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

void ResultGridPanel::showOnClick(const QString& name, QDialog* window)
{
    if (QPushButton* b = button(name)) {
        connect(b, &QAbstractButton::clicked, window, [window] {
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
        });
    }
}

void ResultGridPanel::openView()
{
    if (m_desc.hasView)
        m_model->refresh();
}

void ResultGridPanel::reportFailure(const Failure& failure)
{
    MessageBox::warning(this, window()->windowTitle(), failure.text());
}

void ResultGridPanel::deleteClick()
{
    if (m_progress->isBusy())
        return;
    const RowRanges selected = m_grid->selectedRanges(ResultGrid::RangeOrder::Selection);
    if (selected.isEmpty())
        return;
    if (!m_context.store->isOpen()) {
        reportFailure(Failure{FailureKind::Connection, QStringLiteral("数据库未连接")});
        return;
    }
    // All rowids first: a selection that cannot be read whole deletes nothing.
    const Result<QVector<qint64>> read = m_model->query().rowIds(selected);
    if (!read) {
        reportFailure(read.failure());
        return;
    }
    const QVector<qint64>& rowIds = *read;
    if (rowIds.isEmpty())
        return;

    // The rows go chunk by chunk from the event loop, each chunk in its own
    // transaction: a pass storing into this table meanwhile goes on, and the
    // rows it stores were never selected, so they stay.
    auto* job = new RowJob(this);
    ResultStore* store = m_context.store;
    const QString table = m_desc.table;
    job->start(rowIds.size(),
               [store, table, rowIds](RowJob::Chunk& chunk) { return store->deleteRows(table, rowIds, chunk); });
    m_progress->show(job);
    if (m_desc.disableWhileDeleting)
        m_grid->setEnabled(false);
    connect(job, &Job::finished, this, [this, job] {
        job->deleteLater();
        openView();
        m_grid->setEnabled(true);
        if (job->failure())
            reportFailure(*job->failure());
    });
}

QString ResultGridPanel::tableCaption() const
{
    // The grid as the user knows it: by the caption of the tab it sits on.
    for (const QWidget* page = this; page; page = page->parentWidget()) {
        for (QWidget* up = page->parentWidget(); up; up = up->parentWidget()) {
            auto* tabs = qobject_cast<QTabWidget*>(up);
            const int index = tabs ? tabs->indexOf(const_cast<QWidget*>(page)) : -1;
            if (index >= 0)
                return tabs->tabText(index).remove(QLatin1Char('&'));
        }
    }
    return m_desc.table;
}

void ResultGridPanel::clearClick()
{
    if (!m_context.store->isOpen()) {
        reportFailure(Failure{FailureKind::Connection, QStringLiteral("数据库未连接")});
        return;
    }
    // Clearing cannot be undone: the user confirms it, knowing how much goes.
    const Result<qint64> rows = m_context.store->rowCount(m_desc.table);
    if (!rows) {
        reportFailure(rows.failure());
        return;
    }
    if (*rows > 0) {
        const QString ask =
            QStringLiteral("确定清空“%1”表格中的全部 %2 行吗？\n清空后无法恢复。").arg(tableCaption()).arg(*rows);
        if (!MessageBox::question(this, window()->windowTitle(), ask))
            return;
    }
    const Outcome cleared = m_context.store->deleteAll(m_desc.table);
    openView();
    if (!cleared)
        reportFailure(cleared.failure());
}

void ResultGridPanel::titleClick(int logicalColumn)
{
    if (m_desc.sortGroup == 0 || !m_context.sortToggles)
        return;
    const QString field = m_desc.columns.value(logicalColumn).field;
    if (field.isEmpty() || m_desc.unsortable.contains(field, Qt::CaseInsensitive))
        return;
    bool& nextDescending = m_context.sortToggles->nextDescending[m_desc.sortGroup];
    // A failed sort leaves the grid as it is; the toggle turns all the same.
    const Outcome sorted = m_model->sortBy(field, nextDescending);
    nextDescending = !nextDescending;
    if (!sorted && m_model->isOpen())
        reportFailure(sorted.failure());
}

void ResultGridPanel::columnItemClick(QAction* item)
{
    const QString field = item->data().toString();
    if (field.isEmpty())
        return;
    // The action has flipped its own check mark; the column follows it.
    m_grid->setEnabled(false);
    m_grid->setColumnShown(m_grid->columnOfField(field), item->isChecked());
    m_grid->setEnabled(true);
}

void ResultGridPanel::syncColumnItems()
{
    if (!m_columnMenu)
        return;
    for (QAction* action : m_columnMenu->actions()) {
        const QString field = action->data().toString();
        if (action->isSeparator() || field.isEmpty())
            continue;
        action->setChecked(!m_grid->isColumnHidden(m_grid->columnOfField(field)));
    }
}

bool ResultGridPanel::restoreLayout()
{
    if (m_desc.layoutFile.isEmpty())
        return true;
    return GridLayout::restore(m_context.dataDir.file(m_desc.layoutFile), m_grid);
}

Outcome ResultGridPanel::saveLayout()
{
    if (m_desc.layoutFile.isEmpty())
        return {};
    return GridLayout::save(m_context.dataDir.file(m_desc.layoutFile), m_grid);
}
