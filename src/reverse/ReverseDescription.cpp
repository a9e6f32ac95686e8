/*
 * Describes the reverse-lookup tab as plain data: its coordinate list, its pass bar and its grid
 * DBGridEh2 with columns and column items. reverseTab combines coordinateList, reverseGrid and the
 * pass bar into one LookupTabDescription. reverseGrid takes its column list from reverse().
 * Nothing here creates widgets. The strings are object names, captions and file names carried by
 * LookupTab's description types, so renaming one here must match the name wherever else it is
 * used.
 */
#include "ReverseDescription.h"

#include "ReverseLookup.h"
#include "core/StoreColumns.h"

namespace Col = StoreColumns::ReverseGeocoding;

namespace Descriptions {

namespace {
InputListDescription coordinateList()
{
    InputListDescription s;
    s.entryBox = QStringLiteral("sComboBox3");
    // Starts with the longitude-first hint. ReverseTab replaces it from its "纬-经" box once that
    // box exists.
    s.placeholder = ReverseLookup::entryHint(false); // the tab follows "纬-经"
    s.historyFile = QStringLiteral("inGeocoding.txt");
    s.darkEntryText = true;
    s.add = {QStringLiteral("sSpeedButton10"), {}};
    s.load = {QStringLiteral("sSpeedButton11"), {}};
    // Only the dedupe button is given a caption here; the other buttons get an empty second
    // member.
    s.dedupe = {QStringLiteral("sSpeedButton13"), QStringLiteral("删除重复数据")};
    s.remove = {QStringLiteral("sSpeedButton32"), {}};
    s.clear = {QStringLiteral("sSpeedButton35"), {}};
    s.save = {QStringLiteral("sSpeedButton33"), {}};
    s.saveInput = {QStringLiteral("sSpeedButton14"), {}};
    s.menu = QStringLiteral("PopupMenu4");
    s.menuItems = QStringList{"N32", "N33", "N35", "N37", "N38", "N40"};
    // Two lists: the first is shown in sListBox2 and kept in ll.txt. The second has no list box
    // and is kept in llsource.txt.
    s.lists = {
        {QStringLiteral("sListBox2"), QStringLiteral("ll.txt"), {}, true, 1},
        {QString(), QStringLiteral("llsource.txt"), {}, false, 0, false},
    };
    return s;
}

} // namespace

LookupTabDescription reverseTab()
{
    // Built by position, so the members must follow PassBarDescription's order: start button,
    // label, timer and a number, then the step button, the title and the message shown when the
    // pass ends.
    const PassBarDescription pass{QStringLiteral("sSpeedButton4"),
                                  QStringLiteral("sLabel8"),
                                  QStringLiteral("Timer5"),
                                  100,
                                  QStringLiteral("sSpeedButton15"),
                                  QStringLiteral("反经纬度查询"),
                                  QStringLiteral("您好，反经纬度已经查询完毕")};
    return {QStringLiteral("ReverseTab"), coordinateList(), Descriptions::reverseGrid(), pass, 360};
}

// Each entry is field, title and, optionally, width; the id column is given no width.
GridColumns reverse()
{
    return {
        {QStringLiteral("id"), QStringLiteral("序号")},
        {Col::Longitude, QStringLiteral("经度"), 150},
        {Col::Latitude, QStringLiteral("纬度"), 150},
        {Col::LngLat, QStringLiteral("经纬度"), 200},
        {Col::Address, QStringLiteral("地址"), 350},
        {Col::Business, QStringLiteral("周围商圈"), 100},
        {Col::District, QStringLiteral("区县"), 100},
        {Col::Province, QStringLiteral("省份"), 100},
        {Col::City, QStringLiteral("城市"), 100},
        {Col::Street, QStringLiteral("街道"), 100},
        {Col::StreetNumber, QStringLiteral("门牌号"), 100},
        {Col::CityCode, QStringLiteral("城市代码"), 100},
        {Col::Map, QStringLiteral("地图"), 300},
        {Col::Panorama, QStringLiteral("全景地图"), 300},
    };
}

GridDescription reverseGrid()
{
    GridDescription g;
    g.name = QStringLiteral("DBGridEh2");
    g.table = Col::Table;
    // The failure field and the only unsortable column are both the map column.
    g.failureField = Col::Map;
    g.columns = reverse();
    g.deleteButton = QStringLiteral("sSpeedButton20");
    g.clearButton = QStringLiteral("sSpeedButton37");
    g.mapPageButton = QStringLiteral("sSpeedButton56");
    g.busyLabel = QStringLiteral("sLabel10");
    g.busyText = QStringLiteral("正在生成地图，请稍后....");
    g.panel = QStringLiteral("sPanel12");
    g.cancelButton = QStringLiteral("sSpeedButton9");
    g.gauge = QStringLiteral("sGauge2");
    // The sort group is a number shared with the other grid descriptions; reverseGrid uses 2.
    g.sortGroup = 2;
    g.unsortable = {Col::Map};
    g.menu = QStringLiteral("PopupMenu3");
    g.layoutFile = QStringLiteral("setdbgrid2.ini");
    // One extra button, "地图设置", paired with menu item N28 and the same caption.
    g.buttons.append({QStringLiteral("sSpeedButton25"), QStringLiteral("地图设置"), QStringLiteral("N28"),
                      QStringLiteral("地图设置")});
    // The items follow the column order. Entries with an empty caption and no field sit between
    // groups, and the last item, "其他信息", has no field.
    g.columnItems = items({{"序号", QLatin1String("id")},
                           {"", {}},
                           {"经度", Col::Longitude},
                           {"纬度", Col::Latitude},
                           {"经纬度", Col::LngLat},
                           {"", {}},
                           {"地址", Col::Address},
                           {"周围商圈", Col::Business},
                           {"", {}},
                           {"区县", Col::District},
                           {"省份", Col::Province},
                           {"城市", Col::City},
                           {"街道", Col::Street},
                           {"", {}},
                           {"门牌号", Col::StreetNumber},
                           {"城市代码", Col::CityCode},
                           {"地图", Col::Map},
                           {"全景地图", Col::Panorama},
                           {"", {}},
                           {"其他信息", {}}});
    return g;
}

} // namespace Descriptions
