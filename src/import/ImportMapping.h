#pragma once

// The mapping of an import window, kept in the result store (t_inport for the
// coordinate import, t_address for the address import): one row per value the
// import needs, its display name (system_field), the sheet title chosen for it
// (excel_field) and its key (sql_field). Only excel_field is ever written.

#include "core/Failure.h"

#include <QString>
#include <QStringList>
#include <QVector>

class ResultStore;

struct MappingRow
{
    qint64 rowId = 0;
    QString id;
    QString systemField;
    QString excelField;
    QString sqlField;
};

class ImportMapping
{
public:
    ImportMapping(ResultStore* store, const QString& table);

    QString table() const { return m_table; }
    Result<QVector<MappingRow>> rows() const;
    // Every excel_field emptied (a new workbook was chosen).
    Outcome clear();
    Outcome setExcelField(qint64 rowId, const QString& title);
    // Automatic matching against a sheet's titles: a row whose chosen title is
    // among them keeps it; any other row takes the first title equal to its
    // display name (both trimmed), else the first title that contains the name
    // and no other row has taken (客户名称 for 名称); a row with neither is left as it is.
    Outcome match(const QStringList& titles);
    // The title chosen for the row with this key (empty when none is chosen).
    Result<QString> titleFor(const QString& sqlField) const;

    // The first title equal to `name`, both trimmed, else the first one that
    // contains it and is not in `taken`; empty when none is.
    static QString matchingTitle(const QString& name, const QStringList& titles, const QStringList& taken = {});
    // The first title equal to `name`, both trimmed; empty when none is.
    static QString equalTitle(const QString& name, const QStringList& titles);
    // The column whose title is `title` (exactly, else trimmed); -1 when there is none.
    static int columnOf(const QString& title, const QStringList& titles);

private:
    Outcome storeOpen() const;

    ResultStore* m_store;
    QString m_table;
};
