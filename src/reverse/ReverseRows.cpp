/*
 * Builds the StoreRow that the reverse pass stores for one line. `of` takes a parsed point and its
 * answer. It gives a full row when the answer was found, else the two parts with the other columns
 * as empty text. `unreadable` serves lines that parseLine rejected, keeping the whole line in the
 * combined column.
 */
#include "ReverseRows.h"

#include "core/StoreColumns.h"

namespace Col = StoreColumns::ReverseGeocoding;

namespace ReverseRows {

StoreRow of(const CoordinateParts& point, const ReverseAnswer& answer, const RowImages& images)
{
    // Latitude and longitude keep the line's text, blanks included.
    StoreRow row{
        {Col::Latitude, point.lat},
        {Col::Longitude, point.lng},
    };
    if (!answer.found) {
        // Panorama is not in this list, so a not-found row has no panorama column.
        appendEmpty(row, {Col::LngLat, Col::Address, Col::Business, Col::Province, Col::City, Col::District,
                          Col::Street, Col::StreetNumber, Col::CityCode, Col::Map});
        return row;
    }
    row += {
        {Col::LngLat, point.lng + QLatin1Char(',') + point.lat},
        {Col::Address, answer.formattedAddress},
        {Col::Business, answer.business},
        {Col::Province, answer.province},
        {Col::City, answer.city},
        {Col::District, answer.district},
        {Col::Street, answer.street},
        {Col::StreetNumber, answer.streetNumber},
        {Col::CityCode, answer.cityCode},
        {Col::Map, images.staticMap(point.lng, point.lat)},
        {Col::Panorama, images.panorama(point.lng, point.lat)},
    };
    return row;
}

StoreRow unreadable(const QString& line)
{
    // The whole line goes into the combined column even though latitude and longitude stay empty.
    StoreRow row{{Col::LngLat, line}};
    appendEmpty(row, {Col::Latitude, Col::Longitude, Col::Address, Col::Business, Col::Province, Col::City,
                      Col::District, Col::Street, Col::StreetNumber, Col::CityCode, Col::Map});
    return row;
}

} // namespace ReverseRows
