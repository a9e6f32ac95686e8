#pragma once

// A list of text lines behind a list box: the waiting addresses, their
// other-info lines, the coordinate lines. It holds the lines as one QStringList,
// so saving a list of 100,000 lines costs no walk over widget items, and it can
// give a line a tag that survives edits around it: a pass tags the line it takes
// before a network wait and afterwards removes exactly that line, wherever the
// user's additions and deletions have moved it.

#include <QAbstractListModel>
#include <QStringList>
#include <QVector>

class TextListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TextListModel(QObject* parent = nullptr);

    const QStringList& items() const { return m_items; }
    QStringList toStringList() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QString at(int row) const { return m_items.value(row); }

    void setItems(const QStringList& items);
    void append(const QString& line);
    // Adds the lines at the end in one insertion (an import of a million lines).
    void appendItems(const QStringList& lines);
    // Adds a line at the end, or at its sorted place in sorted mode; returns its row.
    int add(const QString& line);
    void insert(int row, const QString& line);
    void removeAt(int row);
    void clear();

    // Removes the given rows (any order, duplicates allowed).
    void removeRows(QList<int> rows);

    // Sorted mode: the lines are ordered at once by the user's collation
    // (case-insensitive), and lines added later go to their sorted place. It
    // lasts for the life of the list.
    void setSorted();
    // Sorted mode for lines another list has just put in order (see PairedLists).
    void setSortedMode() { m_sorted = true; }
    bool isSorted() const { return m_sorted; }
    // Keeps the lines at `rows`, in that order, with their tags; the others go.
    void reorder(const QVector<int>& rows);
    // Removes every line equal (exactly) to the line just above it.
    void removeAdjacentDuplicates();
    // "去重": sorted mode, then one copy of every line.
    void deduplicate()
    {
        setSorted();
        removeAdjacentDuplicates();
    }

    // A tag for the line at `row` (0 when there is none); the same line keeps it.
    quint64 tag(int row);
    // Removes the line carrying `tag`; false when it is no longer in the list.
    bool removeTagged(quint64 tag);
    // The row of the line carrying `tag`, -1 when it is no longer in the list.
    int rowOfTag(quint64 tag) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList m_items;
    QVector<quint64> m_tags; // parallel to m_items; 0 = no tag
    bool m_sorted = false;
};
