/*
 * Builds the single-point dynamic map pages: one GBK-encoded HTML page per row, centred and zoomed
 * on the row's point with markers whose titles and info window come from the row. MapPageBuilder
 * encodes the fixed template pieces once in its constructor, and build() slots three per-row lines
 * between them: the map container, the centring call and the marker array. MapPageText supplies
 * the HTML and JavaScript string escaping, which the overview page shares; MapPageLook reads
 * width, height, zoom and naming from the static map settings. fields() and tabOfTable say which
 * table and columns a row is read through, in the order build() takes them.
 */
#include "MapPage.h"

#include "MapFolder.h"
#include "StaticMapSettings.h"
#include "core/DataDir.h"
#include "core/FileErrors.h"
#include "core/Gbk.h"
#include "core/StoreColumns.h"
#include "service/ServiceConfig.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace Forward = StoreColumns::Geocoding;
namespace Reverse = StoreColumns::ReverseGeocoding;
namespace Place = StoreColumns::Place;

namespace {

// Every template line ends in CR LF, as do the three per-row lines build() adds.
const QString kCrLf = QStringLiteral("\r\n");

// The page head up to the map container (sMemo1). %LOADER% is the script loader.
// Long lines of the page are split into two literals on purpose.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
const char* const kHead[] = {
    "",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
    "<head>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />",
    "<meta name=\"keywords\" content=\"百度地图,百度地图API，百度地图自定义工具，百度地图所见即所得工具\" />",
    "<meta name=\"description\" content=\"百度地图API自定义地图，帮助用户在可视化操作下生成百度地图\" />",
    "<title>百度地图API自定义地图</title>",
    "<!--引用百度地图API-->",
    "<style type=\"text/css\">",
    "    html,body{margin:0;padding:0;}",
    "    .iw_poi_title {color:#CC5522;font-size:14px;font-weight:bold;overflow:hidden;padding-right:13px;white-space:"
    "nowrap}",
    "    .iw_poi_content {font:12px arial,sans-serif;overflow:visible;padding-top:4px;white-space:-moz-pre-wrap;"
    "word-wrap:break-word}",
    "</style>",
    "<script type=\"text/javascript\" src=\"%LOADER%\"></script>",
    "</head>",
    "",
    "<body>",
    "  <!--百度地图容器-->",
};

// From the end of the body to the map's creation (sMemo6).
const char* const kScript[] = {
    "",
    "</body>",
    "<script type=\"text/javascript\">",
    "    //创建和初始化地图函数：",
    "    function initMap(){",
    "        createMap();//创建地图",
    "        setMapEvent();//设置地图事件",
    "        addMapControl();//向地图添加控件",
    "        addMarker();//向地图中添加marker",
    "    }",
    "    ",
    "    //创建地图函数：",
    "    function createMap(){",
    "        var map = new BMap.Map(\"dituContent\");//在百度地图容器中创建一个地图",
};

// The rest of createMap, the map's events and controls (sMemo8).
const char* const kSetup[] = {
    "        window.map = map;//将map变量存储在全局",
    "    }",
    "    ",
    "    //地图事件设置函数：",
    "    function setMapEvent(){",
    "        map.enableDragging();//启用地图拖拽事件，默认启用(可不写)",
    "        map.enableScrollWheelZoom();//启用地图滚轮放大缩小",
    "        map.enableDoubleClickZoom();//启用鼠标双击放大，默认启用(可不写)",
    "        map.enableKeyboard();//启用键盘上下左右键移动地图",
    "    }",
    "    ",
    "    //地图控件添加函数：",
    "    function addMapControl(){",
    "        //向地图中添加缩放控件",
    ("        var ctrl_nav = new "
     "BMap.NavigationControl({anchor:BMAP_ANCHOR_TOP_LEFT,type:BMAP_NAVIGATION_CONTROL_LARGE});"),
    "        map.addControl(ctrl_nav);",
    "        //向地图中添加缩略图控件",
    "        var ctrl_ove = new BMap.OverviewMapControl({anchor:BMAP_ANCHOR_BOTTOM_RIGHT,isOpen:1});",
    "        map.addControl(ctrl_ove);",
    "        //向地图中添加比例尺控件",
    "        var ctrl_sca = new BMap.ScaleControl({anchor:BMAP_ANCHOR_BOTTOM_LEFT});",
    "        map.addControl(ctrl_sca);",
    "    }",
    "    ",
    "    //标注点数组",
};

// The markers, their info windows and icons, and the page end (sMemo5). %SPRITE% is the sprite image.
const char* const kTail[] = {
    "    //创建marker",
    "    function addMarker(){",
    "        for(var i=0;i<markerArr.length;i++){",
    "            var json = markerArr[i];",
    "            var p0 = json.point.split(\"|\")[0];",
    "            var p1 = json.point.split(\"|\")[1];",
    "            var point = new BMap.Point(p0,p1);",
    "            var iconImg = createIcon(json.icon);",
    "            var marker = new BMap.Marker(point,{icon:iconImg});",
    "            var iw = createInfoWindow(i);",
    "            var label = new BMap.Label(json.title,{\"offset\":new BMap.Size(json.icon.lb-json.icon.x+10,-20)});",
    "            marker.setLabel(label);",
    "            map.addOverlay(marker);",
    "            label.setStyle({",
    "                        borderColor:\"#808080\",",
    "                        color:\"#333\",",
    "                        cursor:\"pointer\"",
    "            });",
    "            ",
    "            (function(){",
    "                var index = i;",
    "                var _iw = createInfoWindow(i);",
    "                var _marker = marker;",
    "                _marker.addEventListener(\"click\",function(){",
    "                    this.openInfoWindow(_iw);",
    "                });",
    "                _iw.addEventListener(\"open\",function(){",
    "                    _marker.getLabel().hide();",
    "                })",
    "                _iw.addEventListener(\"close\",function(){",
    "                    _marker.getLabel().show();",
    "                })",
    "                label.addEventListener(\"click\",function(){",
    "                    _marker.openInfoWindow(_iw);",
    "                })",
    "                if(!!json.isOpen){",
    "                    label.hide();",
    "                    _marker.openInfoWindow(_iw);",
    "                }",
    "            })()",
    "        }",
    "    }",
    "    //创建InfoWindow",
    "    function createInfoWindow(i){",
    "        var json = markerArr[i];",
    "        var iw = new BMap.InfoWindow(\"<b class='iw_poi_title' title='\" + json.title + \"'>\" + json.title + "
    "\"</b><div class='iw_poi_content'>\"+json.content+\"</div>\");",
    "        return iw;",
    "    }",
    "    //创建一个Icon",
    "    function createIcon(json){",
    "        var icon = new BMap.Icon(\"%SPRITE%\", new BMap.Size(json.w,json.h),{imageOffset: new "
    "BMap.Size(-json.l,-json.t),infoWindowOffset:new BMap.Size(json.lb+5,1),offset:new BMap.Size(json.x,json.h)})",
    "        return icon;",
    "    }",
    "    ",
    "    initMap();//创建和初始化地图",
    "</script>",
    "</html>",
};
// NOLINTEND(bugprone-suspicious-missing-comma)

// A template piece as written: each line ended by CR LF, and the line break
// every appended piece gets.
template <size_t N> QByteArray piece(const char* const (&lines)[N], const char* placeholder, const QString& value)
{
    // The lines are joined as UTF-8 and only the finished text is encoded to GBK, so the
    // placeholder is replaced before encoding.
    QString text;
    for (const char* line : lines)
        text += QString::fromUtf8(line) + kCrLf;
    // Pieces without a placeholder pass nullptr, and the value is then ignored.
    if (placeholder)
        text.replace(QLatin1String(placeholder), value);
    // The extra CR LF leaves a blank line after each piece; kScript's leading empty entry adds
    // another before "</body>".
    return Gbk::encode(text + kCrLf);
}

// A whole number of at most five digits, else the default.
QString wholeNumber(const QString& text, const QString& fallback)
{
    // Digits only, one to five of them: " 800 " gives "800", while "800px", "-1" and "123456" give
    // the fallback. The value goes unquoted into CSS and script, so nothing else may pass.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString t = text.trimmed();
    return digits.match(t).hasMatch() ? t : fallback;
}

bool isCoordinate(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

// The point of a row as longitude and latitude texts; none when it is not two numbers.
std::optional<std::pair<QString, QString>> pointOf(const QString& lng, const QString& lat)
{
    // The trimmed texts are kept as written, not reformatted, so the page carries the stored
    // digits.
    const QString x = lng.trimmed();
    const QString y = lat.trimmed();
    if (!isCoordinate(x) || !isCoordinate(y))
        return std::nullopt;
    return std::make_pair(x, y);
}

// An attribute value in double quotes.
QString attribute(QString text)
{
    // Replaces the characters that could end the double-quoted attribute or open a tag.
    return text.replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

QString loaderAddress(const QString& loader)
{
    // The fixed query goes after & when the loader already carries a query, otherwise after ?.
    const QString query = QStringLiteral("key=&v=1.1&services=true");
    return loader + (loader.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
}

} // namespace

namespace MapPageText {

// Escapes text for a JavaScript string in either quote style: backslash and both quotes get a
// backslash, line breaks and the two Unicode line separators become escapes, and other control
// characters become \x escapes, a tab (0x09) becoming \x09.
QString jsString(const QString& text, bool angles)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        // U+2028 and U+2029 end a line inside older JavaScript string literals, so they are
        // escaped like newlines.
        case 0x2028:
            out += QLatin1String("\\u2028");
            break;
        case 0x2029:
            out += QLatin1String("\\u2029");
            break;
        case '<':
        case '>':
            // With angles set, < becomes \x3c and > becomes \x3e, so no text can form "</script>";
            // placeSummary's markup is passed with angles off to keep its tags.
            if (angles)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
            break;
        default:
            // 0x7f is treated like the control characters; everything else is kept as is.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString html(const QString& text)
{
    // toHtmlEscaped covers &, <, > and the double quote; the single quote is added because
    // createInfoWindow quotes the title attribute with it.
    QString out = text.toHtmlEscaped(); // & < > "
    return out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString placeSummary(const QString& telephone, const QString& price, const QString& rating, const QString& address,
                     const QString& detailUrl)
{
    const QString br = QStringLiteral("<br>");
    QString out;
    // Blank telephone, price and rating lines are left out; the address line is always present,
    // even when empty.
    if (!telephone.trimmed().isEmpty())
        out += QStringLiteral("电话：") + html(telephone) + br;
    if (!price.trimmed().isEmpty())
        out += QStringLiteral("价格：￥") + html(price) + br;
    if (!rating.trimmed().isEmpty())
        out += QStringLiteral("评分：") + html(rating) + br;
    out += QStringLiteral("地址：") + html(address) + br;
    // A link is added only for a valid http or https address with a host; a bare path, another
    // scheme or invalid text gets none.
    const QUrl url(detailUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty()) {
        // Encoded, the address holds no space or quote that would end the unquoted attribute.
        out += QStringLiteral("<a href=") + html(QString::fromLatin1(url.toEncoded()))
               + QStringLiteral(" target=_blank>马上预订</a>") + br;
    }
    return out;
}

} // namespace MapPageText

MapPageLook MapPageLook::load(const DataDir& dataDir)
{
    // Page defaults go to the settings loader, and each numeric setting is then checked again with
    // wholeNumber, falling back to MapPageLook's own defaults.
    const StaticMapSettings settings = StaticMapSettings::load(dataDir, StaticMapSettings::pageDefaults(dataDir));
    MapPageLook look;
    look.width = wholeNumber(settings.width, look.width);
    look.height = wholeNumber(settings.height, look.height);
    look.zoom = wholeNumber(settings.zoom, look.zoom);
    // content, names and mapPaths are copied without checks; the builder parses names through
    // Naming.
    look.content = settings.content;
    look.names = settings.names;
    look.mapPaths = settings.mapPaths;
    return look;
}

MapPageSources MapPageSources::from(const ServiceConfig& config)
{
    // The loader address and sprite image come straight from the service configuration.
    return {config.jsApi, config.sprite};
}

MapPageBuilder::MapPageBuilder(MapPageTab tab, const MapPageLook& look, const MapPageSources& sources)
    : m_tab(tab)
    , m_look(look)
    , m_naming(Naming::parse(look.names))
    , m_head(piece(kHead, "%LOADER%", attribute(loaderAddress(sources.loader))))
    , m_script(piece(kScript, nullptr, {}))
    , m_setup(piece(kSetup, nullptr, {}))
    , m_tail(piece(kTail, "%SPRITE%", MapPageText::jsString(sources.sprite)))
{
    // The look is checked again because a caller may pass one not made by load(); an invalid
    // width, height or zoom falls back to the defaults.
    m_look.width = wholeNumber(look.width, MapPageLook().width);
    m_look.height = wholeNumber(look.height, MapPageLook().height);
    m_look.zoom = wholeNumber(look.zoom, MapPageLook().zoom);
}

QStringList MapPageBuilder::fields(MapPageTab tab)
{
    switch (tab) {
    case MapPageTab::Forward:
        // Forward rows carry two more columns than reverse: the address detail used as content and
        // the other info used as the name.
        return {Forward::Longitude, Forward::Latitude, Forward::Address, Forward::AddressDetail, Forward::OtherInfo};
    case MapPageTab::Reverse:
        return {Reverse::Longitude, Reverse::Latitude, Reverse::Address};
    case MapPageTab::Places:
        break;
    }
    // Places fall through to here; build() reads index 0 as the combined point, 1 as address, 2 as
    // name, then telephone, price, rating and detail address for the summary.
    return {Place::LngLat, Place::Address,       Place::Name,     Place::Telephone,
            Place::Price,  Place::OverallRating, Place::DetailUrl};
}

std::optional<MapPageTab> MapPageBuilder::tabOfTable(const QString& table)
{
    // Matching ignores case, so "T_GEOCODING" selects the forward tab as well.
    if (table.compare(QLatin1String("t_geocoding"), Qt::CaseInsensitive) == 0)
        return MapPageTab::Forward;
    if (table.compare(QLatin1String("t_ingeocoding"), Qt::CaseInsensitive) == 0)
        return MapPageTab::Reverse;
    if (table.compare(QLatin1String("t_place"), Qt::CaseInsensitive) == 0)
        return MapPageTab::Places;
    return std::nullopt;
}

std::optional<MapPage> MapPageBuilder::build(const QStringList& values, qint64 position, const QDateTime& now) const
{
    const auto at = [&values](int i) { return i < values.size() ? values.at(i) : QString(); };
    std::optional<std::pair<QString, QString>> point;
    QString title1, title2, content;
    Naming::RowNames names;
    names.position = position;
    names.now = now;
    // Places store the point as one "lng,lat" text; a blank or comma-free text gives no page.
    if (m_tab == MapPageTab::Places) {
        const QString text = at(0);
        if (text.trimmed().isEmpty())
            return std::nullopt;
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0)
            return std::nullopt;
        // Split at the first comma: "116.4,39.9" gives longitude "116.4" and latitude "39.9"; a
        // part that is not a number gives no page through the check below.
        point = pointOf(text.left(comma), text.mid(comma + 1));
        names.address = at(1);
        names.name = at(2);
        title1 = title2 = at(2);
        content = MapPageText::placeSummary(at(3), at(4), at(5), at(1), at(6));
    } else {
        // A blank longitude means the row has no point and gets no page.
        if (at(0).trimmed().isEmpty())
            return std::nullopt;
        point = pointOf(at(0), at(1));
        const QString address = at(2);
        names.address = address;
        // The reverse table has no name column, so its name is the address.
        names.name = m_tab == MapPageTab::Forward ? at(4) : address;
        // The row's title for the naming mode, afresh for every row.
        QString title;
        // With "address" naming and a blank address, or with any other naming mode, the title
        // stays empty.
        if (m_look.names == QLatin1String("address") && !address.trimmed().isEmpty())
            title = address;
        else if (m_look.names == QLatin1String("name"))
            title = names.name;
        // On the reverse tab the first marker always shows the address, while the second follows
        // the naming mode.
        title1 = m_tab == MapPageTab::Forward ? title : address;
        title2 = title;
        // The detail column is shown only on the forward tab with content set; otherwise the info
        // window shows the address.
        content = MapPageText::html(m_tab == MapPageTab::Forward && m_look.content ? at(3) : address);
    }
    if (!point)
        return std::nullopt;
    // Both spellings of the point are needed: "lng,lat" is pasted as two arguments to BMap.Point
    // and fills the point naming slot, while addMarker splits "lng|lat" on the bar.
    const QString pointText = point->first + QLatin1Char(',') + point->second;
    const QString markerPoint = point->first + QLatin1Char('|') + point->second;
    names.point = pointText;

    const QString q = QStringLiteral("\"");
    // Width and height are checked digits, so they go into the style unescaped; the id must stay
    // dituContent, the container createMap draws into.
    const QString container = QStringLiteral("  <div style=") + q + QStringLiteral("width:") + m_look.width
                              + QStringLiteral("px;height:") + m_look.height
                              + QStringLiteral("px;border:#ccc solid 1px;") + q + QStringLiteral(" id=") + q
                              + QStringLiteral("dituContent") + q + QStringLiteral("></div>");
    // Zoom goes in as a bare number, which wholeNumber keeps to digits only.
    const QString centre = QStringLiteral("        var point = new BMap.Point(") + pointText
                           + QStringLiteral(");map.centerAndZoom(point,") + m_look.zoom + QStringLiteral(");");
    // Titles are HTML-escaped for the info window markup, then made JavaScript string text for the
    // double-quoted array entry.
    const QString js1 = MapPageText::jsString(MapPageText::html(title1));
    const QString js2 = MapPageText::jsString(MapPageText::html(title2));
    // The summary's own markup stays; its values are already HTML text.
    const QString jsContent = MapPageText::jsString(content, false);
    // createIcon reads this fixed geometry to cut the marker from the sprite and place its label
    // and info window; isOpen:0 keeps the info window closed when the page loads.
    const QString icon = QStringLiteral(",isOpen:0,icon:{w:23,h:25,l:46,t:21,x:9,lb:12}}");
    // Two markers with the same point and content are written, differing only in title.
    const QString markers = QStringLiteral("        var markerArr = [{title:") + q + js1 + q
                            + QStringLiteral(",content:") + q + jsContent + q + QStringLiteral(",point:") + q
                            + markerPoint + q + icon + QStringLiteral(",{title:") + q + js2 + q
                            + QStringLiteral(",content:") + q + jsContent + q + QStringLiteral(",point:") + q
                            + markerPoint + q + icon + QStringLiteral("];");

    MapPage page;
    // The file name follows the same Naming rules as the picture buttons, with reserved characters
    // removed.
    page.baseName = Naming::withoutReserved(Naming::baseName(m_naming, names));
    QByteArray& out = page.bytes;
    // The extra 1024 bytes is only a growth hint for the three per-row lines.
    out.reserve(m_head.size() + m_script.size() + m_setup.size() + m_tail.size() + 1024);
    const QByteArray crlf("\r\n");
    // The order follows the template: head, container, script up to createMap, centring, setup,
    // marker array, tail; each per-row line is GBK-encoded and ended with CR LF.
    out += m_head;
    Gbk::appendEncoded(out, container);
    out += crlf;
    out += m_script;
    Gbk::appendEncoded(out, centre);
    out += crlf;
    out += m_setup;
    Gbk::appendEncoded(out, markers);
    out += crlf;
    out += m_tail;
    return page;
}

QString MapPageBuilder::fileOf(const QString& baseName)
{
    return baseName + QStringLiteral(".html");
}

Outcome MapPageBuilder::write(const MapPage& page, const QString& folder)
{
    const QString path = MapFolder::file(folder, fileOf(page.baseName));
    QFile file(path);
    // Truncate overwrites an existing page of the same name, unlike the overview, which never
    // replaces a file; failures of open, write and flush each name the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return FileErrors::writeFailure(file, path);
    if (file.write(page.bytes) != page.bytes.size() || !file.flush())
        return FileErrors::writeFailure(file, path);
    return {};
}
