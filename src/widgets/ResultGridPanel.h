#pragma once

// One result grid with everything around it: the button strip with "删除" and
// "清空" (tabs add their own buttons and boxes to it), the tab's progress panel,
// the grid, its footer, its context menu with the column menu "表格列", its
// title-click sorting and its layout file. Built from the grid's GridDescription, so
// the five grids share one piece of code.

#include "AppContext.h"
#include "GridDescription.h"
#include "core/Failure.h"

#include <QWidget>

class GridFooter;
class ProgressPanel;
class QAction;
class QDialog;
class QHBoxLayout;
class QMenu;
class QPushButton;
class ResultGrid;
class ResultStore;
class StoreViewModel;

class ResultGridPanel : public QWidget
{
    Q_OBJECT

public:
    ResultGridPanel(const GridDescription& desc, const AppContext& context, QWidget* parent = nullptr);

    const GridDescription& description() const { return m_desc; }
    ResultGrid* grid() const { return m_grid; }
    StoreViewModel* viewModel() const { return m_model; }
    ProgressPanel* progress() const { return m_progress; }
    ResultStore* store() const { return m_context.store; }
    GridFooter* footer() const { return m_footer; }
    QHBoxLayout* strip() const { return m_strip; }
    QMenu* menu() const { return m_menu; }
    // The menu item "表格列"; items of later features go before it.
    QAction* columnsAction() const { return m_columnsAction; }
    // Where the export items go: before the items of the described buttons, else before "表格列".
    QAction* exportItemsAnchor() const { return m_buttonItems.isEmpty() ? m_columnsAction : m_buttonItems.first(); }
    // A described button of the strip.
    QPushButton* button(const QString& name) const;
    // The described button `name` shows `window` modally.
    void showOnClick(const QString& name, QDialog* window);

    // Opens (again) the grid's view; the grid without a view stays empty.
    void openView();

    // The delete button: takes the rowids of the selected rows at the click
    // and deletes those rows, in the order they were selected, as a job shown
    // by the progress panel.
    void deleteClick();
    // The clear button: asks first, naming the table and its row count; on "是"
    // deletes every row of the table. A failure is reported and the rows stay.
    void clearClick();
    // The table as the user knows it: the caption of the grid's tab.
    QString tableCaption() const;
    // A title click: sorts by that column in the direction of the shared toggle.
    void titleClick(int logicalColumn);
    // A column menu item.
    void columnItemClick(QAction* item);
    // Sets the column items' check marks from the columns' visibility.
    void syncColumnItems();

    // The layout file: restored at the first show (when the file exists), saved at close.
    bool restoreLayout();
    Outcome saveLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A failure of the grid's store, shown once with the window's title.
    void reportFailure(const Failure& failure);

private:
    void buildMenu();

    GridDescription m_desc;
    AppContext m_context;
    StoreViewModel* m_model = nullptr;
    ResultGrid* m_grid = nullptr;
    GridFooter* m_footer = nullptr;
    ProgressPanel* m_progress = nullptr;
    QHBoxLayout* m_strip = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QMenu* m_menu = nullptr;
    QMenu* m_columnMenu = nullptr;
    QAction* m_columnsAction = nullptr;
    QVector<QPushButton*> m_buttons;
    QVector<QAction*> m_buttonItems;
    bool m_replaying = false;
};
