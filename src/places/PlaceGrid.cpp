#include "PlaceGrid.h"

namespace Descriptions {

GridColumns place()
{
    GridColumns c = {
        col("id", "序号", 70),
        col("search_city", "搜索城市"),
        col("search_key", "搜索关键字"),
        col("place_type", "所属分类"),
        col("place_tag", "标签"),
        col("place_name", "名称"),
        col("place_address", "地址", 200),
        col("place_telephone", "电话", 160),
        col("place_longitude_latitude", "位置经纬度", 250),
        col("place_distance", "距离"),
        col("place_map", "地图", 200),
        col("place_panorama", "全景地图", 200),
        col("place_detail_url", "详情链接", 200),
        col("place_price", "价格"),
        col("place_shop_hours", "营业时间"),
        col("place_overall_rating", "总体评分"),
        col("place_taste_rating", "口味评分"),
        col("place_service_rating", "服务评分"),
        col("place_environment_rating", "环境评分"),
        col("place_facility_rating", "星级(设备)评分"),
        col("place_hygiene_rating", "卫生评分"),
        col("place_technology_rating", "技术评分"),
        col("place_image_num", "图片数"),
        col("place_groupon_num", "团购数"),
        col("place_discount_num", "优惠数"),
        col("place_comment_num", "评论数"),
        col("place_favorite_num", "收藏数"),
        col("place_checkin_num", "签到数"),
        col("place_uid", "唯一码"),
        col("search_radus", "搜索半径"),
        col("search_type", "区域类型", 100),
        col("search_longitude_latitude", "中心经纬度", 300),
        col("search_bounds_longitude_latitude", "矩形经纬度", 600),
    };
    for (GridColumn& column : c) {
        if (column.width == 0)
            column.width = 150;
    }
    return c;
}

GridDescription placeGrid()
{
    GridDescription g;
    g.name = QStringLiteral("DBGridEh3");
    g.table = QStringLiteral("t_place");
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
    g.columnMenu = false; // its columns are chosen in the column settings window
    return g;
}

} // namespace Descriptions
