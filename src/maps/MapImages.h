#pragma once

// Static map pictures of result rows ("单点地图", "多点地图"): which columns of
// each result table they read, how a file is named, and what is written in
// place of a panorama the service did not supply. The addresses themselves
// are RowImageAddress's; fetching and writing is the tab's (MapImageButtons).

#include "NamingMode.h"
#include "RowImageAddress.h"
#include "core/Failure.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The columns of one result table that map pictures read.
struct MapImageColumns
{
    QString mapAddress;      // the stored map address (grammar 1), fetched as stored
    QString panoramaAddress; // the stored panorama address (grammar 2)
    QStringList point;       // lng and lat, or one column holding lng "," lat
    QString pointTest;       // a row without text here has no point
    QString address;         // names files ("address") and labels the points
    QString name;            // names files ("name")
    QString label;           // the row's entry in the centre-point chooser
    QString chooserMode;     // "0", "1", "2": which tab asks the chooser
    // "name" names a multi-point picture after the last selected row's name
    // column (the forward results); elsewhere after the centre's label.
    bool lastRowNamesMultiPoint = false;

    static std::optional<MapImageColumns> ofTable(const QString& table);

    // The columns to read, in the order MapImageRow::from takes them.
    QStringList fields() const;
};

// One selected row, read through MapImageColumns::fields().
struct MapImageRow
{
    QString mapAddress;
    QString panoramaAddress;
    QString point; // lng "," lat; empty when the row holds neither part
    QString pointTest;
    QString address;
    QString name;
    QString label;

    static MapImageRow from(const MapImageColumns& columns, const QStringList& values);
    bool hasPoint() const { return !pointTest.trimmed().isEmpty(); }
};

namespace MapImages {

// The base name of the single-point picture of the row at `position` (in the
// selection, from 0), without the reserved characters.
QString baseName(NamingMode mode, const MapImageRow& row, qint64 position, const QDateTime& now);
// The picture of a base name is base ".jpg"; its panorama beside it base "_p.jpg".
QString imageFile(const QString& base);
QString panoramaFile(const QString& base);

// The file of a multi-point picture: after the centre's label ("address"; its
// point when the label is blank), the centre's point ("ll"), the number of
// selected rows ("number"), the time, or ("name") the last selected row's name
// on the forward results and the centre's label elsewhere.
QString multiPointFile(NamingMode mode, const MapImageColumns& columns, const QString& centrePoint,
                       const QString& centreLabel, const QString& lastRowName, qint64 selected, const QDateTime& now);

// A panorama body of at most this many bytes is the service saying it has none.
constexpr int NoPanoramaBytes = 1000;
// What is written for a panorama: the body, or the placeholder when the body is
// no picture.
QByteArray panoramaBytes(const QByteArray& body, const QByteArray& placeholder);

// Why a reply body is no picture (the service answers a refusal as JSON with
// its status and message), or nothing when it is a PNG, JPEG, GIF, BMP or WebP
// picture.
std::optional<QString> notAPicture(const QByteArray& body);

// Writes a picture, replacing a file of its name; a failure names the file and
// the reason. (No sync to disk per picture: it would cost more than the rest of
// a row together.)
Outcome writePicture(const QString& path, const QByteArray& bytes);

// An address as a message shows it: without the query, which may carry the access key.
QString withoutQuery(const QString& url);

// The placeholder picture "无法获取图片" (525 × 296 JPEG), built into the program.
QByteArray placeholderPicture();

} // namespace MapImages
