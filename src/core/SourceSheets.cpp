/*
 * Keeps imported sheets and their rows in t_source_sheet and t_source_row, storing cells as JSON
 * text arrays that jsonOf writes and textsOf reads back. Writers go through
 * ResultStore::writeAside, and each first makes the tables and indexes when t_source_row is
 * missing. Readers query the store's connection directly and take missing tables as no sheets or
 * rows. walkRows pages through a sheet keyed on (rownum, id) and joins each row to its newest
 * result row by rowid.
 */
#include "SourceSheets.h"

#include "ResultStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace SourceSheets {

namespace {

// Rows read per query while a sheet is walked.
constexpr int WalkChunk = 2000;

// Every statement error of this file names both tables, followed by the driver's text.
Failure statementFailure(const QSqlQuery& q)
{
    return {FailureKind::Statement,
            QStringLiteral("原表各列（表 t_source_sheet、t_source_row）：") + q.lastError().text()};
}

// A JSON array of strings, written directly: a sheet of a million rows is
// encoded once per row, and QJsonDocument costs several times as much.
QString jsonOf(const QStringList& texts)
{
    QString out;
    // The reservation covers the brackets plus, per text, its length, two quotes and a comma: for
    // "ab" and "c" that is 2 + 5 + 4 = 11, one more than the 10 characters of ["ab","c"]. Escapes
    // can make the output longer, and the string then grows past the reservation.
    qsizetype size = 2;
    for (const QString& text : texts)
        size += text.size() + 3;
    out.reserve(size);
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar c : texts.at(i)) {
            switch (c.unicode()) {
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    out += c;
            }
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char(']');
    return out;
}

QStringList textsOf(const QString& json)
{
    QStringList texts;
    // Text that is not a JSON array gives an empty array, so a damaged cells or titles value reads
    // as no cells; an element that is not a string reads as empty text.
    const QJsonArray array = QJsonDocument::fromJson(json.toUtf8()).array();
    texts.reserve(array.size());
    for (const auto& v : array)
        texts.append(v.toString());
    return texts;
}

// Only t_source_row is looked for: its presence is taken to mean that ensureTables has run
// through.
bool tablesExist(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = 't_source_row'"))
           && q.next();
}

// Makes the tables on first use.
Outcome ensureTables(QSqlDatabase& db)
{
    // When t_source_row exists, nothing else is checked, including the indexes.
    if (tablesExist(db))
        return {};
    const QStringList statements{
        QStringLiteral("create table if not exists t_source_sheet (id integer primary key, kind text, book text, "
                       "sheet text, titles text)"),
        QStringLiteral("create table if not exists t_source_row (id integer primary key, sheet_id integer, "
                       "rownum integer, cells text)"),
        QStringLiteral("create index if not exists ix_source_row_sheet on t_source_row (sheet_id, rownum)"),
        // A source row finds its result rows at once.
        QStringLiteral("create index if not exists ix_geocoding_source on t_geocoding (source_id)"),
        QStringLiteral("create index if not exists ix_ingeocoding_source on t_ingeocoding (source_id)"),
    };
    for (const QString& statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            return statementFailure(q);
    }
    return {};
}

} // namespace

Result<qint64> addSheet(ResultStore* store, const QString& kind, const QString& book, const QString& sheet,
                        const QStringList& titles)
{
    qint64 id = 0;
    // Writing through writeAside moves the views' marks past these inserts, so no grid takes them
    // for a change to its own rows.
    const Outcome added = store->writeAside([&](QSqlDatabase& db) -> Outcome {
        if (const Outcome made = ensureTables(db); !made)
            return made;
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("insert into t_source_sheet (kind, book, sheet, titles) values (?, ?, ?, ?)")))
            return statementFailure(q);
        q.addBindValue(kind);
        q.addBindValue(book);
        q.addBindValue(sheet);
        q.addBindValue(jsonOf(titles));
        if (!q.exec())
            return statementFailure(q);
        // id is an integer primary key, so the id returned is the new row's rowid.
        id = q.lastInsertId().toLongLong();
        return {};
    });
    if (!added)
        return added.failure();
    return id;
}

Result<QVector<qint64>> addRows(ResultStore* store, qint64 sheetId, const QVector<Row>& rows)
{
    QVector<qint64> ids;
    ids.reserve(rows.size());
    const Outcome added = store->writeAside([&](QSqlDatabase& db) -> Outcome {
        if (const Outcome made = ensureTables(db); !made)
            return made;
        // All rows go in one transaction: one commit for the whole batch, and a refused row leaves
        // none of them stored.
        if (!db.transaction())
            return Failure{FailureKind::Transaction, db.lastError().text()};
        Outcome outcome;
        {
            // The query lives in its own scope so that it is released before the transaction is
            // committed or rolled back.
            QSqlQuery q(db);
            if (!q.prepare(QStringLiteral("insert into t_source_row (sheet_id, rownum, cells) values (?, ?, ?)")))
                outcome = statementFailure(q);
            for (qsizetype i = 0; outcome && i < rows.size(); ++i) {
                // Values are bound by position on the one prepared statement for every row,
                // replacing the previous row's values.
                q.bindValue(0, sheetId);
                q.bindValue(1, rows.at(i).rownum);
                q.bindValue(2, jsonOf(rows.at(i).cells));
                if (!q.exec())
                    outcome = statementFailure(q);
                else
                    ids.append(q.lastInsertId().toLongLong());
            }
        }
        if (!outcome) {
            db.rollback();
            // The ids are cleared along with the rollback, so the caller never holds ids of rows
            // that are not stored.
            ids.clear();
            return outcome;
        }
        if (!db.commit()) {
            // The commit's error text is taken before the rollback, which could replace the
            // connection's last error.
            const QString why = db.lastError().text();
            db.rollback();
            ids.clear();
            return Failure{FailureKind::Transaction, why};
        }
        return {};
    });
    if (!added)
        return added.failure();
    return ids;
}

Result<QVector<Sheet>> sheets(ResultStore* store, const QString& kind)
{
    QVector<Sheet> found;
    QSqlDatabase db = store->database();
    // A store that never kept a sheet has no tables: that is an empty list, not a failure.
    if (!tablesExist(db))
        return found;
    QSqlQuery q(db);
    // Forward-only lets the driver drop each row once it has been read, instead of keeping the
    // whole result set.
    q.setForwardOnly(true);
    if (!q.prepare(
            QStringLiteral("select id, kind, book, sheet, titles from t_source_sheet where kind = ? order by id")))
        return statementFailure(q);
    q.addBindValue(kind);
    if (!q.exec())
        return statementFailure(q);
    while (q.next())
        found.append(Sheet{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           textsOf(q.value(4).toString())});
    return found;
}

Outcome walkRows(ResultStore* store, qint64 sheetId, const QString& resultTable, const QStringList& fields,
                 const std::function<bool(const RowWithResult&)>& sink)
{
    QSqlDatabase db = store->database();
    if (!tablesExist(db))
        return {};
    // The newest result row of each source row: the highest rowid naming it.
    QStringList picked;
    for (const QString& field : fields)
        picked.append(QStringLiteral("r.\"%1\"").arg(field));
    // Each field is quoted as an identifier, such as r."baiduLongitude"; with no fields, the
    // select list stops at r.rowid.
    const QString selectResult =
        picked.isEmpty() ? QString() : QStringLiteral(", ") + picked.join(QStringLiteral(", "));
    // The first arg call fills %1 and both %2 places; the second fills %3, the lowest marker left.
    // The where clause resumes after the last row seen in (rownum, id) order, so rows sharing a
    // rownum are neither skipped nor repeated across chunks.
    const QString sql = QStringLiteral("select s.id, s.rownum, s.cells, r.rowid%1 from t_source_row s "
                                       "left join %2 r on r.rowid = (select max(rowid) from %2 where source_id = s.id) "
                                       "where s.sheet_id = ? and (s.rownum > ? or (s.rownum = ? and s.id > ?)) "
                                       "order by s.rownum, s.id limit %3")
                            .arg(selectResult, resultTable)
                            .arg(WalkChunk);
    // Starting at -1 lets the first query take rows from the start of the sheet (any rownum of 0
    // or more).
    qint64 lastRownum = -1;
    qint64 lastId = -1;
    for (;;) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return statementFailure(q);
        q.addBindValue(sheetId);
        q.addBindValue(lastRownum);
        q.addBindValue(lastRownum);
        q.addBindValue(lastId);
        if (!q.exec())
            return statementFailure(q);
        int read = 0;
        while (q.next()) {
            ++read;
            RowWithResult r;
            r.id = lastId = q.value(0).toLongLong();
            r.row.rownum = lastRownum = q.value(1).toLongLong();
            r.row.cells = textsOf(q.value(2).toString());
            // A null r.rowid means no result row names this source row, so result stays empty;
            // null fields of a result row read as empty text.
            if (!q.value(3).isNull()) {
                QStringList values;
                for (int i = 0; i < fields.size(); ++i)
                    values.append(q.value(4 + i).toString());
                r.result = values;
            }
            // A sink that stops ends the walk as a success.
            if (!sink(r))
                return {};
        }
        // A short chunk is the last one. When the row count is an exact multiple of 2000, one more
        // query comes back empty and ends the walk.
        if (read < WalkChunk)
            return {};
    }
}

Result<std::optional<Row>> row(ResultStore* store, qint64 id)
{
    QSqlDatabase db = store->database();
    // Missing tables and an unknown id both give an empty optional rather than a failure.
    if (!tablesExist(db))
        return std::optional<Row>();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("select rownum, cells from t_source_row where id = ?")))
        return statementFailure(q);
    q.addBindValue(id);
    if (!q.exec())
        return statementFailure(q);
    if (!q.next())
        return std::optional<Row>();
    return std::optional<Row>(Row{q.value(0).toLongLong(), textsOf(q.value(1).toString())});
}

} // namespace SourceSheets
