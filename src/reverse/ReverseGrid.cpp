/*
 * Describes DBGridEh2 over t_ingeocoding as a GridSpec, with every field written as a literal
 * column name. reverse() gives the columns (field, title, width) in the same titles and order as
 * Descriptions::reverse. reverseGrid() adds the delete and clear buttons, progress panel, sort
 * group, unsortable map column, menu, column items and layout file. It carries no map-page button,
 * busy label or failure field.
 */
#include "ReverseGrid.h"

namespace GridTables {

GridColumns reverse()
{
    // The id column has no width; every other entry gives one.
    return {
        {QStringLiteral("id"), QStringLiteral("序号")},
        {QStringLiteral("baiduLongitude"), QStringLiteral("经度"), 150},
        {QStringLiteral("baiduLatitude"), QStringLiteral("纬度"), 150},
        {QStringLiteral("baidulnglat"), QStringLiteral("经纬度"), 200},
        {QStringLiteral("baiduaddress"), QStringLiteral("地址"), 350},
        {QStringLiteral("baidubusiness"), QStringLiteral("周围商圈"), 100},
        {QStringLiteral("baidudistrict"), QStringLiteral("区县"), 100},
        {QStringLiteral("baiduprovince"), QStringLiteral("省份"), 100},
        {QStringLiteral("baiducity"), QStringLiteral("城市"), 100},
        {QStringLiteral("baidustreet"), QStringLiteral("街道"), 100},
        {QStringLiteral("baidustreetnumber"), QStringLiteral("门牌号"), 100},
        {QStringLiteral("baiducitycode"), QStringLiteral("城市代码"), 100},
        {QStringLiteral("baidumap"), QStringLiteral("地图"), 300},
        {QStringLiteral("baidupanorama"), QStringLiteral("全景地图"), 300},
    };
}

GridSpec reverseGrid()
{
    GridSpec g;
    g.name = QStringLiteral("DBGridEh2");
    g.table = QStringLiteral("t_ingeocoding");
    g.columns = reverse();
    g.deleteButton = QStringLiteral("sSpeedButton20");
    g.clearButton = QStringLiteral("sSpeedButton37");
    g.panel = QStringLiteral("sPanel12");
    g.cancelButton = QStringLiteral("sSpeedButton9");
    g.gauge = QStringLiteral("sGauge2");
    g.sortGroup = 2;
    // The map column cannot be sorted.
    g.unsortable = {QStringLiteral("baidumap")};
    g.menu = QStringLiteral("PopupMenu3");
    g.layoutFile = QStringLiteral("setdbgrid2.ini");
    // The items follow the column order. Pairs with empty caption and field stand between groups,
    // and "其他信息" carries no field.
    g.columnItems = items({{"序号", "id"}, {"", ""}, {"经度", "baiduLongitude"}, {"纬度", "baiduLatitude"},
                           {"经纬度", "baidulnglat"}, {"", ""}, {"地址", "baiduaddress"}, {"周围商圈", "baidubusiness"},
                           {"", ""}, {"区县", "baidudistrict"}, {"省份", "baiduprovince"}, {"城市", "baiducity"},
                           {"街道", "baidustreet"}, {"", ""}, {"门牌号", "baidustreetnumber"},
                           {"城市代码", "baiducitycode"}, {"地图", "baidumap"}, {"全景地图", "baidupanorama"}, {"", ""},
                           {"其他信息", ""}});
    return g;
}

} // namespace GridTables
