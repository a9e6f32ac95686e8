/*
 * Adds a retry button to a lookup tab's grid panel, with a menu item that clicks it, and moves
 * failure rows from the grid back to the tab's waiting lists. A click takes the rowids of the
 * selected rows, or of every row, and reads each row's failure field plus the fields named in
 * Setup. Rows that FailedRows::isFailure accepts become string lines. The lines go to the lists
 * through Setup::putBack and are saved with savePendingLists. Only then are those rows deleted by
 * rowid and the view reopened.
 */
#include "RetryFailures.h"

#include "LookupTab.h"
#include "MessageBox.h"
#include "ProgressPanel.h"
#include "ResultGrid.h"
#include "ResultGridPanel.h"
#include "core/FailedRows.h"
#include "core/ResultStore.h"
#include "core/StoreViewModel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

RetryFailures::RetryFailures(LookupTab* tab, Setup setup)
    : QObject(tab)
    , m_tab(tab)
    , m_setup(std::move(setup))
{
    ResultGridPanel* panel = tab->gridPanel();
    m_button = new QPushButton(QStringLiteral("重新查询失败行"), panel);
    m_button->setObjectName(m_setup.buttonName);
    m_button->setToolTip(QStringLiteral("把选中的（未选中时为全部）失败行放回待查列表"));
    QHBoxLayout* strip = panel->strip();
    const QString deleteName = panel->description().deleteButton;
    // at stays 0 when no strip widget has the delete button's name, so the button then goes first.
    // Otherwise the last match wins: a delete button at index 0 gives at = 1.
    int at = 0;
    for (int i = 0; i < strip->count(); ++i)
        if (QWidget* w = strip->itemAt(i)->widget(); w && w->objectName() == deleteName)
            at = i + 1;
    strip->insertWidget(at, m_button);
    connect(m_button, &QAbstractButton::clicked, this, &RetryFailures::click);
    if (QMenu* menu = panel->menu()) {
        auto* item = new QAction(QStringLiteral("重新查询失败行"), menu);
        connect(item, &QAction::triggered, m_button, &QAbstractButton::click);
        // The item goes before "表格列" and only clicks the button, so the menu and the strip both
        // run click() once.
        menu->insertAction(panel->columnsAction(), item);
    }
}

void RetryFailures::click()
{
    ResultGridPanel* panel = m_tab->gridPanel();
    const QString title = panel->window()->windowTitle();
    StoreViewModel* model = m_tab->viewModel();
    // The field whose emptiness marks a failure row, as the grid describes it.
    const QString failureField = panel->description().failureField;
    // A running job, a closed view or a grid without a failure field ends the click silently, with
    // no message.
    if (panel->progress()->isBusy() || !model->isOpen() || failureField.isEmpty())
        return;
    // Grid order gives ascending, merged ranges, so each row is read once.
    RowRanges ranges = m_tab->grid()->selectedRanges(ResultGrid::RangeOrder::Grid);
    if (ranges.isEmpty())
        ranges = model->query().allRows();

    // Everything is read before anything changes: a store that cannot be read
    // changes nothing. The rows are taken by their rowids now and read by them.
    const Result<QVector<qint64>> rowIds = model->query().rowIds(ranges);
    // The failure field comes first so that the callback finds it at index 0 and the line's cells
    // from index 1. For example, fields {f, a, b} give cells {a, b}.
    QStringList fields{failureField};
    fields += m_setup.fields;
    QVector<qint64> failedIds;
    QVector<QStringList> failed;
    // A failed rowid read skips readRows and is reported through the same path as a failed row
    // read.
    const Outcome read = !rowIds ? rowIds.outcome()
                                 : m_tab->store()->readRows(model->table(), fields, *rowIds,
                                                            [&](qsizetype i, const QVector<QVariant>& v) {
                                                                if (FailedRows::isFailure(v.value(0).toString())) {
                                                                    QStringList cells;
                                                                    for (int c = 1; c < v.size(); ++c)
                                                                        cells.append(v.at(c).toString());
                                                                    failed.append(cells);
                                                                    // The callback's i indexes *rowIds, which pairs each
                                                                    // kept line with the rowid used for the delete.
                                                                    failedIds.append((*rowIds).at(i));
                                                                }
                                                                // Returning true keeps the read going through every
                                                                // row.
                                                                return true;
                                                            });
    if (!read) {
        MessageBox::failure(panel, read);
        return;
    }
    if (failed.isEmpty()) {
        MessageBox::information(panel, title, QStringLiteral("没有失败行可以重新查询。"));
        return;
    }

    // First the lines into the lists and their files, then the rows out of the table.
    const std::function<void()> takeBack = m_setup.putBack(failed);
    if (const Outcome saved = m_tab->savePendingLists(); !saved) {
        // If saving fails, the appended lines are taken out again and the rows stay in the table.
        takeBack();
        MessageBox::failure(panel, saved);
        return;
    }
    const Result<qint64> deleted = m_tab->store()->deleteRows(panel->description().table, failedIds);
    // The view reopens whether or not the delete succeeded.
    panel->openView();
    if (!deleted)
        MessageBox::failure(panel, deleted.outcome());
}
