/*
 * Builds the store row for one looked-up address and picks the other info that goes with it. of()
 * starts from the address and other info and either leaves eight result columns empty or fills
 * every result column from the answer; elseInfoOf pairs the two lists by row index.
 */
#include "ForwardRows.h"

#include "core/StoreColumns.h"
#include "core/TextListModel.h"

namespace Col = StoreColumns::Geocoding;

namespace ForwardRows {

StoreRow of(const QString& line, const QString& elseInfo, const ForwardAnswer& answer, bool latFirst,
            const RowImages& images)
{
    StoreRow row{
        {Col::Address, line},
        {Col::OtherInfo, elseInfo},
    };
    if (!answer.found) {
        appendEmpty(row, {Col::Longitude, Col::Latitude, Col::LngLat, Col::Precise, Col::Confidence, Col::Level,
                          Col::AddressDetail, Col::Map});
        return row;
    }
    // With lng "116.4" and lat "39.9", latFirst gives "39.9,116.4", else "116.4,39.9".
    const QString lnglat =
        latFirst ? answer.lat + QLatin1Char(',') + answer.lng : answer.lng + QLatin1Char(',') + answer.lat;
    row += {
        {Col::Longitude, answer.lng},
        {Col::Latitude, answer.lat},
        {Col::LngLat, lnglat},
        {Col::Precise, ForwardLookup::precisionLabel(answer.confidence)},
        {Col::Confidence, answer.confidence},
        {Col::Level, answer.level},
        {Col::AddressDetail, answer.formattedAddress},
        {Col::Map, images.staticMap(answer.lng, answer.lat)},
        {Col::Panorama, images.panorama(answer.lng, answer.lat)},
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
    // A row past the end of the other-info list gets empty text, as does every row while no line
    // has text.
    return anyText && row < otherInfo.count() ? otherInfo.at(row) : QString();
}

QString elseInfoOf(const TextListModel& otherInfo, int row)
{
    return elseInfoOf(otherInfo, row, anyText(otherInfo));
}

} // namespace ForwardRows
