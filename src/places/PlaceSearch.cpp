/*
 * Builds the place-search request addresses and turns the service's JSON replies into counts and
 * store rows. head starts every address with the key, the output and the keyword; countUrl and
 * pageUrl add the paging keys, addArea then adds the area keys and the sort rule, and the builder
 * signs the result with the endpoint's security key. readCount and readPage first classify the
 * reply with LookupReply::fromText and read further only an answer whose status is "0"; a missing
 * total or results array turns that answer into a transport failure. count and page send these
 * addresses through the session and pass the parsed result to the caller's callback.
 */
#include "PlaceSearch.h"

#include "service/MapServiceClient.h"
#include "service/RequestBuilder.h"
#include "service/ServiceSession.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace PlaceSearch {

using MapServiceClient::memberText;
using MapServiceClient::parse;

int pageSize(PlaceArea area)
{
    // A rectangle page holds 10 entries, circle and city pages 20; pageUrl and lastPage both use
    // this, so the pages requested and the last page computed agree.
    return area == PlaceArea::Rectangle ? 10 : 20;
}

QString areaCaption(PlaceArea area)
{
    // City leaves the switch and gets the caption below.
    switch (area) {
    case PlaceArea::Circle:
        return QStringLiteral("圆形区域");
    case PlaceArea::Rectangle:
        return QStringLiteral("矩形区域");
    case PlaceArea::City:
        break;
    }
    return QStringLiteral("城市区域");
}

QString regionFor(const QString& cityText, const QStringList& cityItems)
{
    const QString text = cityText.trimmed();
    // A text with a dash is taken as a list item: "hzs-杭州市" gives "杭州市", and "a-b-c" gives "b". No
    // list lookup is done.
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        return text.mid(dash + 1).section(QLatin1Char('-'), 0, 0).trimmed();
    QString byAbbreviation;
    int abbreviations = 0;
    // An exact name match returns at once, even after abbreviation matches. An abbreviation
    // matches case-insensitively, and a match whose name equals the name last counted is not
    // counted again. With "hzs-杭州市" and "hzs-湖州市" in the list, the text "HZS" counts 2 and is sent
    // as typed.
    for (const QString& item : cityItems) {
        const QString abbreviation = item.section(QLatin1Char('-'), 0, 0).trimmed();
        const QString name = item.section(QLatin1Char('-'), 1, 1).trimmed();
        if (name == text)
            return name;
        if (abbreviation.compare(text, Qt::CaseInsensitive) == 0 && name != byAbbreviation) {
            byAbbreviation = name;
            ++abbreviations;
        }
    }
    // An abbreviation several cities share names none of them.
    return abbreviations == 1 ? byAbbreviation : text;
}

QString cappedText()
{
    // The number in the text is MaxResults, so the message follows that constant.
    return QStringLiteral("地图服务对一次查询最多给出 %1 条结果，这次查询已到上限，可能还有地点没有列出。"
                          "请缩小查询范围（更小的半径、更小的矩形或更小的城市区域）再查询。")
        .arg(MaxResults);
}

QString typeText(const QString& type)
{
    if (type == QLatin1String("hotel"))
        return QStringLiteral("宾馆");
    if (type == QLatin1String("cater"))
        return QStringLiteral("餐饮");
    if (type == QLatin1String("life"))
        return QStringLiteral("生活娱乐");
    return type;
}

namespace {

// The area keys, then the sort rule (none on a rectangle's pages).
void addArea(RequestBuilder& request, const PlaceQuery& q, bool countRequest)
{
    // Every area kind sends scope "2".
    const QString scope = QStringLiteral("scope");
    const QString two = QStringLiteral("2");
    bool sorted = true;
    switch (q.area) {
    case PlaceArea::Circle:
        request.raw(scope, two)
            .encodedList(QStringLiteral("location"), {q.lat, q.lng}, QStringLiteral(","))
            .encoded(QStringLiteral("radius"), q.radius);
        break;
    case PlaceArea::Rectangle:
        request.raw(scope, two)
            .encodedList(QStringLiteral("bounds"), {q.lat1, q.lng1, q.lat2, q.lng2}, QStringLiteral(","));
        // A rectangle sends sort_rule only on the count request; its page requests carry none.
        sorted = countRequest;
        break;
    case PlaceArea::City:
        request.raw(scope, two).encoded(QStringLiteral("region"), q.region);
        break;
    }
    if (sorted)
        request.encoded(QStringLiteral("sort_rule"), q.sortValue);
}

// The key, the output and the keyword; the paging keys and the area follow.
RequestBuilder head(const ServiceEndpoint& service, const PlaceQuery& q)
{
    RequestBuilder request(service.baseUrl, QStringLiteral("/place/v2/search"));
    request.raw(QStringLiteral("ak"), q.key)
        .raw(QStringLiteral("output"), QStringLiteral("json"))
        .encoded(QStringLiteral("query"), q.keyword);
    return request;
}

// A member's text, empty when it is missing or unreadable.
QString textOf(const std::optional<QJsonObject>& object, const char* name)
{
    // A missing or unreadable member becomes an empty string, so a row column is empty rather than
    // absent.
    return memberText(object, QLatin1String(name)).value_or(QString());
}

// A nested member: its parent's text read again; nothing when it is not an object.
std::optional<QJsonObject> objectOf(const std::optional<QJsonObject>& object, const char* name)
{
    const auto text = memberText(object, QLatin1String(name));
    return text ? parse(*text) : std::nullopt;
}

// The detail columns in the order of the row table, after place_type.
const char* const kDetailColumns[][2] = {
    {"place_tag", "tag"},
    {"place_detail_url", "detail_url"},
    {"place_price", "price"},
    {"place_shop_hours", "shop_hours"},
    {"place_overall_rating", "overall_rating"},
    {"place_taste_rating", "taste_rating"},
    {"place_service_rating", "service_rating"},
    {"place_environment_rating", "environment_rating"},
    {"place_facility_rating", "facility_rating"},
    {"place_hygiene_rating", "hygiene_rating"},
    {"place_technology_rating", "technology_rating"},
    {"place_image_num", "image_num"},
    {"place_groupon_num", "groupon_num"},
    {"place_discount_num", "discount_num"},
    {"place_comment_num", "comment_num"},
    {"place_favorite_num", "favorite_num"},
    {"place_checkin_num", "checkin_num"},
};

StoreRow rowOf(const QJsonObject& entryObject, const PlaceSearchColumns& search, bool keywordAsType,
               const RowImages& images)
{
    // The entry is wrapped in an optional so the same textOf and objectOf helpers serve the top
    // level and the nested objects.
    const std::optional<QJsonObject> entry = entryObject;
    const auto location = objectOf(entry, "location");
    const auto detail = objectOf(entry, "detail_info");
    const QString lng = textOf(location, "lng");
    const QString lat = textOf(location, "lat");
    // The place point is "lng,lat", while searchColumns keeps the centre as "lat,lng". A point
    // missing either half is left empty, and the map and panorama columns below depend on it.
    const bool hasPoint = !lng.isEmpty() && !lat.isEmpty();
    const QString point = hasPoint ? lng + QLatin1Char(',') + lat : QString();

    StoreRow row;
    // Columns are appended in call order, so the order of the put calls below is the column order
    // of the row.
    const auto put = [&row](const char* column, const QString& value) { row.append({QLatin1String(column), value}); };
    put("search_type", search.type);
    put("search_longitude_latitude", search.centre);
    put("search_bounds_longitude_latitude", search.bounds);
    put("search_radus", search.radius);
    put("search_city", search.city);
    put("search_key", search.keyword);
    put("place_name", textOf(entry, "name"));
    put("place_longitude_latitude", point);
    put("place_address", textOf(entry, "address"));
    put("place_telephone", textOf(entry, "telephone"));
    put("place_uid", textOf(entry, "uid"));
    put("place_distance", textOf(detail, "distance"));
    // With keywordAsType the search keyword replaces the entry's detail type. Both go through
    // typeText, so the keyword "hotel" is stored as "宾馆".
    put("place_type", typeText(keywordAsType ? search.keyword : textOf(detail, "type")));
    for (const auto& [column, key] : kDetailColumns)
        put(column, textOf(detail, key));
    // A place without a point has no map to show.
    put("place_map", hasPoint ? images.staticMap(lng, lat) : QString());
    put("place_panorama", hasPoint ? images.panorama(lng, lat) : QString());
    return row;
}

} // namespace

QString countUrl(const ServiceEndpoint& service, const PlaceQuery& query)
{
    RequestBuilder request = head(service, query);
    // The count asks for one result on page 0; only its total is read.
    request.raw(QStringLiteral("page_size"), QStringLiteral("1")).raw(QStringLiteral("page_num"), QStringLiteral("0"));
    addArea(request, query, true);
    return request.url(service.securityKey);
}

QString pageUrl(const ServiceEndpoint& service, const PlaceQuery& query, int page)
{
    RequestBuilder request = head(service, query);
    // Page numbers start at 0.
    request.raw(QStringLiteral("page_size"), QString::number(pageSize(query.area)))
        .raw(QStringLiteral("page_num"), QString::number(page));
    addArea(request, query, false);
    return request.url(service.securityKey);
}

int lastPage(qint64 total, PlaceArea area)
{
    if (total <= 0)
        return -1;
    const qint64 size = pageSize(area);
    // Ceiling division minus one. A circle with total 45 gives (45+19)/20-1 = 2, so pages 0..2. A
    // rectangle with total 45 gives (45+9)/10-1 = 4. A total of 0 returns -1 above, so no page is
    // requested.
    return int((total + size - 1) / size - 1);
}

PlaceSearchColumns searchColumns(const PlaceQuery& q)
{
    PlaceSearchColumns c;
    c.type = areaCaption(q.area);
    // Only the latitude is checked. A query with a latitude and an empty longitude still produces
    // "lat,".
    if (!q.lat.isEmpty())
        c.centre = q.lat + QLatin1Char(',') + q.lng;
    if (!q.lat1.isEmpty())
        c.bounds = q.lat1 + QLatin1Char(',') + q.lng1 + QLatin1Char(',') + q.lat2 + QLatin1Char(',') + q.lng2;
    c.radius = q.radius;
    c.city = q.region;
    c.keyword = q.keyword;
    return c;
}

bool isFailedStatus(const LookupReply& reply)
{
    // Only Answer and Refused replies are judged by status; any other kind is never a failed
    // status here. Surrounding spaces in the status are ignored.
    return (reply.kind == LookupReply::Answer || reply.kind == LookupReply::Refused)
           && reply.status.status.trimmed() != QLatin1String("0");
}

QString failedText(const LookupReply& reply)
{
    // The status is shown untrimmed, as the service sent it.
    QString text = QStringLiteral("查询失败：") + reply.status.status;
    if (!reply.status.message.isEmpty())
        text += QLatin1Char('\n') + reply.status.message;
    return text;
}

namespace {
// A reply that says "0" but whose needed member cannot be read is no answer.
LookupReply unreadable(const QString& what)
{
    LookupReply r;
    // Marking the reply as a transport failure makes the tab treat it like a reply that never
    // arrived, so it is retried up to MaxPageTries.
    r.kind = LookupReply::TransportFailure;
    r.errorString = QStringLiteral("地图服务的回复无法读取（%1）").arg(what);
    return r;
}
} // namespace

PlaceCount readCount(const QString& replyText)
{
    PlaceCount count;
    count.reply = LookupReply::fromText(replyText);
    // When there is no answer or the status failed, total stays empty and the caller decides from
    // reply alone.
    if (count.reply.kind != LookupReply::Answer || isFailedStatus(count.reply))
        return count;
    bool ok = false;
    // The total is the member's text, trimmed and read as a 64-bit integer. A non-numeric or
    // missing total fails ok.
    const qint64 total = textOf(parse(replyText), "total").trimmed().toLongLong(&ok);
    if (!ok)
        count.reply = unreadable(QStringLiteral("没有可读的 total"));
    else
        count.total = total;
    return count;
}

PlacePage readPage(const QString& replyText, const PlaceSearchColumns& search, bool keywordAsType,
                   const RowImages& images)
{
    PlacePage page;
    page.reply = LookupReply::fromText(replyText);
    if (page.reply.kind != LookupReply::Answer || isFailedStatus(page.reply))
        return page;
    const auto results = memberText(parse(replyText), QStringLiteral("results"));
    // A missing results member gives an empty string, which does not parse as an array, so the
    // branch below reports it.
    const QJsonDocument array = QJsonDocument::fromJson(results.value_or(QString()).toUtf8());
    if (!array.isArray()) {
        page.reply = unreadable(QStringLiteral("没有 results 数组"));
        return page;
    }
    // An empty results array is still readable and yields no rows.
    page.readable = true;
    for (const QJsonValue entry : array.array())
        page.rows.append(rowOf(entry.toObject(), search, keywordAsType, images));
    return page;
}

void count(ServiceSession& session, const PlaceQuery& query, QObject* context,
           std::function<void(const PlaceCount&)> done)
{
    LookupReply::sendFor<PlaceCount>(session, countUrl(session.endpoint(), query), MapServiceClient::SearchTimeoutMs,
                                     context, readCount, std::move(done), MapServiceClient::formContentType());
}

void page(ServiceSession& session, const PlaceQuery& query, int page, const PlaceSearchColumns& search,
          bool keywordAsType, const RowImages& images, QObject* context, std::function<void(const PlacePage&)> done)
{
    LookupReply::sendFor<PlacePage>(
        session, pageUrl(session.endpoint(), query, page), MapServiceClient::SearchTimeoutMs, context,
        [search, keywordAsType, images](const QString& text) { return readPage(text, search, keywordAsType, images); },
        std::move(done), MapServiceClient::formContentType());
}

} // namespace PlaceSearch
