#pragma once

// The picture buttons of a result grid and their menu items: "单点地图" (one
// picture per selected row, SinglePointImages), "多点地图" (the selected rows
// handed to the centre-point chooser) and the hidden generator the chooser
// clicks when a centre is chosen, which writes one picture of all selected
// rows around that centre and opens the map folder.

#include "MapImages.h"
#include "MapRun.h"
#include "widgets/AppContext.h"

#include <QObject>

class CentreHandOver;
class QPushButton;
class ResultGridPanel;
class SinglePointImages;
class TForm7;

class MapImageButtons : public QObject
{
    Q_OBJECT

public:
    // Adds the buttons when the panel's table has map pictures.
    MapImageButtons(ResultGridPanel* panel, const AppContext& context, TForm7* chooser, CentreHandOver* centre);

    // "单点地图"
    void singlePointClick();
    // "多点地图": at least two rows, then the chooser with one entry per row.
    void multiPointClick();
    // The hidden generator: the picture around the centre in Edit1.
    void generatorClick();

    SinglePointImages* singlePoint() const { return m_single; }

private:
    QPushButton* addButton(const QString& name, const QString& caption, const QString& hint);
    void addMenuItem(const QString& name, QPushButton* button);

    ResultGridPanel* m_panel;
    AppContext m_context;
    TForm7* m_chooser;
    CentreHandOver* m_centre;
    MapRun m_run;
    MapImageColumns m_columns;
    SinglePointImages* m_single = nullptr;
};
