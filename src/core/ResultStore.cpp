/*
 * Wraps one named SQLite connection to a results file. Opening checks and upgrades the schema,
 * inserts give each row the id after the table's maximum, deletes and reads work by rowid, and SQL
 * errors become Failure values with a readable reason. Each table's row count is cached and kept
 * in step with the store's own writes by comparing SQLite's data_version and total_changes before
 * and after; any change it cannot account for clears every cached count. shrinkMark lets callers
 * notice that a table may have lost rows.
 */
#include "ResultStore.h"

#include "StoreSchema.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <limits>

namespace {
// Gives each store its own connection name, so several stores can be open at once.
QAtomicInteger<int> s_connectionSerial;
} // namespace

FailureKind storeFailureKind(const QSqlError& error)
{
    switch (error.type()) {
    case QSqlError::ConnectionError:
        return FailureKind::Connection;
    case QSqlError::StatementError:
        return FailureKind::Statement;
    case QSqlError::TransactionError:
        return FailureKind::Transaction;
    default:
        return FailureKind::Database;
    }
}

ResultStore::ResultStore()
    : m_connection(QStringLiteral("reviv-store-%1").arg(++s_connectionSerial))
{
}

ResultStore::~ResultStore()
{
    close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString storeErrorReason(const QSqlError& error)
{
    // SQLite's result code; an extended code carries the primary one in its low byte.
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    // The driver's own text is preferred; Qt's combined text is used when the driver gave none.
    const QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // A code that is not numeric falls through to the generic reason with the detail; e.g. the
    // extended code 2067 has low byte 19 and reads as a rejected value.
    if (numeric) {
        switch (code) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return QStringLiteral("结果库正被另一个程序占用，请稍后再试");
        case 8: // SQLITE_READONLY
            return QStringLiteral("结果库是只读的，无法写入");
        case 10: // SQLITE_IOERR
            return QStringLiteral("读写结果库时磁盘出错");
        case 11: // SQLITE_CORRUPT
            return QStringLiteral("结果库已损坏");
        case 13: // SQLITE_FULL
            return QStringLiteral("磁盘已满，无法写入结果库");
        case 14: // SQLITE_CANTOPEN
            return QStringLiteral("无法打开结果库文件（文件或所在文件夹不可访问）");
        case 19: // SQLITE_CONSTRAINT
            return QStringLiteral("数据被结果库拒绝：") + detail;
        case 26: // SQLITE_NOTADB
            return QStringLiteral("不是数据库文件");
        default:
            break;
        }
    }
    return QStringLiteral("结果库出错：") + detail;
}

Failure ResultStore::failureOf(const QSqlError& error) const
{
    return Failure{storeFailureKind(error), QStringLiteral("结果库 %1：%2").arg(m_path, storeErrorReason(error))};
}

Outcome ResultStore::open(const QString& path)
{
    // Any earlier connection is closed first, and m_path is set even when opening then fails, so
    // failureOf names the path that was tried.
    close();
    m_path = path;
    const QFileInfo info(path);
    if (!info.isFile())
        return {FailureKind::Connection, QStringLiteral("找不到结果库文件 ") + path};

    // A reopen reuses the registered connection without opening it; the first open registers it
    // with the SQLite driver.
    QSqlDatabase db = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                           : QSqlDatabase::addDatabase("QSQLITE", m_connection);
    // mode=rw makes SQLite refuse to create a file that vanished in between.
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                        + QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    // The URI option lets SQLite honour mode=rw, and the busy timeout makes a locked file wait up
    // to five seconds before a busy error is returned.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return failureOf(db.lastError());
    // Opening is lazy in SQLite; reading the schema proves the file is a database.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        const QSqlError error = probe.lastError();
        probe = QSqlQuery();
        db.close();
        return failureOf(error);
    }
    probe = QSqlQuery();
    Outcome usable;
    // A store made by an earlier version gets the columns added since.
    const Outcome upgraded = StoreSchema::upgrade(db);
    if (const Outcome tables = StoreSchema::check(db); !tables)
        usable = Failure{
            FailureKind::Connection,
            QStringLiteral("结果库 %1 %2").arg(path, upgraded ? tables.failure().message : upgraded.failure().message)};
    else if (!info.isWritable())
        usable = Failure{FailureKind::Connection, QStringLiteral("结果库 %1 是只读的").arg(path)};
    else if (!QFileInfo(info.absolutePath()).isWritable()) // SQLite writes its journal beside the file
        usable = Failure{FailureKind::Connection,
                         QStringLiteral("结果库 %1 所在的文件夹 %2 不可写").arg(path, info.absolutePath())};
    if (!usable) {
        db.close();
        return usable;
    }
    probe = QSqlQuery(db);
    // Debian's SQLite zeroes every freed page by default, which makes clearing a
    // table of a million rows rewrite the whole file; FAST zeroes only where it
    // costs no extra writes.
    probe.exec(QStringLiteral("pragma secure_delete = fast"));
    // A newly opened file carries over no cached count; -1 never matches a real data_version, so
    // the next dropStaleCounts clears the counts and stores fresh marks.
    m_counts.clear();
    ++m_otherChanges;
    m_dataVersion = -1;
    return {};
}

void ResultStore::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    // Bumping m_otherChanges shifts every shrinkMark, so a caller comparing marks treats each
    // table as possibly changed.
    m_counts.clear();
    ++m_otherChanges;
}

bool ResultStore::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase ResultStore::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

Result<qint64> ResultStore::nextIdByMax(const QString& table, qint64 defaultId)
{
    QSqlQuery q(database());
    // An empty table has a null max, and then defaultId is returned; e.g. ids 1, 2 and 7 give 8.
    if (!q.exec(QStringLiteral("select max(id) as maxid from ") + table))
        return failureOf(q.lastError());
    if (q.next() && !q.value(0).isNull())
        return q.value(0).toLongLong() + 1;
    return defaultId;
}

Outcome ResultStore::insert(const QString& table, const StoreRow& row)
{
    QStringList columns;
    QStringList params;
    for (const auto& cell : row) {
        columns.append(cell.first);
        params.append(QLatin1Char(':') + cell.first);
    }
    QSqlQuery q(database());
    if (!q.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                       .arg(table, columns.join(QLatin1Char(',')), params.join(QLatin1Char(','))))) {
        return failureOf(q.lastError());
    }
    for (const auto& cell : row) {
        // Missing values are stored as empty text, never as null.
        const bool nullText = cell.second.typeId() == QMetaType::QString && cell.second.toString().isNull();
        q.bindValue(QLatin1Char(':') + cell.first, nullText ? QVariant(QStringLiteral("")) : cell.second);
    }
    if (!q.exec())
        return failureOf(q.lastError());
    // One row added and one row changed: the cached count moves by one only if nothing else
    // touched the file meanwhile.
    afterOwnWrite(table, 1, 1);
    return {};
}

Outcome ResultStore::insertWithNextId(const QString& table, StoreRow row)
{
    // Ids start at 1 in an empty table, and the id is put first among the row's columns.
    const Result<qint64> id = nextIdByMax(table, 1);
    if (!id)
        return id.outcome();
    row.prepend({QStringLiteral("id"), *id});
    return insert(table, row);
}

Outcome ResultStore::insertEachWithNextId(const QString& table, const QVector<StoreRow>& rows,
                                          const std::function<void()>& afterEach)
{
    QSqlDatabase db = database();
    // The rows share one transaction; a failed row ends the loop, but the rows stored before it
    // are still committed.
    if (!db.transaction())
        return failureOf(db.lastError());
    Outcome outcome;
    for (const StoreRow& row : rows) {
        outcome = insertWithNextId(table, row);
        if (!outcome)
            break;
        // afterEach runs after each stored row, so a caller can update its view while the
        // transaction is still open.
        if (afterEach)
            afterEach();
    }
    if (!db.commit()) {
        const Failure failure = failureOf(db.lastError());
        // After a failed commit the rollback undoes the batch and the counts are forgotten, since
        // afterOwnWrite already moved them for rows that are now gone.
        db.rollback();
        forgetCounts();
        if (afterEach)
            afterEach(); // the view shows what stayed
        return failure;
    }
    return outcome;
}

Outcome ResultStore::insertAllWithNextIds(const QString& table, const QVector<StoreRow>& rows)
{
    if (rows.size() == 1)
        return insertWithNextId(table, rows.first());
    QSqlDatabase db = database();
    if (!db.transaction())
        return failureOf(db.lastError());
    for (const StoreRow& row : rows) {
        if (const Outcome stored = insertWithNextId(table, row); !stored) {
            // All or nothing: one failed row rolls back every row stored before it.
            db.rollback();
            forgetCounts();
            return stored;
        }
    }
    if (!db.commit()) {
        const Failure failure = failureOf(db.lastError());
        db.rollback();
        forgetCounts();
        return failure;
    }
    return {};
}

Result<qint64> ResultStore::deleteRows(const QString& table, const QVector<qint64>& rowIds)
{
    // A chunk over every index of rowIds, with its other limits set to the largest values, so the
    // overload below handles them all in one call.
    RowJob::Chunk all(0, rowIds.size(), std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max());
    qint64 deleted = 0;
    if (Outcome outcome = deleteRows(table, rowIds, all, &deleted); !outcome)
        return outcome.failure();
    return deleted;
}

Outcome ResultStore::deleteRows(const QString& table, const QVector<qint64>& rowIds, RowJob::Chunk& chunk,
                                qint64* deleted)
{
    QSqlDatabase db = database();
    if (!db.transaction())
        return failureOf(db.lastError());
    QSqlQuery q(db);
    qint64 gone = 0;
    bool ok = q.prepare(QStringLiteral("delete from %1 where rowid = ?").arg(table));
    // The loop stops at the chunk's end or at the first failed delete, and advance() is not called
    // for the id that failed.
    while (ok && chunk.more()) {
        q.bindValue(0, rowIds.at(chunk.next()));
        ok = q.exec();
        if (!ok)
            break;
        gone += q.numRowsAffected();
        chunk.advance();
    }
    const QSqlError error = q.lastError();
    q = QSqlQuery();
    // Work done stays done: what was deleted before an error is committed.
    if (!db.commit()) {
        const Failure failure = failureOf(db.lastError());
        db.rollback();
        forgetCounts();
        return failure;
    }
    // Only an actual removal bumps the table's removal count, which shrinkMark adds in.
    if (gone > 0)
        ++m_removals[table.toLower()];
    // The count drops by gone, and total_changes should have risen by exactly gone.
    afterOwnWrite(table, -gone, gone);
    if (deleted)
        *deleted += gone;
    // *deleted already includes the committed deletes when the statement's failure is returned.
    if (!ok)
        return failureOf(error);
    return {};
}

Outcome ResultStore::readRows(const QString& table, const QStringList& fields, const QVector<qint64>& rowIds,
                              const RowSink& sink)
{
    const int width = int(fields.size());
    // With no fields the statement selects only rowid, and the sink gets rows of width zero.
    const QString select =
        QStringLiteral("select rowid%1%2 from %3 where rowid in (%4)")
            .arg(fields.isEmpty() ? QString() : QStringLiteral(", "), fields.join(QStringLiteral(", ")), table);
    auto placeholders = [](qsizetype n) {
        QString marks;
        marks.reserve(n * 2);
        for (qsizetype k = 0; k < n; ++k)
            marks += k == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        return marks;
    };
    // One statement for every full chunk, prepared once; the last chunk gets its own.
    QSqlQuery full(database());
    full.setForwardOnly(true);
    bool fullPrepared = false;
    for (qsizetype start = 0; start < rowIds.size(); start += IdChunk) {
        const QVector<qint64> ids = rowIds.mid(start, IdChunk);
        QSqlQuery last(database());
        // Full chunks share the one prepared full query; a shorter final chunk uses a query
        // prepared for its own size, e.g. ids worth two and a half chunks run full twice and last
        // once.
        QSqlQuery& q = ids.size() == IdChunk ? full : last;
        q.setForwardOnly(true);
        if (&q == &last || !fullPrepared) {
            if (!q.prepare(select.arg(placeholders(ids.size()))))
                return failureOf(q.lastError());
            // Set once full is prepared, so later full chunks only rebind their values.
            fullPrepared = fullPrepared || &q == &full;
        }
        for (qsizetype k = 0; k < ids.size(); ++k)
            q.bindValue(int(k), ids.at(k));
        if (!q.exec())
            return failureOf(q.lastError());
        QHash<qint64, QVector<QVariant>> byId;
        byId.reserve(ids.size());
        while (q.next()) {
            // Column 0 holds the rowid, so field c is read from column c + 1.
            QVector<QVariant> row(width);
            for (int c = 0; c < width; ++c)
                row[c] = q.value(c + 1);
            byId.emplace(q.value(0).toLongLong(), std::move(row));
        }
        if (q.lastError().isValid())
            return failureOf(q.lastError());
        // Rows reach the sink in the order of rowIds rather than the database's order; ids with no
        // row are skipped, and the index passed is the id's position in rowIds.
        for (qsizetype k = 0; k < ids.size(); ++k) {
            const auto it = byId.constFind(ids.at(k));
            // A sink returning false ends the read early, reported as success.
            if (it != byId.constEnd() && !sink(start + k, *it))
                return {};
        }
        q.finish();
    }
    return {};
}

Outcome ResultStore::deleteAll(const QString& table)
{
    QSqlQuery q(database());
    const bool ok = q.exec(QStringLiteral("delete from ") + table);
    // How many rows went is not told for a whole-table delete: every count is read again.
    m_counts.clear();
    ++m_removals[table.toLower()];
    // The marks are re-read after the delete, so the next dropStaleCounts does not take this
    // connection's own delete for an outside change.
    readChangeMarks(&m_dataVersion, &m_totalChanges);
    if (!ok)
        return failureOf(q.lastError());
    m_counts.insert(table.toLower(), 0);
    return {};
}

bool ResultStore::readChangeMarks(qint64* dataVersion, qint64* totalChanges)
{
    // data_version moves when another connection commits; total_changes counts
    // every row this connection changed, also by statements run elsewhere on it.
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select data_version, total_changes() from pragma_data_version")) || !q.next())
        return false;
    *dataVersion = q.value(0).toLongLong();
    *totalChanges = q.value(1).toLongLong();
    return true;
}

void ResultStore::dropStaleCounts()
{
    qint64 version = -1;
    qint64 changes = -1;
    // Counts survive only if neither mark moved since they were last stored; a failed read also
    // clears them and stores -1 for both marks.
    if (!readChangeMarks(&version, &changes) || version != m_dataVersion || changes != m_totalChanges)
        forgetCounts();
    m_dataVersion = version;
    m_totalChanges = changes;
}

void ResultStore::afterOwnWrite(const QString& table, qint64 delta, qint64 rowsChanged)
{
    // The table's cached count moves by `delta` when the connection changed
    // exactly the rows of this write since the last look; anything else means
    // some other change came in between, and every count is read again.
    const QString key = table.toLower();
    const auto it = m_counts.constFind(key);
    // -1 stands for a table without a cached count, and then no count is stored for it.
    const qint64 count = it != m_counts.constEnd() ? *it + delta : -1;
    const qint64 versionBefore = m_dataVersion;
    const qint64 changesBefore = m_totalChanges;
    const bool read = readChangeMarks(&m_dataVersion, &m_totalChanges);
    // E.g. with marks at version 4 and 100 changes before a one-row insert, reading version 4 and
    // 101 after keeps the count plus one; version 5, or 103 changes, clears every count.
    if (!read || m_dataVersion != versionBefore || m_totalChanges - changesBefore != rowsChanged)
        forgetCounts();
    else if (count >= 0)
        m_counts.insert(key, count);
}

Result<qint64> ResultStore::rowCount(const QString& table)
{
    dropStaleCounts();
    const QString key = table.toLower();
    auto it = m_counts.constFind(key);
    if (it != m_counts.constEnd())
        return *it;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next())
        return failureOf(q.lastError());
    const qint64 n = q.value(0).toLongLong();
    m_counts.insert(key, n);
    return n;
}

void ResultStore::forgetCounts()
{
    m_counts.clear();
    // Every forget also moves m_otherChanges, and with it every table's shrinkMark.
    ++m_otherChanges;
}

Outcome ResultStore::writeAside(const std::function<Outcome(QSqlDatabase& db)>& write)
{
    if (!isOpen())
        return {FailureKind::Connection, QStringLiteral("结果库没有打开")};
    // Changes that came in before are seen as such; the write's own are not.
    dropStaleCounts();
    QSqlDatabase db = database();
    const Outcome written = write(db);
    // The marks are taken after the write, so the next dropStaleCounts does not treat this write
    // as an outside change.
    readChangeMarks(&m_dataVersion, &m_totalChanges);
    return written;
}

Outcome ResultStore::writeAsideRows(const QString& statement, qsizetype rows,
                                    const std::function<void(QSqlQuery& q, qsizetype i)>& bind, const QString& what)
{
    return writeAside([&](QSqlDatabase& db) -> Outcome {
        if (!db.transaction())
            return {FailureKind::Transaction, what + QStringLiteral("：") + db.lastError().text()};
        QSqlQuery q(db);
        bool ok = q.prepare(statement);
        for (qsizetype i = 0; ok && i < rows; ++i) {
            bind(q, i);
            ok = q.exec();
        }
        if (!ok) {
            const Failure failure{FailureKind::Statement, what + QStringLiteral("：") + q.lastError().text()};
            q = QSqlQuery();
            db.rollback();
            return failure;
        }
        if (!db.commit())
            return {FailureKind::Transaction, what + QStringLiteral("：") + db.lastError().text()};
        return {};
    });
}

qint64 ResultStore::shrinkMark(const QString& table)
{
    dropStaleCounts();
    // The mark grows after any delete that removed rows from this table, any whole-table delete of
    // it, and any forgotten cache, so a caller holding an older mark can tell the table may have
    // shrunk.
    return m_otherChanges + m_removals.value(table.toLower());
}
