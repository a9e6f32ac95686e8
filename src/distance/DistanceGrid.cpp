#include "DistanceGrid.h"

#include <QPushButton>

namespace Descriptions {

void addIdleMapButtons(QWidget* panel, int firstNumber)
{
    const QStringList captions = {QStringLiteral("设置地图"), QStringLiteral("单点地图"), QStringLiteral("多点地图"),
                                  QStringLiteral("动态地图")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions.at(i), panel);
        button->setObjectName(QStringLiteral("sSpeedButton%1").arg(firstNumber + i));
        button->hide();
    }
}

GridColumns distance()
{
    return {
        col("id", "序号"),
        col("baiduaddress", "地址", 350),
        col("s_baiduaddress", "地址", 350),
        col("baidudistance", "距离", 300),
        col("baiduLongitude", "经度", 150),
        col("baiduLatitude", "纬度", 150),
        col("baidulnglat", "经纬度", 200),
        col("s_baiduLongitude", "经度", 150),
        col("s_baiduLatitude", "纬度", 150),
        col("s_baidulnglat", "经纬度", 200),
        col("baidumap", "地图", 300),
        col("baidupanorama", "全景地图", 300),
        col("s_baidumap", "地图", 300),
        col("s_baidupanorama", "全景地图", 300),
        col("baiduelseinfo", "名称", 200),
        col("s_baiduelseinfo", "名称", 200),
    };
}

GridDescription distanceGrid()
{
    GridDescription g;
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
    g.columnItems = items({{"序号", "id"},
                           {"", ""},
                           {"名称", "baiduelseinfo"},
                           {"名称2", "s_baiduelseinfo"},
                           {"地址", "baiduaddress"},
                           {"地址2", "s_baiduaddress"},
                           {"", ""},
                           {"经度", "baiduLongitude"},
                           {"经度2", "s_baiduLongitude"},
                           {"纬度", "baiduLatitude"},
                           {"纬度2", "s_baiduLatitude"},
                           {"经纬度", "baidulnglat"},
                           {"经纬度2", "s_baidulnglat"},
                           {"", ""},
                           {"地图", "baidumap"},
                           {"地图2", "s_baidumap"},
                           {"全景地图", "baidupanorama"},
                           {"全景地图2", "s_baidupanorama"}});
    return g;
}

GridColumns driving()
{
    return {
        col("id", "序号"),
        col("baiduaddress", "地址", 350),
        col("s_baiduaddress", "地址", 350),
        col("baidudistance_text", "距离", 150),
        col("baidudistance_value", "距离(数值)", 150),
        col("baiduduration_text", "耗时", 150),
        col("baiduduration_value", "耗时(数值)", 150),
        col("baiduLongitude", "经度", 150),
        col("baiduLatitude", "纬度", 150),
        col("baidulnglat", "经纬度", 200),
        col("s_baiduLongitude", "经度", 150),
        col("s_baiduLatitude", "纬度", 150),
        col("s_baidulnglat", "经纬度", 200),
    };
}

GridDescription drivingGrid()
{
    GridDescription g;
    g.name = QStringLiteral("DBGridEhrm");
    g.table = QStringLiteral("t_rm");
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
