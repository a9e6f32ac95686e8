/*
 * Answers map web-service requests by path, building deterministic JSON, image or HTML replies
 * from a read-only Catalogue and fixed tables. answer() trims trailing slashes and dispatches to
 * one handler per endpoint. Most handlers first require a non-blank "ak" parameter, then parse
 * their parameters through the text helpers and build the body with the chained json builder.
 * Place results, ids, phone numbers and ratings are derived from the keyword and the result index
 * rather than stored, so the same request always yields the same reply. Distances and route costs
 * all come from greatCircleMetres on a sphere of kEarthRadius.
 */
#include "Replies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

namespace mapsim {

using text::param;
using text::Params;
using json = text::json::Object;
namespace J = text::json;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sphere radius in metres used by greatCircleMetres; one degree of arc along a great circle is
// about 111319 m.
constexpr double kEarthRadius = 6378137.0;

// Only the body is set, so the status and content type keep whatever defaults Reply declares.
Reply jsonReply(std::string body)
{
    Reply r;
    r.body = std::move(body);
    return r;
}

// The status 101 reply that every key-checked endpoint returns when hasKey fails.
std::string noKey()
{
    return json().integer("status", 101).str("message", "AK参数不存在");
}

// A whitespace-only "ak" counts as missing, just like an absent one.
bool hasKey(const Params& params)
{
    const auto ak = param(params, "ak");
    return ak && !text::trim(*ak).empty();
}

// "a,b" -> two numbers, or nothing.
std::optional<std::pair<double, double>> numberPair(const std::string& s)
{
    // Exactly two comma-separated parts are required, so "1,2,3" and "1" both yield nothing. The
    // pair keeps input order, and each caller decides which half is latitude.
    const auto parts = text::split(s, ',');
    if (parts.size() != 2)
        return std::nullopt;
    const auto a = text::toNumber(parts[0]);
    const auto b = text::toNumber(parts[1]);
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

std::optional<double> numberParam(const Params& params, const char* name)
{
    const auto v = param(params, name);
    if (!v)
        return std::nullopt;
    return text::toNumber(*v);
}

// A value that parses as an integer but lies outside int yields nothing, so callers fall back to
// their default rather than clamping. For example, page_size=99999999999 becomes 10, not 20.
std::optional<int> intParam(const Params& params, const char* name)
{
    const auto v = param(params, name);
    if (!v)
        return std::nullopt;
    const auto n = text::toInteger(*v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

// Rounds to six decimal places, so 116.4040004 becomes 116.404.
double round6(double v)
{
    return std::round(v * 1e6) / 1e6;
}

// 64-bit FNV-1a. Passing h lets a second hash start from a different basis, which hexId uses to
// derive independent bits from the same seed.
std::uint64_t fnv1a(std::string_view s, std::uint64_t h = 1469598103934665603ULL)
{
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// 24 lower-case hex digits, like the service's ids.
std::string hexId(const std::string& seed)
{
    // 16 hex digits of the first hash plus the low 32 bits of a second hash make 24 characters,
    // which fit the 40-byte buffer. The same seed always gives the same id.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%08llx", static_cast<unsigned long long>(fnv1a(seed)),
                  static_cast<unsigned long long>(fnv1a(seed, fnv1a("mapsim")) & 0xffffffffULL));
    return buf;
}

// Formats with one decimal, so 3.7 becomes "3.7" and 4 becomes "4.0". This is used for the rating
// strings.
std::string oneDecimal(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// ---------------------------------------------------------------- geocoder

Reply forwardLookup(const std::string& rawAddress, const Catalogue& data)
{
    // The match is exact after conversion to UTF-8, with no trimming, so leading or trailing
    // spaces make the lookup fail. The first catalogue place whose address matches wins.
    const std::string address = text::toUtf8(rawAddress);
    for (const Place& p : data.places) {
        if (p.address != address)
            continue;
        const std::string location = json().num("lng", p.lng).num("lat", p.lat);
        return jsonReply(json()
                             .integer("status", 0)
                             .raw("result", json()
                                                .raw("location", location)
                                                .integer("precise", p.precise)
                                                .num("confidence", p.confidence)
                                                .integer("comprehension", 100)
                                                .str("level", p.level)));
    }
    // No match gives status 1 with an empty results array, a differently shaped body from the
    // success reply.
    return jsonReply(R"({"status":1,"msg":"Internal Service Error:无相关结果","results":[]})");
}

Reply reverseLookup(const std::string& location, const Catalogue& data)
{
    // The location is read as "lat,lng", latitude first. A latitude beyond ±90 or a longitude
    // beyond ±180 gives status 2.
    const auto latLng = numberPair(location);
    if (!latLng || std::fabs(latLng->first) > 90 || std::fabs(latLng->second) > 180)
        return jsonReply(json().integer("status", 2).str("msg", "Request Parameter Error:location invalid"));
    const double lat = latLng->first;
    const double lng = latLng->second;
    // An empty catalogue is answered as success with an empty result instead of an error, which
    // also keeps the dereference of nearest below valid.
    if (data.places.empty())
        return jsonReply(R"({"status":0,"result":[]})");

    const Place* nearest = nullptr;
    double best = 0;
    for (const Place& p : data.places) {
        const double d = greatCircleMetres(lng, lat, p.lng, p.lat);
        // Only a strictly smaller distance replaces the current best, so on a tie the earliest
        // catalogue place is kept.
        if (!nearest || d < best) {
            nearest = &p;
            best = d;
        }
    }
    const Place& p = *nearest;
    const std::string distance = std::to_string(static_cast<long long>(std::llround(best)));
    const std::string formatted = p.formattedAddress.empty() ? p.address : p.formattedAddress;
    // The street plus number is preferred, and the formatted address is used only when the place
    // has no street. For example, street "中山路", number "8" and 120 m give "中山路8附近120米".
    const std::string semantic = (p.street.empty() ? formatted : p.street + p.streetNumber) + "附近" + distance + "米";

    const std::string component = json()
                                      .str("country", "中国")
                                      .str("province", p.province)
                                      .str("city", p.city)
                                      .str("district", p.district)
                                      .str("town", "")
                                      .str("street", p.street)
                                      .str("street_number", p.streetNumber)
                                      .str("direction", "附近")
                                      .str("distance", distance)
                                      .str("adcode", p.adcode);
    // The echoed location is the requested point, not the matched place's coordinates.
    const std::string result = json()
                                   .raw("location", json().num("lng", lng).num("lat", lat))
                                   .str("formatted_address", formatted)
                                   .str("business", p.business)
                                   .raw("addressComponent", component)
                                   .raw("pois", "[]")
                                   .raw("roads", "[]")
                                   .raw("poiRegions", "[]")
                                   .str("sematic_description", semantic)
                                   .integer("cityCode", p.cityCode);
    return jsonReply(json().integer("status", 0).raw("result", result));
}

Reply geocoder(const Params& params, const Catalogue& data)
{
    if (!hasKey(params))
        return jsonReply(noKey());
    // A location parameter takes precedence over address even when both are present, and even an
    // empty location goes to reverseLookup, where it fails validation.
    if (const auto location = param(params, "location"))
        return reverseLookup(*location, data);
    const auto address = param(params, "address");
    if (!address || text::trim(*address).empty())
        return jsonReply(json().integer("status", 2).str("msg", "Request Parameter Error:address is empty"));
    return forwardLookup(*address, data);
}

// ---------------------------------------------------------------- place search

struct City
{
    // City names end in "市"; cityNamed strips that suffix before matching.
    const char* name;
    double lng, lat;
    // Used as the prefix in the parentheses of generated telephone numbers.
    const char* areaCode;
};

const City kCities[] = {
    {"北京市", 116.404, 39.915, "010"},    {"上海市", 121.4737, 31.2304, "021"},  {"广州市", 113.2644, 23.1291, "020"},
    {"深圳市", 114.0579, 22.5431, "0755"}, {"杭州市", 120.1551, 30.2741, "0571"}, {"南京市", 118.7969, 32.0603, "025"},
    {"成都市", 104.0665, 30.5723, "028"},  {"武汉市", 114.3054, 30.5931, "027"},
};

// Returns the table city nearest the point. Starting bestD at the maximum double guarantees the
// first city is taken, and later ties keep the earlier entry.
const City& cityNear(double lng, double lat)
{
    const City* best = &kCities[0];
    double bestD = std::numeric_limits<double>::max();
    for (const City& c : kCities) {
        const double d = greatCircleMetres(lng, lat, c.lng, c.lat);
        if (d < bestD) {
            bestD = d;
            best = &c;
        }
    }
    return *best;
}

const City& cityNamed(const std::string& region)
{
    for (const City& c : kCities) {
        // "北京" or "北京市" both name the city
        const std::string full = c.name;
        // Removes the byte length of the UTF-8 "市" from the end of the name.
        const std::string shortName = full.substr(0, full.size() - std::string("市").size());
        // Substring matching means a region such as "北京市海淀区" also matches. The first city in table
        // order wins, and when nothing matches the first table entry is returned.
        if (region.find(shortName) != std::string::npos)
            return c;
    }
    return kCities[0];
}

const char* const kStreets[] = {"人民路", "解放路", "中山路", "建设路", "和平路", "文化路", "新华路", "胜利路",
                                "长江路", "黄河路", "友谊路", "光明路", "幸福路", "青年路", "朝阳路"};
// The count is computed from the array, so adding streets changes the naming cycle in placeEntry
// automatically.
constexpr int kStreetCount = int(sizeof kStreets / sizeof kStreets[0]);

// The fractional part lies in [0, 1) even for negative input, for example fraction(-0.25) is 0.75.
double fraction(double v)
{
    return v - std::floor(v);
}

// Selects how placeEntry positions a result: Circle around the requested location, Bounds within a
// box, or Region around a named city's centre.
enum class Area { Circle, Bounds, Region };

// Synthesises result number i of total from the keyword and index alone, so paging returns
// consistent entries. bounds is read only in Bounds mode, and radius only in Circle mode.
std::string placeEntry(const std::string& keyword, int i, int total, Area area, double cLng, double cLat, double radius,
                       const double* bounds, const City& city)
{
    double lng = cLng, lat = cLat;
    long long distance = -1;
    if (area == Area::Circle) {
        // Distance grows evenly with the global index, not the index within the page. For radius
        // 1000 and total 400, i=0 sits about 2 m out and i=399 sits about 998 m out, so results
        // stay inside the radius.
        const double d = radius * (i + 1) / (total + 1);
        // Each result turns a further 137.5 degrees, so consecutive points spread around the
        // centre instead of lining up.
        const double bearing = i * 137.50776 * kPi / 180;
        // Dividing metres by 111320 converts them to degrees. Longitude is further divided by
        // cos(latitude) because its degrees shrink away from the equator.
        lat = cLat + d * std::cos(bearing) / 111320.0;
        lng = cLng + d * std::sin(bearing) / (111320.0 * std::cos(cLat * kPi / 180));
        distance = std::llround(d);
    } else if (area == Area::Bounds) {
        // The bounds are read as lat, lng, lat, lng. Stepping the fractions by these
        // irrational-looking amounts scatters successive results across the box without repeats.
        lat = bounds[0] + fraction(0.25 + i * 0.381966) * (bounds[2] - bounds[0]);
        lng = bounds[1] + fraction(0.5 + i * 0.618034) * (bounds[3] - bounds[1]);
    } else {
        // Region results fall within ±0.08 degrees of the city centre in each axis.
        lat = cLat + (fraction(0.25 + i * 0.381966) - 0.5) * 0.16;
        lng = cLng + (fraction(0.5 + i * 0.618034) - 0.5) * 0.16;
    }

    const std::string street = kStreets[i % kStreetCount];
    // After every kStreetCount results the street names repeat with a branch number. For example,
    // i=17 gives street index 2 and round 1, so the name is "keyword(中山路2店)" and the address is
    // "中山路30号", since 17*37 % 300 + 1 = 30.
    const int round = i / kStreetCount;
    const std::string name = keyword + "(" + street + (round ? std::to_string(round + 1) : std::string()) + "店)";
    const std::string address = street + std::to_string((i * 37) % 300 + 1) + "号";
    const std::string uid = hexId(keyword + "#" + std::to_string(i));

    json entry;
    entry.str("name", name)
        .raw("location", json().num("lat", round6(lat)).num("lng", round6(lng)))
        .str("address", address)
        .str("street_id", hexId(std::string("street:") + city.name + street));
    // One index in six (5, 11, 17, ...) gets no telephone. The eight digits always lie between
    // 62750000 and 62759998.
    if (i % 6 != 5) {
        char phone[40];
        std::snprintf(phone, sizeof phone, "(%s)%08d", city.areaCode, 62750000 + (i * 7919) % 9999);
        entry.str("telephone", phone);
    }
    if (i % 9 == 8) // like the service: some places have no details at all
        return entry.integer("detail", 0).str("uid", uid);
    // The early return above gives indexes 8, 17, 26, ... only a name, location, address, street
    // id and uid. Every other entry continues with detail_info.
    entry.integer("detail", 1).str("uid", uid);

    json info;
    // A distance is reported only in Circle mode, the only mode where placeEntry sets it to zero
    // or more.
    if (distance >= 0)
        info.integer("distance", distance);
    // The index cycles the category: food, hotel, life. The tag, type, price band, opening hours
    // and which ratings appear all follow it.
    const int kind = i % 3;
    static const char* const tags[] = {"美食;中餐厅", "酒店;快捷酒店", "休闲娱乐;电影院"};
    static const char* const types[] = {"cater", "hotel", "life"};
    info.str("tag", tags[kind]).str("type", types[kind]);
    info.str("detail_url", "http://api.map.baidu.com/place/detail?uid=" + uid + "&output=html&source=placeapi_v2");
    // Food prices run from 20 to 99, hotel prices from 150 to 549, and life places carry a price
    // from 30 to 89 only on even indexes.
    if (kind == 0)
        info.str("price", std::to_string(20 + (i * 13) % 80) + ".0");
    else if (kind == 1)
        info.str("price", std::to_string(150 + (i * 29) % 400) + ".0");
    else if (i % 2 == 0)
        info.str("price", std::to_string(30 + (i * 7) % 60) + ".0");
    if (kind == 0)
        info.str("shop_hours", "10:00-22:00");
    else if (kind == 2)
        info.str("shop_hours", "09:00-23:30");
    // The overall rating lies in 3.0 to 5.0, for example i=4 gives 28 % 21 = 7 and so 3.7.
    const double overall = 3.0 + ((i * 7) % 21) / 10.0;
    info.str("overall_rating", oneDecimal(overall));
    // Each sub-rating is the overall rating lowered by 0 to 0.3 depending on the salt, never below
    // 1.0.
    const auto rating = [&](int salt) { return oneDecimal(std::max(1.0, overall - ((i + salt) % 4) / 10.0)); };
    if (kind == 0)
        info.str("taste_rating", rating(1)).str("service_rating", rating(2)).str("environment_rating", rating(3));
    else if (kind == 1)
        info.str("service_rating", rating(2)).str("facility_rating", rating(4)).str("hygiene_rating", rating(5));
    else
        info.str("environment_rating", rating(3)).str("technology_rating", rating(6));
    info.str("image_num", std::to_string((i * 11) % 60));
    if (i % 5 == 0) // documented as a string; the service sends a number
        info.integer("groupon_num", 1 + i % 3);
    if (i % 6 == 0)
        info.str("discount_num", "1");
    info.str("comment_num", std::to_string((i * 53) % 900))
        .str("favorite_num", std::to_string((i * 17) % 300))
        .str("checkin_num", std::to_string((i * 97) % 2000));
    return entry.raw("detail_info", info);
}

Reply placeSearch(const Params& params, const Catalogue& data)
{
    // Every bad or missing search parameter gets the same status 2 reply.
    const auto invalid = [] { return jsonReply(json().integer("status", 2).str("message", "Parameter Invalid")); };
    if (!hasKey(params))
        return jsonReply(noKey());
    const auto query = param(params, "query");
    if (!query || text::trim(*query).empty())
        return invalid();
    // The keyword is trimmed before use, so it matches placeTotals keys and names results without
    // surrounding spaces.
    const std::string keyword = text::toUtf8(text::trim(*query));

    Area area;
    double cLng = 0, cLat = 0, radius = 1000;
    double bounds[4] = {0, 0, 0, 0};
    const City* city = &kCities[0];
    // Location wins over bounds, and bounds win over region. A request with none of the three is
    // rejected.
    if (const auto location = param(params, "location")) {
        const auto latLng = numberPair(*location);
        if (!latLng)
            return invalid();
        area = Area::Circle;
        // The location is "lat,lng", latitude first.
        cLat = latLng->first;
        cLng = latLng->second;
        if (const auto r = param(params, "radius")) {
            const auto v = text::toNumber(*r);
            // A radius that is zero, negative or not a number is rejected rather than defaulted.
            if (!v || *v <= 0)
                return invalid();
            radius = *v;
        }
        city = &cityNear(cLng, cLat);
    } else if (const auto box = param(params, "bounds")) {
        const auto parts = text::split(*box, ',');
        if (parts.size() != 4)
            return invalid();
        for (int k = 0; k < 4; ++k) {
            const auto v = text::toNumber(parts[k]);
            if (!v)
                return invalid();
            bounds[k] = *v;
        }
        area = Area::Bounds;
        // The box centre chooses the city whose area code appears in the phone numbers.
        city = &cityNear((bounds[1] + bounds[3]) / 2, (bounds[0] + bounds[2]) / 2);
    } else if (const auto region = param(params, "region"); region && !text::trim(*region).empty()) {
        area = Area::Region;
        city = &cityNamed(text::toUtf8(*region));
        cLng = city->lng;
        cLat = city->lat;
    } else {
        return invalid();
    }

    // Page size is clamped to 1..20 after a missing or out-of-range value defaults to 10. The page
    // number is zero-based, and a negative one becomes 0.
    int pageSize = intParam(params, "page_size").value_or(10);
    pageSize = std::clamp(pageSize, 1, 20);
    const int pageNum = std::max(0, intParam(params, "page_num").value_or(0));
    const auto found = data.placeTotals.find(keyword);
    // Like the service, at most 400 results can be paged through, and total says so.
    const int total =
        std::min(kMaxPlaceTotal, found == data.placeTotals.end() ? kDefaultPlaceTotal : std::max(0, found->second));

    std::vector<std::string> results;
    // The first index is computed in 64 bits so that a large page_num times page_size cannot
    // overflow int. For example, page 2 of size 10 yields indexes 20..29, and a page wholly past
    // total yields an empty results array.
    const long long first = static_cast<long long>(pageNum) * pageSize;
    for (long long i = first; i < total && i < first + pageSize; ++i)
        results.push_back(placeEntry(keyword, int(i), total, area, cLng, cLat, radius, bounds, *city));
    return jsonReply(
        json().integer("status", 0).str("message", "ok").integer("total", total).raw("results", J::array(results)));
}

// ---------------------------------------------------------------- distance, conversion

Reply distance(const Params& params)
{
    // The key is checked before the service, as for every other endpoint.
    if (!hasKey(params))
        return jsonReply(noKey());
    // Waypoints are "lng,lat;lng,lat", passed to greatCircleMetres with longitude first.
    const auto waypoints = param(params, "waypoints");
    std::vector<std::pair<double, double>> points;
    if (waypoints) {
        for (const std::string& part : text::split(*waypoints, ';')) {
            const auto p = numberPair(part);
            if (!p) {
                // A single malformed waypoint discards all of them, so the request fails the
                // two-point check rather than skipping that part.
                points.clear();
                break;
            }
            points.push_back(*p);
        }
    }
    if (points.size() < 2)
        return jsonReply(json().integer("error", -2).str("status", "Failure").str("message", "waypoints参数错误"));
    // One distance in metres (a number, two decimals) per leg.
    std::vector<std::string> results;
    // Each leg is measured between consecutive points, so n waypoints give n-1 results.
    for (size_t k = 1; k < points.size(); ++k) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.2f",
                      greatCircleMetres(points[k - 1].first, points[k - 1].second, points[k].first, points[k].second));
        results.push_back(buf);
    }
    return jsonReply(json().integer("error", 0).str("status", "Success").raw("results", J::array(results)));
}

// "lat,lng|lat,lng|..." -> points as (lng, lat), or nothing when a part is not a pair.
std::optional<std::vector<std::pair<double, double>>> routeEnds(const std::optional<std::string>& value)
{
    // An absent or empty value, or any part that is not a valid in-range pair, rejects the whole
    // list.
    if (!value || value->empty())
        return std::nullopt;
    std::vector<std::pair<double, double>> ends;
    for (const std::string& part : text::split(*value, '|')) {
        const auto p = numberPair(part);
        if (!p || std::fabs(p->first) > 90 || std::fabs(p->second) > 180)
            return std::nullopt;
        // Swaps the input "lat,lng" into (lng, lat) order for routeCost.
        ends.emplace_back(p->second, p->first);
    }
    return ends;
}

// Below 1000 the text is whole metres; from 1000 up it is kilometres to one decimal. For example,
// 999 gives "999米" and 1234 gives "1.2公里".
std::string metresText(long long metres)
{
    if (metres < 1000)
        return std::to_string(metres) + "米";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f公里", double(metres) / 1000.0);
    return buf;
}

std::string secondsText(long long seconds)
{
    // Rounds to the nearest minute with at least 1. For example, 29 s gives 1 minute, 3600 s gives
    // "1小时", and 3700 s gives 62 minutes, that is "1小时2分钟".
    const long long minutes = std::max(1LL, (seconds + 30) / 60);
    if (minutes < 60)
        return std::to_string(minutes) + "分钟";
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    return std::to_string(hours) + "小时" + (rest ? std::to_string(rest) + "分钟" : std::string());
}

} // namespace

// Mode is checked first, so riding and walking ignore tactic. For other modes, tactics 11 and 13
// keep the defaults. For example, a 10 km straight line by default gives 13000 m and 1182 s.
RouteCost routeCost(const std::string& mode, int tactic, double lng1, double lat1, double lng2, double lat2)
{
    // Roads wind: the route is longer than the straight line, and each way of
    // travel has its own pace (metres per second).
    double detour = 1.3;
    double pace = 11.0;
    if (mode == "riding") {
        detour = 1.2;
        pace = 4.0;
    } else if (mode == "walking") {
        detour = 1.15;
        pace = 1.3;
    } else if (tactic == 10) {
        detour = 1.4; // no motorways: longer and slower
        pace = 8.0;
    } else if (tactic == 12) {
        detour = 1.25;
        pace = 9.5;
    }
    RouteCost cost;
    cost.metres = std::llround(greatCircleMetres(lng1, lat1, lng2, lat2) * detour);
    // Seconds are derived from the rounded metres. Walking 1000 m in a straight line gives 1150 m
    // and 1150 / 1.3, which rounds to 885 s.
    cost.seconds = std::llround(double(cost.metres) / pace);
    return cost;
}

namespace {

Reply routeMatrix(const std::string& mode, const Params& params)
{
    if (!hasKey(params))
        return jsonReply(noKey());
    const auto origins = routeEnds(param(params, "origins"));
    const auto destinations = routeEnds(param(params, "destinations"));
    if (!origins || !destinations)
        return jsonReply(json().integer("status", 2).str("message", "参数错误"));
    // The origin and destination counts are multiplied in size_t, so the element limit applies to
    // the product.
    if (origins->size() * destinations->size() > size_t(kRouteMatrixMaxElements))
        return jsonReply(json().integer("status", 2).str("message", "起终点乘积不能超过50"));
    // The tactics parameter is read only for driving. Other modes keep 13, which routeCost ignores
    // for riding and walking anyway.
    int tactic = 13;
    if (mode == "driving") {
        if (const auto t = param(params, "tactics")) {
            const auto n = text::toInteger(*t);
            if (!n || *n < 10 || *n > 13)
                return jsonReply(json().integer("status", 2).str("message", "tactics参数错误"));
            tactic = int(*n);
        }
    }
    // Origin-major: origin 1 to every destination, then origin 2, ...
    std::vector<std::string> elements;
    // The element for origin o and destination d sits at index o * destinations->size() + d.
    for (const auto& [oLng, oLat] : *origins) {
        for (const auto& [dLng, dLat] : *destinations) {
            const RouteCost cost = routeCost(mode, tactic, oLng, oLat, dLng, dLat);
            elements.push_back(
                json()
                    .raw("distance", json().str("text", metresText(cost.metres)).integer("value", cost.metres))
                    .raw("duration", json().str("text", secondsText(cost.seconds)).integer("value", cost.seconds)));
        }
    }
    return jsonReply(json().integer("status", 0).str("message", "成功").raw("result", J::array(elements)));
}

// The published approximations between WGS84, GCJ-02 and the service's BD-09.
double gcjOffsetLat(double x, double y)
{
    // Takes the offsets of longitude (x) and latitude (y) from 105 and 35 degrees and returns a
    // latitude shift in metres, which wgsToGcj scales to degrees.
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
    r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return r;
}

double gcjOffsetLng(double x, double y)
{
    // Same inputs as gcjOffsetLat, returning the longitude shift in metres.
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
    r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
    return r;
}

void wgsToGcj(double& lng, double& lat)
{
    // The national offset applies only inside the box that covers China.
    if (lng < 73.66 || lng > 135.05 || lat < 3.86 || lat > 53.55)
        return;
    const double a = 6378245.0;
    const double ee = 0.00669342162296594323;
    double dLat = gcjOffsetLat(lng - 105.0, lat - 35.0);
    double dLng = gcjOffsetLng(lng - 105.0, lat - 35.0);
    const double radLat = lat / 180.0 * kPi;
    double magic = std::sin(radLat);
    magic = 1 - ee * magic * magic;
    const double sqrtMagic = std::sqrt(magic);
    // Converts the metre shifts into degrees using the local meridian and parallel radii of
    // curvature at this latitude.
    dLat = (dLat * 180.0) / ((a * (1 - ee)) / (magic * sqrtMagic) * kPi);
    dLng = (dLng * 180.0) / (a / sqrtMagic * std::cos(radLat) * kPi);
    lat += dLat;
    lng += dLng;
}

void gcjToBd(double& lng, double& lat)
{
    // The small sine and cosine terms in this scaled angle perturb the radius and angle before the
    // fixed shift is added.
    const double xPi = kPi * 3000.0 / 180.0;
    const double z = std::sqrt(lng * lng + lat * lat) + 0.00002 * std::sin(lat * xPi);
    const double theta = std::atan2(lat, lng) + 0.000003 * std::cos(lng * xPi);
    lng = z * std::cos(theta) + 0.0065;
    lat = z * std::sin(theta) + 0.006;
}

Reply convert(const Params& params)
{
    // Supported pairs are from 0, 2 or 4 with to 4. From 0 runs both conversion steps, from 2 only
    // the second, and from 4 passes the point unchanged.
    const int from = intParam(params, "from").value_or(0);
    const int to = intParam(params, "to").value_or(4);
    const std::optional<double> x = numberParam(params, "x");
    const std::optional<double> y = numberParam(params, "y");
    if (!x || !y)
        return jsonReply(json().integer("error", 1).str("msg", "invalid x or y"));
    if (to != 4 || (from != 0 && from != 2 && from != 4))
        return jsonReply(json().integer("error", 2).str("msg", "unsupported coordinate type"));
    double lng = *x;
    double lat = *y;
    if (from == 0)
        wgsToGcj(lng, lat);
    if (from != 4)
        gcjToBd(lng, lat);
    char bx[48], by[48];
    // Each coordinate is printed with 14 significant digits and then base64-encoded as text, so
    // the reply carries encoded strings, not numbers.
    std::snprintf(bx, sizeof bx, "%.14g", lng);
    std::snprintf(by, sizeof by, "%.14g", lat);
    return jsonReply(json().integer("error", 0).str("x", text::base64(bx)).str("y", text::base64(by)));
}

// The current conversion: up to 100 points "lng,lat;lng,lat" from 1 (WGS-84)
// or 3 (GCJ-02) to 5 (BD-09) or 3, each answered as numbers.
Reply geoconv(const Params& params)
{
    if (!hasKey(params))
        return jsonReply(noKey());
    // From 1 applies the first conversion step. The second step runs only for to 5 when from is
    // not already 5, so other combinations pass points through unchanged.
    const int from = intParam(params, "from").value_or(1);
    const int to = intParam(params, "to").value_or(5);
    if ((from != 1 && from != 3 && from != 5) || (to != 3 && to != 5))
        return jsonReply(json().integer("status", 21).str("message", "from or to is illegal"));
    const auto coords = param(params, "coords");
    const auto points = text::split(coords.value_or(""), ';');
    // A missing coords parameter is rejected before the point count is checked, which must be
    // between 1 and 100.
    if (!coords || points.empty() || points.size() > 100)
        return jsonReply(json().integer("status", 25).str("message", "the number of coords is illegal"));
    std::vector<std::string> converted;
    for (const std::string& point : points) {
        const auto pair = numberPair(point);
        // A single malformed point fails the whole request with status 24, and no partial results
        // are returned.
        if (!pair)
            return jsonReply(json().integer("status", 24).str("message", "coords format error"));
        double lng = pair->first;
        double lat = pair->second;
        if (from == 1)
            wgsToGcj(lng, lat);
        if (to == 5 && from != 5)
            gcjToBd(lng, lat);
        converted.push_back(json().num("x", lng).num("y", lat));
    }
    return jsonReply(json().integer("status", 0).raw("result", text::json::array(converted)));
}

// ---------------------------------------------------------------- pictures, IP page

int sizeParam(const Params& params, const char* name, int fallback, int lowest, int highest)
{
    // Out-of-range and non-integer values fall back to the default before clamping. For example,
    // width=5000 becomes 1024 and width=abc becomes 400.
    return std::clamp(intParam(params, name).value_or(fallback), lowest, highest);
}

std::optional<MapPoint> lngLat(const std::string& s)
{
    const auto p = numberPair(s);
    if (!p)
        return std::nullopt;
    // The pair is taken in "lng,lat" order.
    return MapPoint{p->first, p->second};
}

// This endpoint requires no key.
Reply staticImage(const Params& params)
{
    const int width = sizeParam(params, "width", 400, 1, 1024);
    const int height = sizeParam(params, "height", 300, 1, 1024);
    const int zoom = sizeParam(params, "zoom", 11, 3, 19);
    std::optional<MapPoint> centre;
    // An unparseable center becomes no centre at all, and staticMapPng then receives a null
    // pointer.
    if (const auto c = param(params, "center"))
        centre = lngLat(*c);
    std::vector<MapPoint> markers;
    if (const auto m = param(params, "markers")) {
        // Malformed markers are skipped one by one instead of failing the request.
        for (const std::string& part : text::split(*m, '|'))
            if (const auto p = lngLat(part))
                markers.push_back(*p);
    }
    Reply r;
    r.contentType = "image/png";
    r.body = staticMapPng(width, height, zoom, centre ? &*centre : nullptr, markers);
    return r;
}

Reply panorama(const Params& params)
{
    if (!hasKey(params))
        return jsonReply(noKey());
    const auto location = param(params, "location");
    const auto at = location ? lngLat(*location) : std::nullopt;
    // A panoid or poiid counts only when it is non-empty, and either one alone is enough without a
    // location.
    const bool byId = !param(params, "panoid").value_or("").empty() || !param(params, "poiid").value_or("").empty();
    if (!at && !byId)
        return jsonReply(json().integer("status", 402).str("message", "该位置无全景"));
    const int width = sizeParam(params, "width", 512, 10, 1024);
    const int height = sizeParam(params, "height", 256, 10, 512);
    Reply r;
    r.contentType = "image/jpeg";
    // The image seed is the low 32 bits of a hash of the raw location text, so the same location
    // gives the same picture. Requests made only by id all hash the same text and get the same
    // image.
    r.body = panoramaJpeg(width, height, unsigned(fnv1a(location.value_or("")) & 0xffffffffu));
    return r;
}

Reply ipLocation(const Catalogue& data)
{
    Reply r;
    r.contentType = "text/html; charset=gb2312";
    // The body is converted to GBK to agree with the declared gb2312 charset.
    r.body = text::utf8ToGbk(data.ipLocationBody);
    return r;
}

} // namespace

double greatCircleMetres(double lng1, double lat1, double lng2, double lat2)
{
    const double rad = kPi / 180;
    const double dLat = (lat2 - lat1) * rad;
    const double dLng = (lng2 - lng1) * rad;
    // This is the haversine term. For one degree of longitude on the equator the result is about
    // 111319 m.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Clamping the square root to 1 keeps asin within its domain when rounding pushes h slightly
    // above 1 for near-antipodal points.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

Reply answer(const std::string& path, const Params& params, const Catalogue& data)
{
    std::string p = path;
    // Trailing slashes are removed but a lone "/" is kept, so "/geocoder/v2/" routes like
    // "/geocoder/v2".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p == "/geocoder/v2" || p == "/geocoder")
        return geocoder(params, data);
    // The current generation: one path each way, the same reply fields.
    if (p == "/geocoding/v3") {
        if (!hasKey(params))
            return jsonReply(noKey());
        const auto address = param(params, "address");
        if (!address || text::trim(*address).empty())
            return jsonReply(json().integer("status", 2).str("msg", "Request Parameter Error:address is empty"));
        return forwardLookup(*address, data);
    }
    if (p == "/reverse_geocoding/v3") {
        if (!hasKey(params))
            return jsonReply(noKey());
        const auto location = param(params, "location");
        // A missing location gives "location is empty" here. A present but malformed one is
        // rejected inside reverseLookup.
        if (!location)
            return jsonReply(json().integer("status", 2).str("msg", "Request Parameter Error:location is empty"));
        return reverseLookup(*location, data);
    }
    if (p == "/geoconv/v1")
        return geoconv(params);
    if (p == "/place/v2/search")
        return placeSearch(params, data);
    if (p == "/telematics/v3/distance")
        return distance(params);
    // Each mode name is matched exactly and passed on, so routeCost sees "driving", "riding" or
    // "walking".
    for (const char* mode : {"driving", "riding", "walking"}) {
        if (p == std::string("/routematrix/v2/") + mode)
            return routeMatrix(mode, params);
    }
    if (p == "/ag/coord/convert")
        return convert(params);
    if (p == "/staticimage" || p == "/staticimage/v2")
        return staticImage(params);
    if (p == "/panorama" || p == "/panorama/v2")
        return panorama(params);
    if (p == "/iplocation")
        return ipLocation(data);
    // Like the static image, the script and icon paths require no key.
    if (p == "/api") {
        // The map script of the interactive map pages, whatever version they ask for.
        Reply r;
        r.contentType = "application/javascript; charset=utf-8";
        r.body = mapScriptStandIn();
        return r;
    }
    if (p == "/lbsapi/createmap/images/us_mk_icon.png") {
        Reply r;
        r.contentType = "image/png";
        // The icon reuses the map renderer at a fixed 69×25 pixels, zoom 12, with no centre and no
        // markers.
        r.body = staticMapPng(69, 25, 12, nullptr, {});
        return r;
    }
    // Any other path, after slash trimming, gets a plain-text 404.
    Reply r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "Not Found";
    return r;
}

} // namespace mapsim
