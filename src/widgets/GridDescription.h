#pragma once

// The description of one result grid: its table and view order, its columns
// (field, title, width), its buttons and progress panel, how it sorts, its
// context menu with the column items, and its layout file. Each feature
// describes its own grids; ResultGridPanel builds them.

#include "core/GridColumn.h"

#include <QStringList>
#include <QVector>

#include <initializer_list>
#include <utility>

// An item of a grid's column menu "表格列": caption and field; an empty caption
// is a separator; an empty field an item without action.
struct ColumnMenuItem
{
    QString caption;
    QString field;
};

// A button of the grid's strip that a feature answers, with the context-menu
// item that clicks it while the grid is disabled.
struct GridButton
{
    QString name;    // "sSpeedButton24"
    QString caption; // "地图设置"
    QString menuItem;
    QString menuCaption;
};

struct GridDescription
{
    QString name;        // "DBGridEh1"
    QString table;       // "t_geocoding"
    bool hasView = true; // false: the grid shows no rows
    QString orderField;  // the view's own order; empty: store order
    bool descending = false;
    GridColumns columns;
    // The field a resolved row fills and a failure row leaves empty (the map
    // address "baidumap"); empty: the grid's rows are never failure rows.
    QString failureField;
    QString deleteButton;  // "删除"
    QString clearButton;   // "清空"
    QString mapPageButton; // "动态地图": one map page per selected row; empty: none
    QString busyLabel;     // said while the tab makes maps ("正在生成地图，请稍后....")
    QString busyText;
    QString panel; // the progress panel, its cancel button and gauge
    QString cancelButton;
    QString gauge;
    bool cancellable = true;
    bool disableWhileDeleting = false;
    bool tinted = true;
    int sortGroup = 0;      // 0: no sorting; grids of a group share one direction toggle
    QStringList unsortable; // fields whose title click does nothing
    QString menu;           // the context menu; empty: none
    QString clearCaption = QStringLiteral("清空");
    QString layoutFile;     // in the data folder; empty: none
    bool columnMenu = true; // "表格列" lists the columns (else a later window chooses them)
    QVector<ColumnMenuItem> columnItems;
    // After the export buttons in the strip; their items after the export items in the menu.
    QVector<GridButton> buttons;
};

namespace Descriptions {

// Short forms for the tables of columns and column items.
inline GridColumn col(QLatin1String field, const char* title, int width = 0)
{
    return {field, QString::fromUtf8(title), width};
}

// Caption and field; an empty caption with no field is a separator.
inline QVector<ColumnMenuItem> items(std::initializer_list<std::pair<const char*, QLatin1String>> list)
{
    QVector<ColumnMenuItem> out;
    for (const auto& [caption, field] : list)
        out.append({QString::fromUtf8(caption), field});
    return out;
}

} // namespace Descriptions
