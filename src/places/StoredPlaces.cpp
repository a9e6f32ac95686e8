/*
 * Works out which place rows of a search are already stored, so a batch can be cut down to the new
 * ones. keysOf reads the uid, name and point of the stored rows that match a search's type,
 * keyword and area columns. It turns each into the same key that keyOf builds from a fresh row.
 * newRows then drops the rows whose key is in that set or appears earlier in the batch. Callers
 * pass keysOf's result as newRows' `known`.
 */
#include "StoredPlaces.h"

#include "core/StoreColumns.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Col = StoreColumns::Place;

namespace {

// A non-blank uid wins and is trimmed, so " 42" and "42" both give "uid:42". Without one, name and
// point are joined untrimmed under "at:", so a uid key never equals a name-and-point key.
QString key(const QString& uid, const QString& name, const QString& point)
{
    if (!uid.trimmed().isEmpty())
        return QStringLiteral("uid:") + uid.trimmed();
    return QStringLiteral("at:") + name + QLatin1Char('\n') + point;
}

// Scans the row's pairs in order, so the first pair with that column wins. A missing column gives
// an empty string, which key reads as "no uid".
QString valueOf(const StoreRow& row, QLatin1String column)
{
    for (const auto& [name, value] : row) {
        if (name == column)
            return value.toString();
    }
    return QString();
}

} // namespace

namespace StoredPlaces {

QString keyOf(const StoreRow& row)
{
    // Uses the same three columns that keysOf selects, so a fresh row's key and a stored row's key
    // can be compared.
    return key(valueOf(row, Col::Uid), valueOf(row, Col::Name), valueOf(row, Col::LngLat));
}

Result<QSet<QString>> keysOf(ResultStore* store, const PlaceSearchColumns& search)
{
    if (!store || !store->isOpen())
        return Failure{FailureKind::Connection, QStringLiteral("数据库未连接")};
    // The area that makes the search: the columns of its kind.
    QVector<QPair<QLatin1String, QString>> match{{Col::SearchType, search.type}, {Col::SearchKey, search.keyword}};
    // The type text decides which area columns count. A circle search matches four columns: type,
    // keyword, centre and radius. Any type that is neither circle nor rectangle is matched on
    // city.
    if (search.type == PlaceSearch::areaCaption(PlaceArea::Circle))
        match += {{Col::SearchLngLat, search.centre}, {Col::SearchRadius, search.radius}};
    else if (search.type == PlaceSearch::areaCaption(PlaceArea::Rectangle))
        match += {{Col::SearchBounds, search.bounds}};
    else
        match += {{Col::SearchCity, search.city}};
    QStringList conditions;
    for (const auto& m : match)
        conditions.append(QStringLiteral("ifnull(%1, '') = ?").arg(m.first));
    QSqlQuery q(store->database());
    q.setForwardOnly(true);
    const QString sql =
        QStringLiteral("select %1, %2, %3 from %4 where %5")
            .arg(Col::Uid, Col::Name, Col::LngLat, Col::Table, conditions.join(QStringLiteral(" and ")));
    if (!q.prepare(sql))
        return Failure{storeFailureKind(q.lastError()), storeErrorReason(q.lastError())};
    // Values are bound by position, in the same order that built the conditions.
    for (int i = 0; i < match.size(); ++i)
        q.bindValue(i, match.at(i).second);
    if (!q.exec())
        return Failure{storeFailureKind(q.lastError()), storeErrorReason(q.lastError())};
    QSet<QString> keys;
    // Rows that give the same key collapse into one entry of the set.
    while (q.next())
        keys.insert(key(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
    return keys;
}

QVector<StoreRow> newRows(const QVector<StoreRow>& rows, const QSet<QString>& known)
{
    // A copy of `known` that also collects the keys of the batch. With rows A, B, A and known {B},
    // only the first A is kept.
    QSet<QString> seen = known;
    QVector<StoreRow> out;
    for (const StoreRow& row : rows) {
        const QString k = keyOf(row);
        if (seen.contains(k))
            continue;
        seen.insert(k);
        out.append(row);
    }
    return out;
}

} // namespace StoredPlaces
