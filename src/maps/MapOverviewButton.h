#pragma once

// The button "总览地图" beside "动态地图" of the forward and reverse grids:
// writes one page with the points of all selected rows, coloured by precision
// ("总览地图_yyyyMMddhhmmss.html" in the map folder, never replacing a file),
// and opens it in the browser. The rows are taken by their rowids at the
// click and read in chunks by a job the tab's progress panel shows; a cancel
// writes no page.

#include "MapRun.h"
#include "widgets/AppContext.h"

#include <QObject>

class QPushButton;
class ResultGridPanel;

class MapOverviewButton : public QObject
{
    Q_OBJECT

public:
    // Adds the button to the panel's strip when its grid is the forward or reverse grid.
    MapOverviewButton(ResultGridPanel* panel, const AppContext& context);

    // The run: nothing while another long job of the tab runs or no row is selected.
    void overviewClick();

private:
    ResultGridPanel* m_panel;
    AppContext m_context;
    MapRun m_run;
};
