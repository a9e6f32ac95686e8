#pragma once

// Small helpers the window tests share: a named child that must exist, every
// stored row of a table, and a store that refuses inserts or deletes.

#include "core/ResultStore.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

template <typename T> T* childOf(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// A row to store as a list QCOMPARE can print and compare.
using Cells = QList<QPair<QString, QVariant>>;
inline Cells cellsOf(const StoreRow& row)
{
    Cells out;
    for (const auto& cell : row)
        out.append(cell);
    return out;
}

// Every row of `table` in store order, column name -> value.
inline QList<QVariantMap> storedRows(ResultStore* store, const QString& table)
{
    QList<QVariantMap> out;
    QSqlQuery q(store->database());
    q.exec("select * from " + table + " order by rowid");
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        out.append(row);
    }
    return out;
}

// Makes every `statement` ("insert", "delete") on `table` of the store file fail with `message`.
inline bool refuseStatements(const QString& dbPath, const QString& statement, const QString& table,
                             const QString& message)
{
    bool ok = false;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "refuseStatements");
        other.setDatabaseName(dbPath);
        ok = other.open()
             && QSqlQuery(other).exec(
                 QString("create trigger refuse_%1 before %1 on %2 begin select raise(fail, '%3'); end")
                     .arg(statement, table, message));
        other.close();
    }
    QSqlDatabase::removeDatabase("refuseStatements");
    return ok;
}

// Makes every insert into `table` of the store file fail with `message`.
inline bool refuseInserts(const QString& dbPath, const QString& table, const QString& message)
{
    return refuseStatements(dbPath, "insert", table, message);
}

// Makes every delete from `table` of the store file fail with `message`.
inline bool refuseDeletes(const QString& dbPath, const QString& table, const QString& message)
{
    return refuseStatements(dbPath, "delete", table, message);
}
