/*
 * Reads and writes one mapping table in the result store and matches sheet titles to its rows.
 * Each store method first checks through storeOpen that a store is set and open. A failed query
 * becomes a Failure carrying its kind and reason. The table name is put into the SQL text, while
 * titles, keys and row ids are bound as values. match reads all rows, then writes each chosen
 * title at once with setExcelField.
 */
#include "ImportMapping.h"

#include "core/ResultStore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

Failure failureOf(const QSqlQuery& query)
{
    return Failure{storeFailureKind(query.lastError()), storeErrorReason(query.lastError())};
}

} // namespace

ImportMapping::ImportMapping(ResultStore* store, const QString& table)
    : m_store(store)
    , m_table(table)
{
}

Outcome ImportMapping::storeOpen() const
{
    if (!m_store || !m_store->isOpen())
        return {FailureKind::Connection, QStringLiteral("结果数据库没有打开")};
    return {};
}

// Ordered by id, with rowid keeping rows of equal id in store order. match takes rows in this
// order, so an earlier row wins a title that two rows could both contain.
Result<QVector<MappingRow>> ImportMapping::rows() const
{
    if (const Outcome open = storeOpen(); !open)
        return open.failure();
    QSqlQuery query(m_store->database());
    if (!query.exec(QStringLiteral("select rowid, id, system_field, excel_field, sql_field from %1 order by id, rowid")
                        .arg(m_table)))
        return failureOf(query);
    QVector<MappingRow> rows;
    while (query.next())
        rows.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toString(), query.value(4).toString()});
    return rows;
}

Outcome ImportMapping::clear()
{
    if (const Outcome open = storeOpen(); !open)
        return open;
    QSqlQuery query(m_store->database());
    // Only the title column changes; names and keys stay as they are.
    if (!query.exec(QStringLiteral("update %1 set excel_field=''").arg(m_table)))
        return failureOf(query);
    return {};
}

Outcome ImportMapping::setExcelField(qint64 rowId, const QString& title)
{
    if (const Outcome open = storeOpen(); !open)
        return open;
    QSqlQuery query(m_store->database());
    query.prepare(QStringLiteral("update %1 set excel_field=:title where rowid=:row").arg(m_table));
    query.bindValue(QStringLiteral(":title"), title);
    query.bindValue(QStringLiteral(":row"), rowId);
    if (!query.exec())
        return failureOf(query);
    return {};
}

Outcome ImportMapping::match(const QStringList& titles)
{
    const Result<QVector<MappingRow>> all = rows();
    if (!all)
        return all.outcome();
    // Titles kept or equal to a name are taken first, so that a title that
    // merely contains a name never takes another row's own title.
    QStringList taken;
    QVector<const MappingRow*> open;
    for (const MappingRow& row : *all) {
        // A kept title counts only if it is still among the titles, exactly or trimmed. A title no
        // longer among them falls through to matching.
        if (!row.excelField.trimmed().isEmpty() && columnOf(row.excelField, titles) >= 0) {
            taken.append(row.excelField.trimmed());
            continue;
        }
        const QString equal = equalTitle(row.systemField, titles);
        if (equal.isEmpty()) {
            open.append(&row);
            continue;
        }
        taken.append(equal.trimmed());
        // Each match is written as soon as it is found. A failed write returns at once, and the
        // writes before it stay in the store.
        if (const Outcome set = setExcelField(row.rowId, equal); !set)
            return set;
    }
    // Take rows 名称 and 客户名称 with titles 客户名称 and 地址. The first pass gives 客户名称 to its equal row.
    // This pass then finds that title taken, finds nothing else containing 名称, and leaves that row
    // unchanged.
    for (const MappingRow* row : std::as_const(open)) {
        const QString title = matchingTitle(row->systemField, titles, taken);
        if (title.isEmpty())
            continue;
        taken.append(title.trimmed());
        if (const Outcome set = setExcelField(row->rowId, title); !set)
            return set;
    }
    return {};
}

// Keys compare without letter case, and among rows sharing a key the first in id order wins. An
// empty string comes back both when no row has the key and when its title is empty.
Result<QString> ImportMapping::titleFor(const QString& sqlField) const
{
    if (const Outcome open = storeOpen(); !open)
        return open.failure();
    QSqlQuery query(m_store->database());
    query.prepare(
        QStringLiteral("select excel_field from %1 where lower(sql_field)=lower(:key) order by id, rowid limit 1")
            .arg(m_table));
    query.bindValue(QStringLiteral(":key"), sqlField);
    if (!query.exec())
        return failureOf(query);
    return query.next() ? query.value(0).toString() : QString();
}

QString ImportMapping::equalTitle(const QString& name, const QStringList& titles)
{
    const QString wanted = name.trimmed();
    if (!wanted.isEmpty())
        for (const QString& title : titles)
            if (title.trimmed() == wanted)
                return title;
    return QString();
}

QString ImportMapping::matchingTitle(const QString& name, const QStringList& titles, const QStringList& taken)
{
    const QString equal = equalTitle(name, titles);
    const QString wanted = name.trimmed();
    if (!equal.isEmpty() || wanted.isEmpty())
        return equal;
    // The containment test is case-sensitive and uses the untrimmed title. `taken` holds trimmed
    // titles, hence the trim before the lookup.
    for (const QString& title : titles)
        if (title.contains(wanted) && !taken.contains(title.trimmed()))
            return title;
    return QString();
}

int ImportMapping::columnOf(const QString& title, const QStringList& titles)
{
    // A blank title matches only an exactly equal entry, never a different run of spaces. ' 名称'
    // finds '名称' through the trimmed pass.
    const int exact = int(titles.indexOf(title));
    if (exact >= 0 || title.trimmed().isEmpty())
        return exact;
    for (int i = 0; i < titles.size(); ++i)
        if (titles.at(i).trimmed() == title.trimmed())
            return i;
    return -1;
}
