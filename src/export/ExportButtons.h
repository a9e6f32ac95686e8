#pragma once

// The export buttons of each result grid: the two buttons in the grid's strip
// and their menu items, and for each the hidden button and one-shot timer that
// run its spreadsheet export after the save dialog has closed.

#include <QString>
#include <QVector>

struct ExportButtonDescription
{
    QString button;  // "sSpeedButton18"
    QString caption; // "全部行"
    QString hint;    // "导出全部行"
    bool selectedRows = false;
    QString menuCaption;       // the context menu item
    QString compatButton;      // "sBitBtn4"
    QString compatCaption;     // "全部兼容行"
    QString timer;             // "Timer3"
    bool compatAllRows = true; // the spreadsheet export writes all rows (else the selected block)
};

struct GridExportButtons
{
    QVector<ExportButtonDescription> buttons; // in menu order
    bool submenu = true;                      // the menu groups them under "导出"
};

namespace ExportButtons {

// The export buttons of the grid with this object name; none for a grid without export.
GridExportButtons of(const QString& gridName);

} // namespace ExportButtons
