#include "GridTables.h"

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

} // namespace GridTables
