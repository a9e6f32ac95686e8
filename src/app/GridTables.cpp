/*
 * Describes the five result grids. Each *Grid function fills a GridSpec with its table and the
 * columns from the matching column function. It also sets the object names of the buttons, panel,
 * gauge, menu and timers that the window code looks up, and the file the grid's layout is kept in.
 * Each column is a store field, its caption and a width. Fields a function leaves unset keep
 * GridSpec's own defaults. Nothing is cached, so every call builds new values.
 */
#include "GridTables.h"

namespace GridTables {

// Columns of the address-to-coordinates table in display order. The id column is given no width,
// so it takes GridColumn's default.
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

// The reverse table leads with the coordinates, then the address and its parts (district,
// province, city, street, number, city code), and ends with the two map links.
GridColumns reverse()
{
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

namespace {
// Field names are plain ASCII and go in as Latin-1, while the captions are Chinese literals and
// are read as UTF-8. A width of 0 means none was given: place() turns it into 150, but distance()
// and driving() keep 0 for their id columns.
GridColumn col(const char* field, const char* title, int width = 0)
{
    return {QLatin1String(field), QString::fromUtf8(title), width};
}

// Each pair is caption first and field second, the reverse of col's order. Empty pairs sit between
// groups of fields, and reverseGrid ends with an entry that has a caption but an empty field.
QVector<ColumnMenuItem> items(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QVector<ColumnMenuItem> out;
    for (const auto& [caption, field] : list)
        out.append({QString::fromUtf8(caption), QLatin1String(field)});
    return out;
}
} // namespace

// Every place column without its own width gets 150. For example, "search_city" comes from col
// with 0 and ends at 150, while "id" keeps its 70 and "place_address" keeps 200.
GridColumns place()
{
    GridColumns c = {
        col("id", "序号", 70), col("search_city", "搜索城市"), col("search_key", "搜索关键字"),
        col("place_type", "所属分类"), col("place_tag", "标签"), col("place_name", "名称"),
        col("place_address", "地址", 200), col("place_telephone", "电话", 160),
        col("place_longitude_latitude", "位置经纬度", 250), col("place_distance", "距离"),
        col("place_map", "地图", 200), col("place_panorama", "全景地图", 200),
        col("place_detail_url", "详情链接", 200), col("place_price", "价格"), col("place_shop_hours", "营业时间"),
        col("place_overall_rating", "总体评分"), col("place_taste_rating", "口味评分"),
        col("place_service_rating", "服务评分"), col("place_environment_rating", "环境评分"),
        col("place_facility_rating", "星级(设备)评分"), col("place_hygiene_rating", "卫生评分"),
        col("place_technology_rating", "技术评分"), col("place_image_num", "图片数"),
        col("place_groupon_num", "团购数"), col("place_discount_num", "优惠数"), col("place_comment_num", "评论数"),
        col("place_favorite_num", "收藏数"), col("place_checkin_num", "签到数"), col("place_uid", "唯一码"),
        col("search_radus", "搜索半径"), col("search_type", "区域类型", 100),
        col("search_longitude_latitude", "中心经纬度", 300), col("search_bounds_longitude_latitude", "矩形经纬度", 600),
    };
    for (GridColumn& column : c) {
        if (column.width == 0)
            column.width = 150;
    }
    return c;
}

// Each measure appears twice, once as the plain field and once with the s_ prefix for the other
// end of the pair, and both share the same caption.
GridColumns distance()
{
    return {
        col("id", "序号"), col("baiduaddress", "地址", 350), col("s_baiduaddress", "地址", 350),
        col("baidudistance", "距离", 300), col("baiduLongitude", "经度", 150), col("baiduLatitude", "纬度", 150),
        col("baidulnglat", "经纬度", 200), col("s_baiduLongitude", "经度", 150), col("s_baiduLatitude", "纬度", 150),
        col("s_baidulnglat", "经纬度", 200), col("baidumap", "地图", 300), col("baidupanorama", "全景地图", 300),
        col("s_baidumap", "地图", 300), col("s_baidupanorama", "全景地图", 300), col("baiduelseinfo", "名称", 200),
        col("s_baiduelseinfo", "名称", 200),
    };
}

// Distance and duration each appear twice, as display text and as a numeric value, side by side.
GridColumns driving()
{
    return {
        col("id", "序号"), col("baiduaddress", "地址", 350), col("s_baiduaddress", "地址", 350),
        col("baidudistance_text", "距离", 150), col("baidudistance_value", "距离(数值)", 150),
        col("baiduduration_text", "耗时", 150), col("baiduduration_value", "耗时(数值)", 150),
        col("baiduLongitude", "经度", 150), col("baiduLatitude", "纬度", 150), col("baidulnglat", "经纬度", 200),
        col("s_baiduLongitude", "经度", 150), col("s_baiduLatitude", "纬度", 150), col("s_baidulnglat", "经纬度", 200),
    };
}

// Rows are listed newest first by id. The map column cannot be sorted, and sort group 1 is shared
// with the distance grid.
GridSpec forwardGrid()
{
    GridSpec g;
    g.name = QStringLiteral("DBGridEh1");
    g.table = QStringLiteral("t_geocoding");
    g.orderField = QStringLiteral("id");
    g.descending = true;
    g.columns = forward();
    g.deleteButton = QStringLiteral("sSpeedButton16");
    g.clearButton = QStringLiteral("sSpeedButton36");
    g.panel = QStringLiteral("sPanel11");
    g.cancelButton = QStringLiteral("sSpeedButton5");
    g.gauge = QStringLiteral("sGauge1");
    g.sortGroup = 1;
    g.unsortable = {QStringLiteral("baidumap")};
    g.menu = QStringLiteral("PopupMenu1");
    g.layoutFile = QStringLiteral("setdbgrid.ini");
    // The distance grid's note shows that the last flag decides whether all rows are written. Here
    // only the all-rows entry sets it, and the fourth flag marks the entry that works on the
    // selection.
    g.exports = {
        {"sSpeedButton18", "全部行", "导出全部行", false, "全部行", "sBitBtn4", "全部兼容行", "Timer3", true},
        {"sSpeedButton19", "选择行", "导出选择行", true, "选择行", "sBitBtn5", "选择兼容行", "Timer4", false},
    };
    g.columnItems = items({{"序号", "id"}, {"地址", "baiduaddress"}, {"参考地址", "baiduaddressdetail"}, {"", ""},
                           {"经度", "baiduLongitude"}, {"纬度", "baiduLatitude"}, {"经纬度", "baidulnglat"}, {"", ""},
                           {"精确度", "baiduprecise"}, {"可信度", "baiduconfidence"}, {"级别", "baidulevel"}, {"", ""},
                           {"地图", "baidumap"}, {"全景地图", "baidupanorama"}});
    return g;
}

// No order field or direction is set, so this grid sorts by GridSpec's defaults. Sort group 2 is
// shared with the place grid.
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
    g.unsortable = {QStringLiteral("baidumap")};
    g.menu = QStringLiteral("PopupMenu3");
    g.layoutFile = QStringLiteral("setdbgrid2.ini");
    // Unlike the forward grid, the selection export comes first here.
    g.exports = {
        {"sSpeedButton22", "选择行", "导出选择行", true, "选择行", "sSpeedButton27", "选择兼容行", "Timer6", false},
        {"sSpeedButton23", "全部行", "导出全部行", false, "全部行", "sSpeedButton26", "全部兼容行", "Timer2", true},
    };
    g.columnItems = items({{"序号", "id"}, {"", ""}, {"经度", "baiduLongitude"}, {"纬度", "baiduLatitude"},
                           {"经纬度", "baidulnglat"}, {"", ""}, {"地址", "baiduaddress"}, {"周围商圈", "baidubusiness"},
                           {"", ""}, {"区县", "baidudistrict"}, {"省份", "baiduprovince"}, {"城市", "baiducity"},
                           {"街道", "baidustreet"}, {"", ""}, {"门牌号", "baidustreetnumber"},
                           {"城市代码", "baiducitycode"}, {"地图", "baidumap"}, {"全景地图", "baidupanorama"}, {"", ""},
                           {"其他信息", ""}});
    return g;
}

// The place grid sets no unsortable columns, so its map column stays sortable. Its exports leave
// the third text empty.
GridSpec placeGrid()
{
    GridSpec g;
    g.name = QStringLiteral("DBGridEh3");
    g.table = QStringLiteral("t_place");
    g.columns = place();
    g.deleteButton = QStringLiteral("sSpeedButton43");
    g.clearButton = QStringLiteral("sSpeedButton44");
    g.panel = QStringLiteral("sPanel18");
    g.cancelButton = QStringLiteral("sSpeedButton51");
    g.gauge = QStringLiteral("sGauge3");
    g.sortGroup = 2;
    g.menu = QStringLiteral("PopupMenu5");
    g.layoutFile = QStringLiteral("setdbgrid3.ini");
    g.exports = {
        {"sSpeedButton45", "导出选择行", "", true, "选择行", "sSpeedButton52", "导出兼容行", "Timer10", false},
        {"sSpeedButton46", "导出全部行", "", false, "全部行", "sBitBtn9", "导出兼容全部行", "Timer11", true},
    };
    g.columnMenu = false;   // its columns are chosen in the column settings window
    return g;
}

// The clear button's caption ends in a space. Its exports are listed directly, with no submenu.
GridSpec distanceGrid()
{
    GridSpec g;
    g.name = QStringLiteral("DBGridEhaddress");
    g.table = QStringLiteral("t_distance");
    g.orderField = QStringLiteral("id");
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
    // Both spreadsheet exports of the distance grid write all rows.
    g.exports = {
        {"sSpeedButton63", "导出选择行", "", true, "导出选择行", "sBitBtn10", "兼容导出距离", "Timer12", true},
        {"sSpeedButton64", "导出全部行", "", false, "导出全部行", "sBitBtn11", "兼容导出全部行", "Timer13", true},
    };
    g.exportSubmenu = false;
    g.columnItems = items({{"序号", "id"}, {"", ""}, {"名称", "baiduelseinfo"}, {"名称2", "s_baiduelseinfo"},
                           {"地址", "baiduaddress"}, {"地址2", "s_baiduaddress"}, {"", ""},
                           {"经度", "baiduLongitude"}, {"经度2", "s_baiduLongitude"}, {"纬度", "baiduLatitude"},
                           {"纬度2", "s_baiduLatitude"}, {"经纬度", "baidulnglat"}, {"经纬度2", "s_baidulnglat"},
                           {"", ""}, {"地图", "baidumap"}, {"地图2", "s_baidumap"}, {"全景地图", "baidupanorama"},
                           {"全景地图2", "s_baidupanorama"}});
    return g;
}

// The driving grid has no view and cannot be cancelled. It sets no menu, layout file, exports or
// column items, so all of these keep GridSpec's defaults.
GridSpec drivingGrid()
{
    GridSpec g;
    g.name = QStringLiteral("DBGridEhrm");
    g.table = QStringLiteral("t_rm");
    g.hasView = false;
    g.columns = driving();
    g.deleteButton = QStringLiteral("sSpeedButton70");
    g.clearButton = QStringLiteral("sSpeedButton71");
    g.panel = QStringLiteral("sPanel24");
    g.cancelButton = QStringLiteral("sSpeedButton78");
    g.gauge = QStringLiteral("sGauge5");
    g.cancellable = false;
    g.disableWhileDeleting = true;
    g.tinted = false;
    return g;
}

} // namespace GridTables
