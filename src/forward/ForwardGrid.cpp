/*
 * Describes the forward result grid DBGridEh1 over t_geocoding as a GridSpec: forward() gives the
 * twelve columns as stored field name, title and width, and forwardGrid adds the grid's buttons,
 * progress panel, id-descending order, sort group, menu, column items and layout file.
 */
#include "ForwardGrid.h"

namespace GridTables {

GridColumns forward()
{
    return {
        {QStringLiteral("id"), QStringLiteral("序号")},
        {QStringLiteral("baiduelseinfo"), QStringLiteral("名称"), 200},
        {QStringLiteral("baiduaddress"), QStringLiteral("地址"), 350},
        {QStringLiteral("baiduaddressdetail"), QStringLiteral("参考地址"), 350},
        {QStringLiteral("baiduLongitude"), QStringLiteral("经度"), 150},
        {QStringLiteral("baiduLatitude"), QStringLiteral("纬度"), 150},
        {QStringLiteral("baidulnglat"), QStringLiteral("经纬度"), 200},
        {QStringLiteral("baiduprecise"), QStringLiteral("精确度"), 80},
        {QStringLiteral("baiduconfidence"), QStringLiteral("可信度"), 80},
        {QStringLiteral("baidulevel"), QStringLiteral("级别"), 150},
        {QStringLiteral("baidumap"), QStringLiteral("地图"), 300},
        {QStringLiteral("baidupanorama"), QStringLiteral("全景地图"), 300},
    };
}

GridSpec forwardGrid()
{
    GridSpec g;
    g.name = QStringLiteral("DBGridEh1");
    g.table = QStringLiteral("t_geocoding");
    g.orderField = QStringLiteral("id");
    // id descending shows the largest id first.
    g.descending = true;
    g.columns = forward();
    g.deleteButton = QStringLiteral("sSpeedButton16");
    g.clearButton = QStringLiteral("sSpeedButton36");
    g.panel = QStringLiteral("sPanel11");
    g.cancelButton = QStringLiteral("sSpeedButton5");
    g.gauge = QStringLiteral("sGauge1");
    g.sortGroup = 1;
    // Only the map column is kept out of sorting.
    g.unsortable = {QStringLiteral("baidumap")};
    g.menu = QStringLiteral("PopupMenu1");
    g.layoutFile = QStringLiteral("setdbgrid.ini");
    // Title and field pairs; the empty ones fall between the groups, and the name column
    // baiduelseinfo has no item though the grid shows it.
    g.columnItems = items({{"序号", "id"}, {"地址", "baiduaddress"}, {"参考地址", "baiduaddressdetail"}, {"", ""},
                           {"经度", "baiduLongitude"}, {"纬度", "baiduLatitude"}, {"经纬度", "baidulnglat"}, {"", ""},
                           {"精确度", "baiduprecise"}, {"可信度", "baiduconfidence"}, {"级别", "baidulevel"}, {"", ""},
                           {"地图", "baidumap"}, {"全景地图", "baidupanorama"}});
    return g;
}

} // namespace GridTables
