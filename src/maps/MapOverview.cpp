/*
 * Collects the chosen rows of the forward or reverse table into parallel arrays of checked
 * coordinates, colour classes and escaped addresses, then renders one UTF-8 HTML page that draws
 * them with the map script. add() is called once per row in fields() order and keeps per-class and
 * no-point counts; page() reads that state once all rows are added. The page is the fixed head
 * with the loader address, a summary line, the data arrays and the fixed drawing script, in that
 * order. write() only stores the bytes, under a name not yet taken.
 */
#include "MapOverview.h"

#include "core/FileErrors.h"
#include "core/StoreColumns.h"

#include <QFile>
#include <QLocale>
#include <QUrl>

#include <cmath>
#include <optional>

namespace Forward = StoreColumns::Geocoding;
namespace Reverse = StoreColumns::ReverseGeocoding;

namespace {

// Indexed by Class: entry c is the precision text of class c, matched in classOf and shown in the
// summary and info windows; the last entry is only a label for Other.
const char* const kClassNames[MapOverview::ClassCount] = {"高", "中", "低", "其他"};
// The colour of each class, in the same order as the names; the page's script picks a group's
// colour by the class number stored per point.
const char* const kColours[MapOverview::ClassCount] = {"#2e9e44", "#f08c00", "#d9302c", "#808080"};

// A coordinate as the shortest number text that reads back to it; none when
// the text is not a finite number.
std::optional<QString> coordinate(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // Shortest round-trip text keeps the page small and exact: " 116.40400 " becomes "116.404".
    // The result is ASCII, which page() relies on when it writes it with toLatin1.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The page up to the data. %LOADER% is the script loader's address as an attribute value.
const char kHead[] = R"HTML(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8" />
<title>总览地图</title>
<style type="text/css">
    html,body{margin:0;padding:0;height:100%;}
    #ovSummary{font:13px sans-serif;padding:4px 8px;height:20px;line-height:20px;}
    #ovSummary .dot{display:inline-block;width:10px;height:10px;border-radius:5px;margin:0 4px 0 10px;}
    #ovMap{position:absolute;top:28px;bottom:0;left:0;right:0;border-top:#ccc solid 1px;}
    .ov_addr{font:12px arial,sans-serif;word-wrap:break-word;}
</style>
<script type="text/javascript" src="%LOADER%"></script>
</head>
<body>
)HTML";

// Draws the points: one collection per colour, a click opens the addresses
// at the clicked spot, and the view takes in every point.
const char kScript[] = R"JS(    (function(){
        var box = document.getElementById("ovMap");
        if (typeof BMap === "undefined") {
            box.appendChild(document.createTextNode("地图脚本未能加载，请检查网络。"));
            return;
        }
        var map = new BMap.Map("ovMap");
        window.map = map;
        map.enableScrollWheelZoom();
        map.addControl(new BMap.NavigationControl());
        map.addControl(new BMap.ScaleControl());
        var groups = [], all = [], at = {};
        for (var c = 0; c < ovClasses.length; c++) groups.push([]);
        for (var i = 0; i < ovAddr.length; i++) {
            var p = new BMap.Point(ovPts[3*i], ovPts[3*i+1]);
            groups[ovPts[3*i+2]].push(p);
            all.push(p);
            var key = p.lng + "," + p.lat;
            (at[key] = at[key] || []).push(i);
        }
        map.centerAndZoom(all.length ? all[0] : new BMap.Point(116.404, 39.915), all.length ? 12 : 5);
        var size = all.length > 2000 ? BMAP_POINT_SIZE_SMALL : BMAP_POINT_SIZE_NORMAL;
        function open(e) {
            var p = e.point, list = at[p.lng + "," + p.lat] || [], html = [];
            for (var k = 0; k < list.length; k++) {
                var n = list[k];
                html.push("<div class='ov_addr'>" + ovAddr[n] + "（" + ovClasses[ovPts[3*n+2]].name + "）</div>");
            }
            map.openInfoWindow(new BMap.InfoWindow(html.join(""), {title: "地址"}), p);
        }
        for (var g = 0; g < groups.length; g++) {
            if (!groups[g].length) continue;
            var layer = new BMap.PointCollection(groups[g],
                {size: size, shape: BMAP_POINT_SHAPE_CIRCLE, color: ovClasses[g].color});
            layer.addEventListener("click", open);
            map.addOverlay(layer);
        }
        if (all.length) map.setViewport(all);
    })();
</script>
</html>
)JS";

QString loaderAddress(const QString& loader, const QString& key)
{
    // The key is percent-encoded so characters such as & or a space cannot break the query: a key
    // "a b" is sent as ak=a%20b.
    const QString query = QStringLiteral("v=2.0&ak=") + QString::fromLatin1(QUrl::toPercentEncoding(key));
    // A loader that already has a query gets the parameters after &, otherwise after ?.
    return loader + (loader.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
}

} // namespace

// The loader address is built once here; page() only HTML-escapes it into the script tag's src
// attribute.
MapOverview::MapOverview(const QString& loader, const QString& key)
    : m_loader(loaderAddress(loader, key))
{
}

QStringList MapOverview::fields(MapPageTab tab)
{
    switch (tab) {
    case MapPageTab::Forward:
        return {Forward::Longitude, Forward::Latitude, Forward::Address, Forward::Precise};
    case MapPageTab::Reverse:
        return {Reverse::Longitude, Reverse::Latitude, Reverse::Address};
    case MapPageTab::Places:
        // The places table has no overview: the empty list tells the button not to appear.
        break;
    }
    return {};
}

MapOverview::Class MapOverview::classOf(const QString& precision)
{
    const QString p = precision.trimmed();
    // The loop stops before Other, so only the first three names can match; any other text, blank
    // included, falls to Other.
    for (int c = 0; c < Other; ++c)
        if (p == QString::fromUtf8(kClassNames[c]))
            return Class(c);
    return Other;
}

QString MapOverview::colourOf(Class c)
{
    return QString::fromLatin1(kColours[c]);
}

void MapOverview::add(const QStringList& values)
{
    // Missing trailing values read as empty; the reverse tab has no fourth field, so at(3) is
    // empty and every point there is classed Other.
    const auto at = [&values](int i) { return i < values.size() ? values.at(i) : QString(); };
    const std::optional<QString> lng = coordinate(at(0));
    const std::optional<QString> lat = coordinate(at(1));
    // A row is dropped whole when either coordinate is unusable, so the four arrays always stay
    // the same length.
    if (!lng || !lat) {
        ++m_withoutPoint;
        return;
    }
    const Class c = classOf(at(3));
    m_lng.append(*lng);
    m_lat.append(*lat);
    m_class.append(c);
    // HTML-escaped first so the info window shows the address as text, then made JavaScript string
    // text for its double-quoted ovAddr entry.
    m_address.append(MapPageText::jsString(MapPageText::html(at(2))));
    ++m_perClass[c];
}

QString MapOverview::baseName(const QDateTime& now)
{
    // Seconds are the finest part, so two pages written within one second share a base name; the
    // button claims a free name before writing.
    return QStringLiteral("总览地图_") + now.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QByteArray MapOverview::page() const
{
    QString head = QString::fromUtf8(kHead);
    // The loader is HTML-escaped because it sits inside a double-quoted attribute.
    head.replace(QLatin1String("%LOADER%"), MapPageText::html(m_loader));

    QString summary = QStringLiteral("<div id=\"ovSummary\">共 %1 个点").arg(points());
    for (int c = 0; c < ClassCount; ++c) {
        // High, Middle and Low always appear, even with a count of zero; Other appears only when
        // some point fell into it.
        if (c == Other && m_perClass[c] == 0)
            continue;
        summary += QStringLiteral("<span class=\"dot\" style=\"background:%1\"></span>%2 %3")
                       .arg(colourOf(Class(c)), QString::fromUtf8(kClassNames[c]))
                       .arg(m_perClass[c]);
    }
    // Rows without a point are mentioned only when there are some, so their absence from the map
    // is visible.
    if (m_withoutPoint > 0)
        summary += QStringLiteral("；%1 行没有坐标，未画出").arg(m_withoutPoint);
    summary += QStringLiteral("</div>\n<div id=\"ovMap\"></div>\n<script type=\"text/javascript\">\n");

    QByteArray out = (head + summary).toUtf8();
    // About 64 bytes per point plus the script is only a growth estimate; the array still grows if
    // the addresses are longer.
    out.reserve(out.size() + points() * 64 + int(sizeof(kScript)));

    // The classes, then the points as one flat array (longitude, latitude,
    // class) and the addresses as another, one line each.
    QString classes = QStringLiteral("    var ovClasses = [");
    // Every class gets an entry, used or not, because the script indexes ovClasses by the class
    // number stored in ovPts.
    for (int c = 0; c < ClassCount; ++c)
        classes += QStringLiteral("%1{name:\"%2\",color:\"%3\"}")
                       .arg(c ? QStringLiteral(",") : QString(), QString::fromUtf8(kClassNames[c]), colourOf(Class(c)));
    out += (classes + QStringLiteral("];\n")).toUtf8();
    out += "    var ovPts = [";
    // Point i occupies ovPts[3*i] to ovPts[3*i+2]; two points read
    // lng0,lat0,class0,lng1,lat1,class1, which is how the script indexes them.
    for (qsizetype i = 0; i < points(); ++i) {
        if (i)
            out += ',';
        out += m_lng.at(i).toLatin1();
        out += ',';
        out += m_lat.at(i).toLatin1();
        out += ',';
        out += QByteArray::number(int(m_class.at(i)));
    }
    out += "];\n    var ovAddr = [";
    // ovAddr[i] belongs to the same row as point i, since add() appends to all arrays together.
    for (qsizetype i = 0; i < points(); ++i) {
        if (i)
            out += ',';
        out += '"';
        out += m_address.at(i).toUtf8();
        out += '"';
    }
    out += "];\n";
    // The script groups points by class into one collection per colour, indexes rows by their
    // exact "lng,lat" text so a click lists every row at that spot, draws smaller points above
    // 2000, and uses a fixed centre and zoom when there are none.
    out += kScript;
    return out;
}

Outcome MapOverview::write(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    // NewOnly makes the open fail when the file exists, so a page is never overwritten; open,
    // short write and flush failures all report the same path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return FileErrors::writeFailure(file, path);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return FileErrors::writeFailure(file, path);
    return {};
}
