#include "ForwardRows.h"

#include "core/TextListModel.h"

namespace ForwardRows {

StoreRow of(const QString& line, const QString& elseInfo, const ForwardAnswer& answer, bool latFirst,
            const RowImages& images)
{
    StoreRow row{
        {QStringLiteral("baiduaddress"), line},
        {QStringLiteral("baiduelseinfo"), elseInfo},
    };
    if (!answer.found) {
        appendEmpty(row, {"baiduLongitude", "baiduLatitude", "baidulnglat", "baiduprecise", "baiduconfidence",
                          "baidulevel", "baiduaddressdetail", "baidumap"});
        return row;
    }
    const QString lnglat =
        latFirst ? answer.lat + QLatin1Char(',') + answer.lng : answer.lng + QLatin1Char(',') + answer.lat;
    row += {
        {QStringLiteral("baiduLongitude"), answer.lng},
        {QStringLiteral("baiduLatitude"), answer.lat},
        {QStringLiteral("baidulnglat"), lnglat},
        {QStringLiteral("baiduprecise"), ForwardLookup::precisionLabel(answer.confidence)},
        {QStringLiteral("baiduconfidence"), answer.confidence},
        {QStringLiteral("baidulevel"), answer.level},
        {QStringLiteral("baiduaddressdetail"), answer.formattedAddress},
        {QStringLiteral("baidumap"), images.staticMap(answer.lng, answer.lat)},
        {QStringLiteral("baidupanorama"), images.panorama(answer.lng, answer.lat)},
    };
    return row;
}

bool anyText(const TextListModel& otherInfo)
{
    for (int i = 0; i < otherInfo.count(); ++i)
        if (!otherInfo.at(i).trimmed().isEmpty())
            return true;
    return false;
}

QString elseInfoOf(const TextListModel& otherInfo, int row, bool anyText)
{
    return anyText && row < otherInfo.count() ? otherInfo.at(row) : QString();
}

QString elseInfoOf(const TextListModel& otherInfo, int row)
{
    return elseInfoOf(otherInfo, row, anyText(otherInfo));
}

} // namespace ForwardRows
