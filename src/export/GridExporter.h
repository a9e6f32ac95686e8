#pragma once

// The export side of one result grid: its two export buttons ("全部行" /
// "选择行", or "导出全部行" / "导出选择行") and their menu items, the save
// dialog with its six formats and the two GIS formats, the hidden
// spreadsheet-export buttons with their one-shot timers, and Ctrl+C.
//
// Every export takes the rowids of its rows at the click and reads the rows by
// them, so rows a pass stores meanwhile stay out. CSV, HTML, RTF and text are
// written by GridFileExport in a job that runs in chunks from the event loop,
// GeoJSON and KML at once by GisExport. The two
// spreadsheet formats are handed over to a one-shot timer (100 ms), so the
// dialog has closed before the workbook is written by a job in chunks from
// the event loop, shown by the tab's progress panel: .xlsx directly, .xls
// through the spreadsheet application, or, where there is none, a CSV file
// instead.

#include "ExportButtons.h"
#include "ExportSheet.h"
#include "GisExport.h"
#include "core/Failure.h"

#include <QObject>
#include <QVector>

struct ExportState;
struct GridExport;
class QPushButton;
class QTimer;
class ResultGridPanel;

class GridExporter : public QObject
{
    Q_OBJECT

public:
    // `state` is the save dialog's state, shared by the export buttons of all grids.
    GridExporter(ResultGridPanel* panel, ExportState* state);

    // The export button at `index` of the grid's list, and its hidden spreadsheet action.
    void exportClick(int index);
    void spreadsheetClick(int index);
    // Ctrl+C: the marked rows as text, CSV and RTF on the clipboard.
    void copySelection();

    // The installed word processor's major version; 0 here, where none can be driven.
    static int officeVersionProbe() { return 0; }

    // "report.htm" + "html" -> "report.htm.html"; "REPORT.CSV" + "csv" stays.
    static QString withExtension(const QString& fileName, const QString& extension);

private:
    void reportFailure(const Failure& failure);
    // The file of an export in one of the six formats, written by a job the tab's progress panel shows.
    void writeFile(const QString& path, ExportFormat format, const GridExport& source);
    // GeoJSON or KML of the grid's rows, in the coordinate system the user chooses.
    void exportGis(GisFormat format, ExportScope scope, const QString& path);

    ResultGridPanel* m_panel;
    ExportState* m_state;
    QVector<ExportButtonDescription> m_descs;
    QVector<QPushButton*> m_buttons;
    QVector<QPushButton*> m_spreadsheetButtons;
    QVector<QTimer*> m_timers;
};
