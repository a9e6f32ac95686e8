/*
 * Builds the descriptions the two result grids are made from. These are the column lists for the
 * straight-line distance table and the route table, and the GridDescription values that name each
 * grid's table, order, buttons, progress widgets and, for the distance grid, its menu, column
 * items and layout file. Columns of a pair's second point come from the local helper second(),
 * which only adds secondPointTitleColor() to what col() gives, so both points can share titles and
 * still be told apart. The tabs call addIdleMapButtons after building their grid panel to add
 * hidden buttons that continue a numbered name series.
 */
#include "DistanceGrid.h"

#include "core/StoreColumns.h"

#include <QPushButton>

namespace Distance = StoreColumns::Distance;
namespace Route = StoreColumns::Route;

namespace Descriptions {

// Creates one hidden button per caption, named from firstNumber on. With 65 the four buttons
// become sSpeedButton65 to sSpeedButton68. They are parented to panel, so the panel owns and
// deletes them, and no signal is connected here.
void addIdleMapButtons(QWidget* panel, int firstNumber)
{
    const QStringList captions = {QStringLiteral("设置地图"), QStringLiteral("单点地图"), QStringLiteral("多点地图"),
                                  QStringLiteral("动态地图")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions.at(i), panel);
        button->setObjectName(QStringLiteral("sSpeedButton%1").arg(firstNumber + i));
        // Hidden at once: the buttons exist by name and parent but are not shown here.
        button->hide();
    }
}

namespace {
// The second point's columns are told apart by their title colour.
GridColumn second(QLatin1String field, const char* title, int width)
{
    GridColumn c = col(field, title, width);
    c.titleColor = secondPointTitleColor();
    return c;
}
} // namespace

QColor secondPointTitleColor()
{
    // One fixed colour (RGB 0, 102, 204), used by every column built through second() in both
    // grids.
    return QColor(0, 102, 204);
}

GridColumns distance()
{
    // The order here is the grid's column order. The id column uses the literal field name and
    // col() without a width.
    return {
        col(QLatin1String("id"), "序号"),
        col(Distance::Address, "地址", 350),
        second(Distance::SecondAddress, "地址", 350),
        col(Distance::Metres, "距离", 300),
        col(Distance::Longitude, "经度", 150),
        col(Distance::Latitude, "纬度", 150),
        col(Distance::LngLat, "经纬度", 200),
        second(Distance::SecondLongitude, "经度", 150),
        second(Distance::SecondLatitude, "纬度", 150),
        second(Distance::SecondLngLat, "经纬度", 200),
        col(Distance::Map, "地图", 300),
        col(Distance::Panorama, "全景地图", 300),
        second(Distance::SecondMap, "地图", 300),
        second(Distance::SecondPanorama, "全景地图", 300),
        col(Distance::OtherInfo, "名称", 200),
        second(Distance::SecondOtherInfo, "名称", 200),
    };
}

GridDescription distanceGrid()
{
    GridDescription g;
    g.name = QStringLiteral("DBGridEhaddress");
    g.table = Distance::Table;
    g.orderField = QStringLiteral("id");
    // Rows are ordered by id with the largest at the top, so the newest stored row comes first.
    g.descending = true;
    g.columns = distance();
    g.deleteButton = QStringLiteral("sSpeedButton61");
    g.clearButton = QStringLiteral("sSpeedButton62");
    g.panel = QStringLiteral("sPanel21");
    g.cancelButton = QStringLiteral("sSpeedButton60");
    g.gauge = QStringLiteral("sGauge4");
    g.disableWhileDeleting = true;
    g.sortGroup = 1;
    g.menu = QStringLiteral("PopupMenu6");
    g.clearCaption = QStringLiteral("清空 ");
    g.layoutFile = QStringLiteral("DBGridEhaddress.ini");
    // Entries with an empty caption and no field sit between the groups: id, then names and
    // addresses, then coordinates, then map links. Inside each group the first point's entry comes
    // before the second's, whose caption ends in 2.
    g.columnItems = items({{"序号", QLatin1String("id")},
                           {"", {}},
                           {"名称", Distance::OtherInfo},
                           {"名称2", Distance::SecondOtherInfo},
                           {"地址", Distance::Address},
                           {"地址2", Distance::SecondAddress},
                           {"", {}},
                           {"经度", Distance::Longitude},
                           {"经度2", Distance::SecondLongitude},
                           {"纬度", Distance::Latitude},
                           {"纬度2", Distance::SecondLatitude},
                           {"经纬度", Distance::LngLat},
                           {"经纬度2", Distance::SecondLngLat},
                           {"", {}},
                           {"地图", Distance::Map},
                           {"地图2", Distance::SecondMap},
                           {"全景地图", Distance::Panorama},
                           {"全景地图2", Distance::SecondPanorama}});
    return g;
}

GridColumns driving()
{
    // Both the text and the numeric form of distance and duration get a column. Travel mode and
    // route preference close the list.
    return {
        col(QLatin1String("id"), "序号"),
        col(Route::Address, "地址", 350),
        second(Route::SecondAddress, "地址", 350),
        col(Route::DistanceText, "距离", 150),
        col(Route::DistanceValue, "距离(数值)", 150),
        col(Route::DurationText, "耗时", 150),
        col(Route::DurationValue, "耗时(数值)", 150),
        col(Route::Longitude, "经度", 150),
        col(Route::Latitude, "纬度", 150),
        col(Route::LngLat, "经纬度", 200),
        second(Route::SecondLongitude, "经度", 150),
        second(Route::SecondLatitude, "纬度", 150),
        second(Route::SecondLngLat, "经纬度", 200),
        col(Route::TravelMode, "出行方式", 100),
        col(Route::RoutePreference, "路线偏好", 160),
    };
}

GridDescription drivingGrid()
{
    // Unlike the distance grid, it sets no sort group, menu, column items or layout file, and it
    // turns tinting off.
    GridDescription g;
    g.name = QStringLiteral("DBGridEhrm");
    g.table = Route::Table;
    g.orderField = QStringLiteral("id");
    g.descending = true;
    g.columns = driving();
    g.deleteButton = QStringLiteral("sSpeedButton70");
    g.clearButton = QStringLiteral("sSpeedButton71");
    g.panel = QStringLiteral("sPanel24");
    g.cancelButton = QStringLiteral("sSpeedButton78");
    g.gauge = QStringLiteral("sGauge5");
    g.disableWhileDeleting = true;
    g.tinted = false;
    return g;
}

} // namespace Descriptions
