#include "ReverseDescription.h"

#include "ReverseLookup.h"

namespace Descriptions {

namespace {
InputListDescription coordinateList()
{
    InputListDescription s;
    s.entryBox = QStringLiteral("sComboBox3");
    s.placeholder = ReverseLookup::entryHint(false); // the tab follows "纬-经"
    s.historyFile = QStringLiteral("inGeocoding.txt");
    s.darkEntryText = true;
    s.add = {QStringLiteral("sSpeedButton10"), {}};
    s.load = {QStringLiteral("sSpeedButton11"), {}};
    s.dedupe = {QStringLiteral("sSpeedButton13"), QStringLiteral("删除重复数据")};
    s.remove = {QStringLiteral("sSpeedButton32"), {}};
    s.clear = {QStringLiteral("sSpeedButton35"), {}};
    s.save = {QStringLiteral("sSpeedButton33"), {}};
    s.saveInput = {QStringLiteral("sSpeedButton14"), {}};
    s.menu = QStringLiteral("PopupMenu4");
    s.menuItems = QStringList{"N32", "N33", "N35", "N37", "N38", "N40"};
    s.lists = {{QStringLiteral("sListBox2"), QStringLiteral("ll.txt"), {}, true, 1}};
    return s;
}

} // namespace

LookupTabDescription reverseTab()
{
    const PassBarDescription pass{QStringLiteral("sSpeedButton4"),
                                  QStringLiteral("sLabel8"),
                                  QStringLiteral("Timer5"),
                                  100,
                                  QStringLiteral("sSpeedButton15"),
                                  QStringLiteral("反经纬度查询"),
                                  QStringLiteral("您好，反经纬度已经查询完毕")};
    return {QStringLiteral("ReverseTab"), coordinateList(), Descriptions::reverseGrid(), pass, 360};
}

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

GridDescription reverseGrid()
{
    GridDescription g;
    g.name = QStringLiteral("DBGridEh2");
    g.table = QStringLiteral("t_ingeocoding");
    g.failureField = QStringLiteral("baidumap");
    g.columns = reverse();
    g.deleteButton = QStringLiteral("sSpeedButton20");
    g.clearButton = QStringLiteral("sSpeedButton37");
    g.mapPageButton = QStringLiteral("sSpeedButton56");
    g.busyLabel = QStringLiteral("sLabel10");
    g.busyText = QStringLiteral("正在生成地图，请稍后....");
    g.panel = QStringLiteral("sPanel12");
    g.cancelButton = QStringLiteral("sSpeedButton9");
    g.gauge = QStringLiteral("sGauge2");
    g.sortGroup = 2;
    g.unsortable = {QStringLiteral("baidumap")};
    g.menu = QStringLiteral("PopupMenu3");
    g.layoutFile = QStringLiteral("setdbgrid2.ini");
    g.buttons.append({QStringLiteral("sSpeedButton25"), QStringLiteral("地图设置"), QStringLiteral("N28"),
                      QStringLiteral("地图设置")});
    g.columnItems = items({{"序号", "id"},
                           {"", ""},
                           {"经度", "baiduLongitude"},
                           {"纬度", "baiduLatitude"},
                           {"经纬度", "baidulnglat"},
                           {"", ""},
                           {"地址", "baiduaddress"},
                           {"周围商圈", "baidubusiness"},
                           {"", ""},
                           {"区县", "baidudistrict"},
                           {"省份", "baiduprovince"},
                           {"城市", "baiducity"},
                           {"街道", "baidustreet"},
                           {"", ""},
                           {"门牌号", "baidustreetnumber"},
                           {"城市代码", "baiducitycode"},
                           {"地图", "baidumap"},
                           {"全景地图", "baidupanorama"},
                           {"", ""},
                           {"其他信息", ""}});
    return g;
}

} // namespace Descriptions
