#pragma once

// The result store: the one SQLite connection to db/db.dat that every tab reads
// and writes for the whole run. Opening never creates the file or its tables (a
// fresh store is made by StoreSchema): a missing, broken, incomplete or
// read-only file is an error for the caller to report.
//
// Rows are addressed by SQLite's rowid, never by `id`, which is a sequence number
// without a uniqueness constraint. Row counts are cached per table and kept
// current by this store's own writes, so refreshing a view of a large table
// costs no full count; any other change — another process (SQLite's
// data_version) or a statement run directly on the connection (total_changes)
// — drops the cache.

#include "Failure.h"
#include "RowJob.h"

#include <QHash>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <initializer_list>

class QSqlError;
class QSqlQuery;

// One row to insert: column name and value, in the order of the statement.
// Columns not named are left to the table's default (null).
using StoreRow = QVector<QPair<QString, QVariant>>;

// Names these columns with empty text (a failure row's result columns).
inline void appendEmpty(StoreRow& row, std::initializer_list<QLatin1String> columns)
{
    for (const QLatin1String column : columns)
        row.append({column, QString()});
}

// The kind of failure an error of the store's driver is.
FailureKind storeFailureKind(const QSqlError& error);
// Why the store's driver failed, in words a user reads.
QString storeErrorReason(const QSqlError& error);

class ResultStore
{
public:
    ResultStore();
    ~ResultStore();
    ResultStore(const ResultStore&) = delete;
    ResultStore& operator=(const ResultStore&) = delete;

    // Closes any open connection, then opens `path` read-write. Fails when the
    // file is missing (it is not created) or is not a database.
    Outcome open(const QString& path);
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    // The file last opened (or tried), as given to open().
    QString path() const { return m_path; }

    // max(id) + 1 over the table, or `defaultId` when it has no row with an id.
    Result<qint64> nextIdByMax(const QString& table, qint64 defaultId);

    // One "insert into" statement with one named parameter per column.
    Outcome insert(const QString& table, const StoreRow& row);
    // Takes the next id by max(id) + 1 and inserts the row with it.
    Outcome insertWithNextId(const QString& table, StoreRow row);
    // Inserts the rows one by one as insertWithNextId does, `afterEach` after
    // each one (a view refreshed on this connection already shows it), in one
    // transaction committed at the end or at the first row refused, so rows
    // stored before a failure stay. One commit for all: a disk that makes every
    // commit wait pays once.
    Outcome insertEachWithNextId(const QString& table, const QVector<StoreRow>& rows,
                                 const std::function<void()>& afterEach = {});
    // Inserts the rows as insertWithNextId does, all in one transaction: every
    // row is stored, or none when one is refused.
    Outcome insertAllWithNextIds(const QString& table, const QVector<StoreRow>& rows);

    // Deletes the rows with these rowids, in this order, in one transaction
    // committed at the end or at an error, so rows deleted before stay
    // deleted. Gives how many were deleted.
    Result<qint64> deleteRows(const QString& table, const QVector<qint64>& rowIds);
    // One chunk of a delete job: the rows of rowIds[chunk.next()] on, while the
    // chunk has time, in one transaction committed before this returns (also at
    // an error: what was deleted stays deleted). `deleted` (when given) grows
    // by the rows that went; a rowid already gone counts as done.
    Outcome deleteRows(const QString& table, const QVector<qint64>& rowIds, RowJob::Chunk& chunk,
                       qint64* deleted = nullptr);
    Outcome deleteAll(const QString& table);

    // The values of `fields` of the rows with these rowids, in the order of
    // `rowIds`: `sink` gets the place in `rowIds` (0 = first) and the values,
    // and returns false to stop. A rowid no longer in the table is passed
    // over. One query per IdChunk rowids.
    using RowSink = std::function<bool(qsizetype i, const QVector<QVariant>& values)>;
    Outcome readRows(const QString& table, const QStringList& fields, const QVector<qint64>& rowIds,
                     const RowSink& sink);
    static constexpr int IdChunk = 500;

    // Number of rows in the table.
    Result<qint64> rowCount(const QString& table);

    // Moves whenever rows of the table may have gone or changed: this store
    // deleted some, a write was rolled back, or a change it did not make
    // itself came in (another process, a statement run directly on the
    // connection). Rows this store only added leave it where it is, so a view
    // that sees the same mark knows that every row it shows is still there.
    qint64 shrinkMark(const QString& table);

    // Writes tables no grid shows (the answer cache, the key counts) on the
    // store's connection: the views' marks move past the write, so no grid
    // takes it for a change of its rows. `write` runs only on an open store.
    Outcome writeAside(const std::function<Outcome(QSqlDatabase& db)>& write);
    // The same for one prepared statement run once per row, all rows in one
    // transaction (none of them when one fails): `bind` binds the values of
    // row `i`; `what` names the table for the user ("答案缓存（表 t_cache）").
    Outcome writeAsideRows(const QString& statement, qsizetype rows,
                           const std::function<void(QSqlQuery& q, qsizetype i)>& bind, const QString& what);

private:
    Failure failureOf(const QSqlError& error) const;
    bool readChangeMarks(qint64* dataVersion, qint64* totalChanges);
    void dropStaleCounts();
    // Every cached count is read again, and views take the change as one they did not see coming.
    void forgetCounts();
    void afterOwnWrite(const QString& table, qint64 delta, qint64 rowsChanged);

    QString m_connection;
    QString m_path;
    QHash<QString, qint64> m_counts;   // lower-case table name -> rows
    QHash<QString, qint64> m_removals; // lower-case table name -> deletes by this store
    qint64 m_otherChanges = 0;         // changes this store did not make (or undid)
    qint64 m_dataVersion = -1;
    qint64 m_totalChanges = -1;
};
