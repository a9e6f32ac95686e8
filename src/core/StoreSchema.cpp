/*
 * Builds, upgrades and checks the SQLite result store from the statements in the built-in schema
 * resource. statements() splits that resource into single statements, and runStatements() applies
 * them all in one transaction. create() runs them on a temporary file, and check() runs them on an
 * in-memory reference database. tablesOf() reads the table and column names a database actually
 * has, and check() compares the reference's names with the store's. create() and check() each work
 * through a ScratchConnection, a named connection that is removed when the job ends.
 */
#include "StoreSchema.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Counter that gives each ScratchConnection a distinct connection name. The increment is atomic,
// so two threads making connections at once still get different names.
QAtomicInteger<int> s_serial;

// A connection of its own for one job, removed when the job ends.
class ScratchConnection
{
public:
    // Registers a SQLite connection under the new name but does not open it; the caller opens it
    // through db().
    explicit ScratchConnection(const QString& databaseName)
        : m_name(QStringLiteral("reviv-schema-%1").arg(++s_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(databaseName);
    }
    ~ScratchConnection()
    {
        {
            // The handle lives only in this inner scope, so no QSqlDatabase copy for the name is
            // alive when removeDatabase() runs, as Qt requires.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // false: looks the connection up without opening it.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Runs every schema statement in order inside one transaction. The first failing statement rolls
// everything back, and its error text is returned as FailureKind::Statement. An empty statement
// list, as when the resource cannot be read, commits nothing and succeeds.
Outcome runStatements(QSqlDatabase db)
{
    if (!db.transaction())
        return {FailureKind::Transaction, db.lastError().text()};
    for (const QString& statement : StoreSchema::statements()) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            const QString why = q.lastError().text();
            // The failed query is reset before the rollback, so it holds no statement on the
            // connection while the transaction is undone.
            q = QSqlQuery();
            db.rollback();
            return {FailureKind::Statement, why};
        }
    }
    if (!db.commit())
        return {FailureKind::Transaction, db.lastError().text()};
    return {};
}

// Table name (lower case) -> its column names (lower case), as the database has them.
QHash<QString, QStringList> tablesOf(const QSqlDatabase& db)
{
    QHash<QString, QStringList> tables;
    QSqlQuery names(db);
    // If the name query fails, the map is empty, and check() then reports every table as missing.
    if (!names.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
        return tables;
    while (names.next()) {
        const QString table = names.value(0).toString();
        QSqlQuery columns(db);
        QStringList found;
        if (columns.exec(QStringLiteral("pragma table_info(\"%1\")").arg(table))) {
            while (columns.next())
                found.append(columns.value(1).toString().toLower());
        }
        // Keys are lower case, so lookups by the lower-case names of kAddedColumns and of check()
        // match whatever case the store used.
        tables.insert(table.toLower(), found);
    }
    return tables;
}

// Columns added after the first version of the store, each at the end of its table.
struct AddedColumn
{
    const char* table;
    const char* column;
};
// upgrade() walks these in order. The names are lower case to match the keys tablesOf() makes.
constexpr AddedColumn kAddedColumns[] = {
    {"t_rm", "baidumode"},          {"t_rm", "baidutactics"},       {"t_geocoding", "source_id"},
    {"t_geocoding", "baidustatus"}, {"t_ingeocoding", "source_id"}, {"t_ingeocoding", "baidustatus"},
};

} // namespace

namespace StoreSchema {

QStringList statements()
{
    QFile file(QStringLiteral(":/reviv/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Statements end with ";" at the end of a line; lines starting with "--" are comments.
    QStringList out;
    QString statement;
    // A line that starts with "--" after trimming is dropped whole. A line ending in ";" closes
    // the statement, so "create table a (" followed by "x int);" gives one statement. Any text
    // after the last ";" is dropped.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        statement += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            out.append(statement.trimmed());
            statement.clear();
        }
    }
    return out;
}

// A path that is a directory is neither missing nor an empty file, so it is not taken for
// creating.
bool needsCreating(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && info.size() == 0);
}

Outcome create(const QString& path)
{
    // The store is built at path + ".new", and any leftover file there is removed first. It is
    // renamed over path only after every statement has committed.
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    Outcome made;
    {
        // The scratch connection is closed and removed when this block ends, before the file is
        // removed or renamed.
        ScratchConnection scratch(temporary);
        QSqlDatabase db = scratch.db();
        if (!db.open())
            made = Outcome(FailureKind::FileCreate,
                           QStringLiteral("无法创建结果库 %1：%2").arg(path, db.lastError().text()));
        else
            made = runStatements(db);
    }
    // QFile::rename does not overwrite, so an existing store is removed first. If that removal
    // fails, the temporary file is deleted and the old store stays.
    if (made && QFile::exists(path) && !QFile::remove(path))
        made = Outcome(FailureKind::FileCreate, QStringLiteral("无法替换文件 %1").arg(path));
    if (made && !QFile::rename(temporary, path))
        made = Outcome(FailureKind::FileCreate, QStringLiteral("无法创建结果库 %1").arg(path));
    if (!made)
        QFile::remove(temporary);
    return made;
}

// Adds each listed column that the store lacks, as TEXT, one ALTER at a time and outside any
// transaction. A second run adds nothing, and if one ALTER fails, the columns already added stay.
Outcome upgrade(const QSqlDatabase& db)
{
    const QHash<QString, QStringList> present = tablesOf(db);
    for (const AddedColumn& added : kAddedColumns) {
        const QString table = QLatin1String(added.table);
        const QString column = QLatin1String(added.column);
        const auto found = present.constFind(table);
        if (found == present.cend() || found->contains(column))
            continue;
        QSqlQuery alter(db);
        if (!alter.exec(QStringLiteral("alter table %1 add column %2 TEXT").arg(table, column)))
            return {FailureKind::Statement,
                    QStringLiteral("表 %1 无法加上列 %2：%3").arg(table, column, alter.lastError().text())};
    }
    return {};
}

Outcome check(const QSqlDatabase& db)
{
    // The reference is built from the same statements create() runs, so "wanted" is exactly what a
    // fresh store would have. Extra tables or columns in db are never reported.
    ScratchConnection reference(QStringLiteral(":memory:"));
    QSqlDatabase memory = reference.db();
    if (!memory.open())
        return {FailureKind::Database, memory.lastError().text()};
    if (const Outcome made = runStatements(memory); !made)
        return made;
    const QHash<QString, QStringList> wanted = tablesOf(memory);
    const QHash<QString, QStringList> present = tablesOf(db);
    QStringList missingTables;
    QStringList missingColumns;
    QStringList names = wanted.keys();
    // QHash keys have no order, so the names are sorted to give a stable message: missing tables
    // first, then the missing columns of each table, all reported as FailureKind::Connection.
    std::sort(names.begin(), names.end());
    for (const QString& table : names) {
        const auto found = present.constFind(table);
        if (found == present.cend()) {
            missingTables.append(table);
            continue;
        }
        QStringList columns;
        for (const QString& column : wanted.value(table)) {
            if (!found->contains(column))
                columns.append(column);
        }
        if (!columns.isEmpty())
            missingColumns.append(QStringLiteral("表 %1 缺少列 %2").arg(table, columns.join(QStringLiteral("、"))));
    }
    QStringList problems;
    if (!missingTables.isEmpty())
        problems.append(QStringLiteral("缺少表 ") + missingTables.join(QStringLiteral("、")));
    problems += missingColumns;
    if (problems.isEmpty())
        return {};
    return {FailureKind::Connection, problems.join(QStringLiteral("；"))};
}

} // namespace StoreSchema
