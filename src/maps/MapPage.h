#pragma once

// The interactive map page of one result row: an HTML page that shows the row's
// point on the vendor's JavaScript map, with two markers whose labels carry the
// row's title and whose info window carries its content. The page is four fixed
// template pieces with three lines made for the row between them, written in
// GBK with CR LF, as the charset it declares says.
//
// Every value of the row is written for the place it lands in: titles and
// addresses are HTML-escaped (the label and the info window take HTML) and then
// written as JavaScript string text, with "<" and ">" as \x3c and \x3e so that no
// value can close the script; the place summary keeps its own <br> and link
// markup around HTML-escaped values and links only http and https addresses;
// points, sizes and zoom are numbers or the row gets no page (sizes fall back
// to their defaults).

#include "NamingMode.h"
#include "core/Failure.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class DataDir;
struct ServiceConfig;

// What the page takes from db/setmap.ini, section "set", read at the start of a run.
struct MapPageLook
{
    QString width = QStringLiteral("697");
    QString height = QStringLiteral("550");
    QString zoom = QStringLiteral("12");
    bool content = false;                      // forward pages show the reference address
    QString names = QStringLiteral("address"); // NamingMode as written
    QString mapPaths;                          // empty: db/map

    // Missing file or keys keep the defaults; a size or zoom that is not a
    // whole number does too.
    static MapPageLook load(const DataDir& dataDir);
};

// Where the page loads the map script and the marker sprite from (db/service.ini,
// keys "jsapi" and "sprite"), so pages can be pointed at another script host.
struct MapPageSources
{
    QString loader; // the script loader; the page adds "key=&v=1.1&services=true"
    QString sprite; // the marker sprite image

    static MapPageSources from(const ServiceConfig& config);
};

enum class MapPageTab { Forward, Reverse, Places };

struct MapPage
{
    QString baseName; // reserved characters removed; the file is baseName + ".html"
    QByteArray bytes; // GBK, CR LF
};

class MapPageBuilder
{
public:
    MapPageBuilder(MapPageTab tab, const MapPageLook& look, const MapPageSources& sources);

    // The columns a row of the tab is read through, in the order build() takes them.
    static QStringList fields(MapPageTab tab);
    static std::optional<MapPageTab> tabOfTable(const QString& table);

    // The page of a row (values in fields() order) at `position` in the
    // selection; none when the row has no point.
    std::optional<MapPage> build(const QStringList& values, qint64 position, const QDateTime& now) const;

    // The page file of a base name: base ".html".
    static QString fileOf(const QString& baseName);
    // Writes the page into `folder` (ending in "/"), replacing a file of its name.
    static Outcome write(const MapPage& page, const QString& folder);

private:
    MapPageTab m_tab;
    MapPageLook m_look;
    NamingMode m_naming;
    QByteArray m_head;   // sMemo1
    QByteArray m_script; // sMemo6
    QByteArray m_setup;  // sMemo8
    QByteArray m_tail;   // sMemo5
};

namespace MapPageText {

// Text as the content of a JavaScript string in double quotes: \ " ' and line
// breaks escaped, control characters as \xHH; with `angles`, < and > as \x3c
// and \x3e as well.
QString jsString(const QString& text, bool angles = true);
// Text as HTML: & < > " ' as character references.
QString html(const QString& text);
// The place summary: telephone, price and rating when given, the address
// always, the detail link when it is an http or https address.
QString placeSummary(const QString& telephone, const QString& price, const QString& rating, const QString& address,
                     const QString& detailUrl);

} // namespace MapPageText
