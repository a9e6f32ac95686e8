#pragma once

// What every map job of a result tab shares ("单点地图", "多点地图", "动态地图"):
// the selected rows read in grid order through the grid's view query, the row
// made current as it is worked on, the tab's progress panel and busy label
// while a run lasts, and at the end either the failure said once or the map
// folder opened in the desktop's file browser.

#include "core/Failure.h"
#include "core/ViewQuery.h"

#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class ResultGridPanel;

class MapRun
{
public:
    // Finds the tab's busy label, or makes it (hidden) at the end of the strip;
    // a grid that describes none gets none.
    explicit MapRun(ResultGridPanel* panel);

    ResultGridPanel* panel() const { return m_panel; }
    QLabel* busyLabel() const { return m_busy; }

    // A button of the map jobs, in the strip before the busy label.
    void addButton(QPushButton* button) const;

    // Another long job of the tab holds the progress panel, or the grid has no view.
    bool blocked() const;

    // The selected rows in grid order, and how many they are.
    RowRanges selection() const;
    static qint64 count(const RowRanges& ranges);
    // The values of `fields` of the rows of `ranges` in grid order, as text;
    // `sink` gets the row's place in the view (1 = first) and returns false to stop.
    Outcome read(const RowRanges& ranges, const QStringList& fields,
                 const std::function<bool(qint64 position, const QStringList& values)>& sink) const;
    // Makes the row at `position` (1 = first) current, keeping the selection.
    void makeCurrent(qint64 position) const;

    // The busy label and the progress panel with "取消" and the gauge at 0.
    void begin() const;
    // Both gone again.
    void end() const;
    // Says the failure (with the window's caption), else opens `folder`.
    void report(const Outcome& outcome, const QString& folder) const;

    static void openFolder(const QString& folder);

private:
    ResultGridPanel* m_panel;
    QLabel* m_busy = nullptr;
};
