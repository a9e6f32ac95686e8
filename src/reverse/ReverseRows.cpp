#include "ReverseRows.h"

namespace ReverseRows {

StoreRow of(const CoordinateParts& point, const ReverseAnswer& answer, const RowImages& images)
{
    StoreRow row{
        {QStringLiteral("baiduLatitude"), point.lat},
        {QStringLiteral("baiduLongitude"), point.lng},
    };
    if (!answer.found) {
        appendEmpty(row, {"baidulnglat", "baiduaddress", "baidubusiness", "baiduprovince", "baiducity", "baidudistrict",
                          "baidustreet", "baidustreetnumber", "baiducitycode", "baidumap"});
        return row;
    }
    row += {
        {QStringLiteral("baidulnglat"), point.lng + QLatin1Char(',') + point.lat},
        {QStringLiteral("baiduaddress"), answer.formattedAddress},
        {QStringLiteral("baidubusiness"), answer.business},
        {QStringLiteral("baiduprovince"), answer.province},
        {QStringLiteral("baiducity"), answer.city},
        {QStringLiteral("baidudistrict"), answer.district},
        {QStringLiteral("baidustreet"), answer.street},
        {QStringLiteral("baidustreetnumber"), answer.streetNumber},
        {QStringLiteral("baiducitycode"), answer.cityCode},
        {QStringLiteral("baidumap"), images.staticMap(point.lng, point.lat)},
        {QStringLiteral("baidupanorama"), images.panorama(point.lng, point.lat)},
    };
    return row;
}

StoreRow unreadable(const QString& line)
{
    StoreRow row{{QStringLiteral("baidulnglat"), line}};
    appendEmpty(row, {"baiduLatitude", "baiduLongitude", "baiduaddress", "baidubusiness", "baiduprovince", "baiducity",
                      "baidudistrict", "baidustreet", "baidustreetnumber", "baiducitycode", "baidumap"});
    return row;
}

} // namespace ReverseRows
