/*
 * Qt item models for the import window. PreviewModel shows a read-only block of sheet rows under
 * their titles. MappingModel shows the rows of an ImportMapping with only the Excel title column
 * editable, and TitleDelegate edits that column with a combo box of the delegate's titles. An edit
 * flows from the combo box through commitData to setModelData, then to MappingModel::setData,
 * which writes to the store before updating its own copy. MappingModel holds no rows until reload
 * is called.
 */
#include "ImportModels.h"

#include <QComboBox>

// Rows shorter than the titles are left as they are; data() shows their missing cells as empty.
void PreviewModel::setSheet(const QStringList& titles, const QVector<QStringList>& rows, qint64 firstRow)
{
    beginResetModel();
    m_titles = titles;
    m_rows = rows;
    m_firstRow = firstRow;
    // Rows wider than the titles show their extra cells under empty titles.
    for (const QStringList& row : m_rows)
        while (m_titles.size() < row.size())
            m_titles.append(QString());
    endResetModel();
}

int PreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_rows.at(index.row()).value(index.column());
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    // Row headers count from firstRow: with firstRow 2, the top row is labelled 2.
    return m_firstRow + section;
}

MappingModel::MappingModel(ImportMapping* mapping, QObject* parent)
    : QAbstractTableModel(parent)
    , m_mapping(mapping)
{
}

// The store is read before the reset begins. On failure the grid is emptied and the failure is
// returned.
Outcome MappingModel::reload()
{
    const Result<QVector<MappingRow>> rows = m_mapping->rows();
    beginResetModel();
    m_rows = rows ? *rows : QVector<MappingRow>();
    endResetModel();
    return rows.outcome();
}

int MappingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MappingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant MappingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const MappingRow& row = m_rows.at(index.row());
    switch (index.column()) {
    case IdColumn:
        return row.id;
    case SystemColumn:
        return row.systemField;
    default:
        return row.excelField;
    }
}

QVariant MappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const QStringList titles{QStringLiteral("序号"), QStringLiteral("系统字段"), QStringLiteral("Excel标题")};
    return titles.value(section);
}

// Only the Excel title column can be edited; the id and name columns show store values unchanged.
Qt::ItemFlags MappingModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == ExcelColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool MappingModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != ExcelColumn || role != Qt::EditRole)
        return false;
    MappingRow& row = m_rows[index.row()];
    const QString title = value.toString();
    // The store is written first. If that fails, the cached row keeps its old title and
    // writeFailed reports why, so the grid never shows a title that was not stored.
    if (const Outcome written = m_mapping->setExcelField(row.rowId, title); !written) {
        emit writeFailed(written.failure());
        return false;
    }
    row.excelField = title;
    emit dataChanged(index, index);
    return true;
}

// The box lists an empty entry for no title, followed by the delegate's titles.
QWidget* TitleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("excelFieldBox"));
    box->addItem(QString()); // no title
    box->addItems(m_titles);
    // A choice is written at once: the grid never holds an edit the import would miss.
    connect(box, &QComboBox::activated, this, [this, box] { emit const_cast<TitleDelegate*>(this)->commitData(box); });
    return box;
}

void TitleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const QString current = index.data(Qt::EditRole).toString();
    // A stored title not among the current titles is added, so the box shows it instead of falling
    // back to the empty entry.
    int at = box->findText(current, Qt::MatchExactly);
    if (at < 0) {
        box->addItem(current);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

void TitleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Called when the delegate commits, as it does on each activated choice. The write goes
    // through MappingModel::setData.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}
