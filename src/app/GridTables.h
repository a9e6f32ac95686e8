#pragma once

// The five result grids, each described once: its table and view, its columns
// (field, title, width), its buttons and progress panel, how it sorts, its
// context menu with the column items, and its layout file.

#include "GridColumn.h"

#include <QStringList>
#include <QVector>

// An item of a grid's column menu "表格列": caption and field; an empty caption
// is a separator; an empty field an item without action.
struct ColumnMenuItem
{
    QString caption;
    QString field;
};

// An export button of a grid, with the hidden button and one-shot timer that
// run its spreadsheet export after the save dialog has closed.
struct ExportButtonSpec
{
    QString button;           // "sSpeedButton18"
    QString caption;          // "全部行"
    QString hint;             // "导出全部行"
    bool selectedRows = false;
    QString menuCaption;      // the context menu item
    QString compatButton;     // "sBitBtn4"
    QString compatCaption;    // "全部兼容行"
    QString timer;            // "Timer3"
    bool compatAllRows = true;   // the spreadsheet export writes all rows (else the selected block)
};

struct GridSpec
{
    QString name;                 // "DBGridEh1"
    QString table;                // "t_geocoding"
    bool hasView = true;          // false: the grid shows no rows
    QString orderField;           // the view's own order; empty: store order
    bool descending = false;
    GridColumns columns;
    QString deleteButton;         // "删除"
    QString clearButton;          // "清空"
    QString panel;                // the progress panel, its cancel button and gauge
    QString cancelButton;
    QString gauge;
    bool cancellable = true;
    bool disableWhileDeleting = false;
    bool tinted = true;
    int sortGroup = 0;            // 0: no sorting; grids of a group share one direction toggle
    QStringList unsortable;       // fields whose title click does nothing
    QString menu;                 // the context menu; empty: none
    QString clearCaption = QStringLiteral("清空");
    QString layoutFile;           // in the data folder; empty: none
    bool columnMenu = true;       // "表格列" lists the columns (else a later window chooses them)
    QVector<ColumnMenuItem> columnItems;
    QVector<ExportButtonSpec> exports;   // in menu order
    bool exportSubmenu = true;           // the menu groups them under "导出"
};

namespace GridTables {

GridColumns forward();   // DBGridEh1 over t_geocoding
GridColumns reverse();   // DBGridEh2 over t_ingeocoding
GridColumns place();     // DBGridEh3 over t_place
GridColumns distance();  // DBGridEhaddress over t_distance
GridColumns driving();   // DBGridEhrm over t_rm

GridSpec forwardGrid();
GridSpec reverseGrid();
GridSpec placeGrid();
GridSpec distanceGrid();
GridSpec drivingGrid();

} // namespace GridTables
