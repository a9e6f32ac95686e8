#pragma once

// The overview map of a selection: one HTML page with every chosen row's point
// on the vendor's JavaScript map, coloured by the row's precision (高, 中, 低,
// anything else grey), a click on a point opening an info window with the
// row's address, and the view fitted to all points. The points are drawn by
// the map script's layer for many points (one point collection per colour),
// and the page keeps them as flat arrays, so ten thousand rows still make a
// page the browser opens at once. Rows without a point are left out and
// counted in a line above the map.
//
// The page is UTF-8. Addresses are HTML-escaped and then written as
// JavaScript string text with "<" and ">" as \x3c and \x3e, so no address
// can close the script or add markup.

#include "MapPage.h"
#include "core/Failure.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class MapOverview
{
public:
    // The colour classes, in the page's order.
    enum Class { High, Middle, Low, Other, ClassCount };

    // `loader` is the map script loader (db/service.ini "jsapi"); `key` the
    // access key the loader is asked with (may be empty).
    MapOverview(const QString& loader, const QString& key);

    // The columns a row of the tab is read through, in the order add() takes
    // them: longitude, latitude, address, and on the forward tab the precision.
    static QStringList fields(MapPageTab tab);

    // Adds a row (values in fields() order); a row without a point is counted.
    void add(const QStringList& values);

    qsizetype points() const { return m_lng.size(); }
    qsizetype withoutPoint() const { return m_withoutPoint; }

    // The whole page.
    QByteArray page() const;

    // The base name of the page written at `now`: "总览地图_yyyyMMddhhmmss".
    static QString baseName(const QDateTime& now);
    // Writes `bytes` to `path`, replacing nothing: the caller picks a free name.
    static Outcome write(const QByteArray& bytes, const QString& path);

    static Class classOf(const QString& precision);
    static QString colourOf(Class c);

private:
    QString m_loader;
    QVector<QString> m_lng; // number texts as read, checked
    QVector<QString> m_lat;
    QVector<Class> m_class;
    QVector<QString> m_address; // already as JavaScript string text
    std::array<qsizetype, ClassCount> m_perClass{};
    qsizetype m_withoutPoint = 0;
};
