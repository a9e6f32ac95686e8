#pragma once

// What an export writes, independent of where it comes from: the columns (the
// grid's visible ones, in display order, with titles and pixel widths), the
// colours and screen resolution the HTML and RTF formats need, and a feed that
// hands over the rows one by one with their place in the whole view.

#include "core/Failure.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

enum class ExportScope { AllRows, SelectedRows };
enum class ExportFormat { Csv, Html, Rtf, Text };

struct ExportColumn
{
    QString field;
    QString title;
    int width = 64;       // pixels, as the grid shows the column
    bool isCount = false; // the "序号" column: its footer cell holds the row count
};

struct ExportSheet
{
    QString gridName; // "DBGridEh1": the HTML title
    QVector<ExportColumn> columns;
    bool raisedFrame = false;       // DBGridEh3 is drawn with a 3-D border
    int dpi = 96;                   // horizontal resolution for RTF twips
    QColor windowColor = Qt::white; // the grid's fixed area and footer
    QColor buttonFace = QColor(0xEF, 0xEF, 0xEF);
    QColor titleColor = QColor(79, 129, 188);
    QColor tint = QColor(185, 205, 230); // rows 1, 3, 5, … of the view
    QString fontFace = QStringLiteral("宋体");
    int fontPoints = 12;
    bool footer = true; // a grid's count row after the rows; a plain list has none
};

// Called once per row: its place in the whole view (1 = first) and its cell
// texts; returns false to stop.
using ExportRowSink = std::function<bool(qint64 position, const QStringList& cells)>;
// Hands every row of the export to the sink; a failure when reading failed
// (a sink that stops the feed is no failure).
using ExportRowFeed = std::function<Outcome(const ExportRowSink& sink)>;
