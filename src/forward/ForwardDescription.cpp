/*
 * Describes the forward tab for LookupTab. addressLists gives its entry box, history file, list
 * buttons, menu and three lists; forwardGrid gives the result grid over the geocoding table,
 * taking its columns from forward(); forwardTab joins both with the pass bar. Every widget is
 * named by its object name, so these strings must match the names the tab's code looks up.
 */
#include "ForwardDescription.h"

#include "core/StoreColumns.h"

namespace Col = StoreColumns::Geocoding;

namespace Descriptions {

namespace {
InputListDescription addressLists()
{
    InputListDescription s;
    s.entryBox = QStringLiteral("sComboBox1");
    s.entryTip = QStringLiteral("格式：省市区县街道，支持名胜古迹、标志性建筑名称解析");
    s.placeholder = QStringLiteral("地址格式：省市区县街道，支持名胜古迹、标志性建筑名称解析");
    s.historyFile = QStringLiteral("Geocoding.txt");
    // Each button pairs an object name with a text; only the dedupe and remove buttons carry one.
    s.add = {QStringLiteral("sSpeedButton2"), {}};
    s.load = {QStringLiteral("sSpeedButton3"), {}};
    s.dedupe = {QStringLiteral("sSpeedButton12"), QStringLiteral("删除重复数据")};
    s.remove = {QStringLiteral("sSpeedButton30"), QStringLiteral("删除当前行")};
    s.clear = {QStringLiteral("sSpeedButton34"), {}};
    s.save = {QStringLiteral("sSpeedButton31"), {}};
    s.saveInput = {QStringLiteral("sSpeedButton8"), {}};
    s.menu = QStringLiteral("PopupMenu2");
    s.menuItems = QStringList{"N12", "N13", "N15", "N16", "N17", "N19"};
    // ForwardTab reads the first list as the addresses and the second as the other info, by index;
    // the third has no widget, only its file, addresssource.txt.
    s.lists = {
        {QStringLiteral("sListBox1"), QStringLiteral("address.txt"), {}, true, 3},
        {QStringLiteral("sListBox4"), QStringLiteral("elseinfor.txt"), QStringLiteral("其他信息(双击载入)"), false, 2},
        {QString(), QStringLiteral("addresssource.txt"), {}, false, 0, false},
    };
    s.removeTakesCurrentLine = true;
    return s;
}

} // namespace

LookupTabDescription forwardTab()
{
    // The pass bar: its buttons, label and timer Timer1 by object name, with its two texts.
    const PassBarDescription pass{QStringLiteral("sSpeedButton1"),
                                  QStringLiteral("sLabel3"),
                                  QStringLiteral("Timer1"),
                                  500,
                                  QStringLiteral("sSpeedButton7"),
                                  QStringLiteral("查经纬度"),
                                  QStringLiteral("您好，经纬度已经查询完毕")};
    return {QStringLiteral("ForwardTab"), addressLists(), Descriptions::forwardGrid(), pass, 420};
}

// Twelve grid columns, each a store field, a title and a width; the id column takes no width of
// its own.
GridColumns forward()
{
    return {
        {QStringLiteral("id"), QStringLiteral("序号")},  {Col::OtherInfo, QStringLiteral("名称"), 200},
        {Col::Address, QStringLiteral("地址"), 350},     {Col::AddressDetail, QStringLiteral("参考地址"), 350},
        {Col::Longitude, QStringLiteral("经度"), 150},   {Col::Latitude, QStringLiteral("纬度"), 150},
        {Col::LngLat, QStringLiteral("经纬度"), 200},    {Col::Precise, QStringLiteral("精确度"), 80},
        {Col::Confidence, QStringLiteral("可信度"), 80}, {Col::Level, QStringLiteral("级别"), 150},
        {Col::Map, QStringLiteral("地图"), 300},         {Col::Panorama, QStringLiteral("全景地图"), 300},
    };
}

GridDescription forwardGrid()
{
    GridDescription g;
    g.name = QStringLiteral("DBGridEh1");
    g.table = Col::Table;
    g.failureField = Col::Map;
    g.orderField = QStringLiteral("id");
    // Ordered by id, descending, so the largest id shows first.
    g.descending = true;
    g.columns = forward();
    g.deleteButton = QStringLiteral("sSpeedButton16");
    g.clearButton = QStringLiteral("sSpeedButton36");
    g.mapPageButton = QStringLiteral("sSpeedButton55");
    g.busyLabel = QStringLiteral("sLabel9");
    g.busyText = QStringLiteral("正在生成地图，请稍后....");
    g.panel = QStringLiteral("sPanel11");
    g.cancelButton = QStringLiteral("sSpeedButton5");
    g.gauge = QStringLiteral("sGauge1");
    g.sortGroup = 1;
    g.unsortable = {Col::Map};
    g.menu = QStringLiteral("PopupMenu1");
    g.layoutFile = QStringLiteral("setdbgrid.ini");
    g.buttons.append({QStringLiteral("sSpeedButton24"), QStringLiteral("地图设置"), QStringLiteral("N8"),
                      QStringLiteral("地图设置")});
    // Column items as title and field pairs; the empty pairs fall between the groups of id and
    // addresses, coordinates, quality and maps, and the name column has no item here though the
    // grid shows it.
    g.columnItems = items({{"序号", QLatin1String("id")},
                           {"地址", Col::Address},
                           {"参考地址", Col::AddressDetail},
                           {"", {}},
                           {"经度", Col::Longitude},
                           {"纬度", Col::Latitude},
                           {"经纬度", Col::LngLat},
                           {"", {}},
                           {"精确度", Col::Precise},
                           {"可信度", Col::Confidence},
                           {"级别", Col::Level},
                           {"", {}},
                           {"地图", Col::Map},
                           {"全景地图", Col::Panorama}});
    return g;
}

} // namespace Descriptions
