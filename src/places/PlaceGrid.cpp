/*
 * Builds the column list and the grid description for the place results grid. place() lists each
 * store field with its title and width and fills in a default width, and placeGrid() wraps those
 * columns with the named widgets, menu, sort group and layout file the grid uses.
 */
#include "PlaceGrid.h"

#include "core/StoreColumns.h"

namespace Col = StoreColumns::Place;

namespace Descriptions {

GridColumns place()
{
    GridColumns c = {
        col(QLatin1String("id"), "序号", 70),
        col(Col::SearchCity, "搜索城市"),
        col(Col::SearchKey, "搜索关键字"),
        col(Col::Type, "所属分类"),
        col(Col::Tag, "标签"),
        col(Col::Name, "名称"),
        col(Col::Address, "地址", 200),
        col(Col::Telephone, "电话", 160),
        col(Col::LngLat, "位置经纬度", 250),
        col(Col::Distance, "距离"),
        col(Col::Map, "地图", 200),
        col(Col::Panorama, "全景地图", 200),
        col(Col::DetailUrl, "详情链接", 200),
        col(Col::Price, "价格"),
        col(Col::ShopHours, "营业时间"),
        col(Col::OverallRating, "总体评分"),
        col(Col::TasteRating, "口味评分"),
        col(Col::ServiceRating, "服务评分"),
        col(Col::EnvironmentRating, "环境评分"),
        col(Col::FacilityRating, "星级(设备)评分"),
        col(Col::HygieneRating, "卫生评分"),
        col(Col::TechnologyRating, "技术评分"),
        col(Col::ImageNum, "图片数"),
        col(Col::GrouponNum, "团购数"),
        col(Col::DiscountNum, "优惠数"),
        col(Col::CommentNum, "评论数"),
        col(Col::FavoriteNum, "收藏数"),
        col(Col::CheckinNum, "签到数"),
        col(Col::Uid, "唯一码"),
        col(Col::SearchRadius, "搜索半径"),
        col(Col::SearchType, "区域类型", 100),
        col(Col::SearchLngLat, "中心经纬度", 300),
        col(Col::SearchBounds, "矩形经纬度", 600),
    };
    // A width of 0 means none was given. Each such column is set to 150, while the listed widths
    // (70, 100, 160, 200, 250, 300, 600) stay as they are.
    for (GridColumn& column : c) {
        if (column.width == 0)
            column.width = 150;
    }
    return c;
}

// The buttons, labels, panel, gauge and menu are referred to by object name only. Each name must
// match a widget of that name for the grid to find it.
GridDescription placeGrid()
{
    GridDescription g;
    g.name = QStringLiteral("DBGridEh3");
    g.table = Col::Table;
    g.columns = place();
    g.deleteButton = QStringLiteral("sSpeedButton43");
    g.clearButton = QStringLiteral("sSpeedButton44");
    g.mapPageButton = QStringLiteral("sSpeedButton57");
    g.busyLabel = QStringLiteral("sLabel30");
    g.busyText = QStringLiteral("正在查询");
    g.panel = QStringLiteral("sPanel18");
    g.cancelButton = QStringLiteral("sSpeedButton51");
    g.gauge = QStringLiteral("sGauge3");
    g.sortGroup = 2;
    g.menu = QStringLiteral("PopupMenu5");
    g.layoutFile = QStringLiteral("setdbgrid3.ini");
    g.buttons.append({QStringLiteral("sSpeedButton47"), QStringLiteral("设置地图"), QStringLiteral("N84"),
                      QStringLiteral("地图设置")});
    // With this off, the grid offers no column items in its menu.
    g.columnMenu = false; // its columns are chosen in the column settings window
    return g;
}

} // namespace Descriptions
