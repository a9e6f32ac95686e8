#pragma once

// The result tables and their columns by name, one constant each, so that code
// names a column the one way the store spells it (a misspelt constant does not
// build; a misspelt string would read an empty cell). Columns several tables
// share keep one spelling in each table's namespace.

#include <QLatin1String>

namespace StoreColumns {

// The forward lookups: an address and the point it resolved to.
namespace Geocoding {
constexpr QLatin1String Table("t_geocoding");
constexpr QLatin1String Id("id");
constexpr QLatin1String Address("baiduaddress");
constexpr QLatin1String OtherInfo("baiduelseinfo");
constexpr QLatin1String AddressDetail("baiduaddressdetail");
constexpr QLatin1String Longitude("baiduLongitude");
constexpr QLatin1String Latitude("baiduLatitude");
constexpr QLatin1String LngLat("baidulnglat");
constexpr QLatin1String Precise("baiduprecise");
constexpr QLatin1String Confidence("baiduconfidence");
constexpr QLatin1String Level("baidulevel");
constexpr QLatin1String Map("baidumap"); // the static map address; empty on a failure row
constexpr QLatin1String Panorama("baidupanorama");
// The kept sheet row the line came from (t_source_row id; empty without one)
// and what the lookup came to: "已找到", "未找到" or "失败：" and the reason.
constexpr QLatin1String Source("source_id");
constexpr QLatin1String Status("baidustatus");
} // namespace Geocoding

// The reverse lookups: a point and the address found for it.
namespace ReverseGeocoding {
constexpr QLatin1String Table("t_ingeocoding");
constexpr QLatin1String Id("id");
constexpr QLatin1String Latitude("baiduLatitude");
constexpr QLatin1String Longitude("baiduLongitude");
constexpr QLatin1String Address("baiduaddress");
constexpr QLatin1String Business("baidubusiness");
constexpr QLatin1String District("baidudistrict");
constexpr QLatin1String Province("baiduprovince");
constexpr QLatin1String City("baiducity");
constexpr QLatin1String Street("baidustreet");
constexpr QLatin1String StreetNumber("baidustreetnumber");
constexpr QLatin1String CityCode("baiducitycode");
constexpr QLatin1String Map("baidumap"); // the static map address; empty on a failure row
constexpr QLatin1String LngLat("baidulnglat");
constexpr QLatin1String Panorama("baidupanorama");
// The kept sheet row the line came from (t_source_row id; empty without one)
// and what the lookup came to: "已找到", "未找到" or "失败：" and the reason.
constexpr QLatin1String Source("source_id");
constexpr QLatin1String Status("baidustatus");
} // namespace ReverseGeocoding

// The place search results.
namespace Place {
constexpr QLatin1String Table("t_place");
constexpr QLatin1String Id("id");
constexpr QLatin1String SearchType("search_type");
constexpr QLatin1String SearchLngLat("search_longitude_latitude");
constexpr QLatin1String SearchBounds("search_bounds_longitude_latitude");
constexpr QLatin1String SearchRadius("search_radus");
constexpr QLatin1String SearchCity("search_city");
constexpr QLatin1String SearchKey("search_key");
constexpr QLatin1String Name("place_name");
constexpr QLatin1String LngLat("place_longitude_latitude");
constexpr QLatin1String Address("place_address");
constexpr QLatin1String Telephone("place_telephone");
constexpr QLatin1String Uid("place_uid");
constexpr QLatin1String Distance("place_distance");
constexpr QLatin1String Type("place_type");
constexpr QLatin1String Tag("place_tag");
constexpr QLatin1String DetailUrl("place_detail_url");
constexpr QLatin1String Price("place_price");
constexpr QLatin1String ShopHours("place_shop_hours");
constexpr QLatin1String OverallRating("place_overall_rating");
constexpr QLatin1String TasteRating("place_taste_rating");
constexpr QLatin1String ServiceRating("place_service_rating");
constexpr QLatin1String EnvironmentRating("place_environment_rating");
constexpr QLatin1String FacilityRating("place_facility_rating");
constexpr QLatin1String HygieneRating("place_hygiene_rating");
constexpr QLatin1String TechnologyRating("place_technology_rating");
constexpr QLatin1String ImageNum("place_image_num");
constexpr QLatin1String GrouponNum("place_groupon_num");
constexpr QLatin1String DiscountNum("place_discount_num");
constexpr QLatin1String CommentNum("place_comment_num");
constexpr QLatin1String FavoriteNum("place_favorite_num");
constexpr QLatin1String CheckinNum("place_checkin_num");
constexpr QLatin1String Map("place_map");
constexpr QLatin1String Panorama("place_panorama");
} // namespace Place

// Straight-line distances between two points.
namespace Distance {
constexpr QLatin1String Table("t_distance");
constexpr QLatin1String Id("id");
constexpr QLatin1String Address("baiduaddress");
constexpr QLatin1String Longitude("baiduLongitude");
constexpr QLatin1String Latitude("baiduLatitude");
constexpr QLatin1String LngLat("baidulnglat");
constexpr QLatin1String Map("baidumap");
constexpr QLatin1String OtherInfo("baiduelseinfo");
constexpr QLatin1String Panorama("baidupanorama");
constexpr QLatin1String SecondAddress("s_baiduaddress");
constexpr QLatin1String SecondLongitude("s_baiduLongitude");
constexpr QLatin1String SecondLatitude("s_baiduLatitude");
constexpr QLatin1String SecondLngLat("s_baidulnglat");
constexpr QLatin1String SecondMap("s_baidumap");
constexpr QLatin1String SecondOtherInfo("s_baiduelseinfo");
constexpr QLatin1String SecondPanorama("s_baidupanorama");
constexpr QLatin1String Metres("baidudistance");
} // namespace Distance

// Driving distances and durations between two points.
namespace Route {
constexpr QLatin1String Table("t_rm");
constexpr QLatin1String Id("id");
constexpr QLatin1String Address("baiduaddress");
constexpr QLatin1String SecondAddress("s_baiduaddress");
constexpr QLatin1String DistanceText("baidudistance_text");
constexpr QLatin1String DistanceValue("baidudistance_value");
constexpr QLatin1String DurationText("baiduduration_text");
constexpr QLatin1String DurationValue("baiduduration_value");
constexpr QLatin1String Longitude("baiduLongitude");
constexpr QLatin1String Latitude("baiduLatitude");
constexpr QLatin1String LngLat("baidulnglat");
constexpr QLatin1String SecondLongitude("s_baiduLongitude");
constexpr QLatin1String SecondLatitude("s_baiduLatitude");
constexpr QLatin1String SecondLngLat("s_baidulnglat");
// How the pair was measured: "驾车", "骑行" or "步行", and the driving route preference.
constexpr QLatin1String TravelMode("baidumode");
constexpr QLatin1String RoutePreference("baidutactics");
} // namespace Route

} // namespace StoreColumns
