#pragma once

// The two grids of an import window: the preview of the chosen sheet (its
// titles and first rows) and the mapping grid, whose "Excel标题" cells are
// chosen from the sheet's titles and written to the store at once.

#include "ImportMapping.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class PreviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // `firstRow`: the sheet row number of the first of `rows`, shown beside it.
    void setSheet(const QStringList& titles, const QVector<QStringList>& rows, qint64 firstRow = 1);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_titles;
    QVector<QStringList> m_rows;
    qint64 m_firstRow = 1;
};

class MappingModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MappingModel(ImportMapping* mapping, QObject* parent = nullptr);

    enum Column { IdColumn, SystemColumn, ExcelColumn };

    // Reads the rows again from the store.
    Outcome reload();
    const QVector<MappingRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void writeFailed(const Failure& failure);

private:
    ImportMapping* m_mapping;
    QVector<MappingRow> m_rows;
};

// The drop-down of the sheet's titles in an "Excel标题" cell; a choice is written at once.
class TitleDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setTitles(const QStringList& titles) { m_titles = titles; }
    QStringList titles() const { return m_titles; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_titles;
};
