#pragma once

// The button "动态地图" of a result grid (and its menu item): writes one
// interactive map page per selected row into the map folder, and opens the
// folder in the file browser when it is done. The rows are taken by their
// rowids at the click; the pages are written by a job in chunks from the event
// loop, shown by the tab's progress panel, each selected row once.

#include "MapRun.h"
#include "widgets/AppContext.h"

#include <QObject>

class QPushButton;
class ResultGridPanel;

class MapPageButtons : public QObject
{
    Q_OBJECT

public:
    // Adds the button to the panel's strip when its grid has one.
    MapPageButtons(ResultGridPanel* panel, const AppContext& context);

    // The run: nothing while another long job of the tab runs or no row is selected.
    void mapPageClick();

private:
    ResultGridPanel* m_panel;
    AppContext m_context;
    MapRun m_run;
    QPushButton* m_button = nullptr;
};
