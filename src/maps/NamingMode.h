#pragma once

// How a generated map file is named (key "names" of db/setmap.ini): after the
// row's address, its point, its place in the selection, the time of writing or
// its name column. The nine characters a file name cannot hold on Windows are
// removed from every base name, so a file written here opens there too.

#include <QDateTime>
#include <QString>

enum class NamingMode { Address, Ll, Number, Time, Name };

namespace Naming {

// "address", "ll", "number", "time"; any other value names files like "name".
NamingMode parse(const QString& names);

// What a row offers for its base name.
struct RowNames
{
    QString address;     // the tab's address column
    QString point;       // lng "," lat
    QString name;        // the tab's name column
    qint64 position = 0; // in the selection, counted from 0
    QDateTime now;
};

// The base name before the reserved characters are removed: "address" falls back
// to the point when the address is blank; "time" is yyyyMMddHHmmsszzz.
QString baseName(NamingMode mode, const RowNames& row);

// Removes every \ / : * ? " < > | from the name.
QString withoutReserved(QString name);

} // namespace Naming
