#pragma once

// The place search: one keyword inside a circle, a rectangle or a city, asked
// first for its count (one result per page) and then page by page. Building the
// request addresses and reading the replies into rows of t_place are pure
// functions; the tab sends and stores.

#include "core/ResultStore.h"
#include "maps/RowImageAddress.h"
#include "service/LookupReply.h"
#include "service/ServiceEndpoint.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QObject;
class ServiceSession;

enum class PlaceArea { Circle, Rectangle, City };

// What the inputs say at the moment of a request, each text trimmed.
struct PlaceQuery
{
    PlaceArea area = PlaceArea::City;
    QString key;
    QString keyword;
    QString lat; // circle centre
    QString lng;
    QString radius;
    QString lat1, lng1, lat2, lng2; // rectangle corners
    QString region;                 // city name of the most recent city request
    QString sortValue = QStringLiteral("0");
};

// The search columns every row of a page carries.
struct PlaceSearchColumns
{
    QString type;   // "圆形区域", "矩形区域", "城市区域"
    QString centre; // lat "," lng as sent; empty without a latitude
    QString bounds; // lat1 "," lng1 "," lat2 "," lng2; empty without the first latitude
    QString radius;
    QString city;
    QString keyword;
};

// The count request's answer: the number of results, or why there is none.
struct PlaceCount
{
    LookupReply reply;
    std::optional<qint64> total;
};

// A page's answer: its entries as rows (without id), or why there are none.
struct PlacePage
{
    LookupReply reply;
    bool readable = false; // status "0" and a results array
    QVector<StoreRow> rows;
};

namespace PlaceSearch {

constexpr int MaxPageTries = 3; // a page that gets no answer this often in a row stops the pass

int pageSize(PlaceArea area);
QString areaCaption(PlaceArea area);

// The most results the service pages through for one search: a search that
// finds this many is cut short by the service.
constexpr qint64 MaxResults = 400;

// The city a city text names, sent as the region: for an item of the list
// ("hzs-杭州市") the text after the first "-" up to the next "-"; a text without
// "-" is looked up in `cityItems` by its name ("杭州市") or its abbreviation
// ("hzs") and otherwise sent as typed. Empty only for an empty text.
QString regionFor(const QString& cityText, const QStringList& cityItems);

// The service cut the search short: say so, and suggest a smaller area.
QString cappedText();

// "hotel" -> "宾馆", "cater" -> "餐饮", "life" -> "生活娱乐"; any other text as it is.
QString typeText(const QString& type);

// base "/place/v2/search?ak=" key "&output=json&query=" keyword, the paging keys
// ("&page_size=1&page_num=0" for the count), then the area keys. Keyword, region
// and area values UTF-8 percent-encoded. A rectangle page carries no sort_rule.
// Signed with the endpoint's security key.
QString countUrl(const ServiceEndpoint& service, const PlaceQuery& query);
QString pageUrl(const ServiceEndpoint& service, const PlaceQuery& query, int page);

// ceil(total / page size) - 1: -1 when nothing is found.
int lastPage(qint64 total, PlaceArea area);

PlaceSearchColumns searchColumns(const PlaceQuery& query);

// The service answered with a status other than "0": "查询失败：" status, and its message.
bool isFailedStatus(const LookupReply& reply);
QString failedText(const LookupReply& reply);

PlaceCount readCount(const QString& replyText);
// Each entry of "results" as a row: the search columns, the entry's own keys
// (missing ones empty), its type after `keywordAsType`, its map addresses.
PlacePage readPage(const QString& replyText, const PlaceSearchColumns& search, bool keywordAsType,
                   const RowImages& images);

// The requests go out in `session`, to the service its settings name now.
void count(ServiceSession& session, const PlaceQuery& query, QObject* context,
           std::function<void(const PlaceCount&)> done);
void page(ServiceSession& session, const PlaceQuery& query, int page, const PlaceSearchColumns& search,
          bool keywordAsType, const RowImages& images, QObject* context, std::function<void(const PlacePage&)> done);

} // namespace PlaceSearch
