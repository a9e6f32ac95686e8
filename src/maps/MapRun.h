#pragma once

// What every map job of a result tab shares ("单点地图", "多点地图", "动态地图"):
// the rows chosen at the click taken by their rowids, in grid order, and read
// by those rowids whatever a pass stores meanwhile; the row made current as it
// is worked on; the tab's progress panel (showing the run's job) and busy
// label while a run lasts; and at the end either the failure said once or the
// map folder opened in the desktop's file browser.

#include "core/Failure.h"
#include "core/ViewQuery.h"

#include <QStringList>

#include <functional>

class Job;
class QLabel;
class QPushButton;
class ResultGridPanel;

// The rows of a selection as they were at the click.
struct TakenRows
{
    QVector<qint64> ids;       // rowids, in grid order
    QVector<qint64> positions; // each row's place in the view then (1 = first)
    qsizetype size() const { return ids.size(); }
    bool isEmpty() const { return ids.isEmpty(); }
};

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

    // The selected rows in grid order, taken now.
    Result<TakenRows> takeSelection() const;
    // The values of `fields` of the taken rows from..from + count - 1 (all
    // from `from` when count < 0), as text; `sink` gets the row's place among
    // the taken rows (0 = first) and returns false to stop. A row deleted
    // since it was taken is passed over.
    Outcome read(const TakenRows& rows, const QStringList& fields,
                 const std::function<bool(qsizetype i, const QStringList& values)>& sink, qsizetype from = 0,
                 qsizetype count = -1) const;
    // Makes taken row `i` current where the view now shows it, keeping the selection.
    void makeCurrent(const TakenRows& rows, qsizetype i) const;

    // The busy label, and the progress panel showing `job` until it ends.
    void begin(Job* job) const;
    // The busy label gone again.
    void end() const;
    // Says the failure (with the window's caption), else opens `folder`.
    void report(const Outcome& outcome, const QString& folder) const;

    static void openFolder(const QString& folder);

private:
    ResultGridPanel* m_panel;
    QLabel* m_busy = nullptr;
};
