/*
 * Turns the "names" setting into a NamingMode, picks a row's base file name by that mode, and
 * strips reserved characters from a name. A name is built by passing parse's result to baseName,
 * then putting that through withoutReserved.
 */
#include "NamingMode.h"

namespace Naming {

NamingMode parse(const QString& names)
{
    if (names == QLatin1String("address"))
        return NamingMode::Address;
    if (names == QLatin1String("ll"))
        return NamingMode::Ll;
    if (names == QLatin1String("number"))
        return NamingMode::Number;
    if (names == QLatin1String("time"))
        return NamingMode::Time;
    // The comparisons are exact, so empty, differently cased or unknown text all fall to Name.
    return NamingMode::Name;
}

QString baseName(NamingMode mode, const RowNames& row)
{
    switch (mode) {
    case NamingMode::Address:
        // A blank or whitespace-only address falls back to the point, but a non-blank address is
        // returned untrimmed.
        return row.address.trimmed().isEmpty() ? row.point : row.address;
    case NamingMode::Ll:
        return row.point;
    case NamingMode::Number:
        return QString::number(row.position);
    case NamingMode::Time:
        return row.now.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    case NamingMode::Name:
        break;
    }
    return row.name;
}

QString withoutReserved(QString name)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    name.removeIf([](QChar c) { return reserved.contains(c); });
    return name;
}

} // namespace Naming
