#pragma once

// A list of text lines behind a list box: the waiting addresses, their
// other-info lines, the coordinate lines. A list may hold a million imported
// lines, so it keeps them compactly: the text of all lines in large shared
// blocks (UTF-8, a few bytes per line beyond the text itself) and one 8-byte
// reference per line, instead of one string object per line. Taking the first
// line (what a pass does for every item) costs nothing: the list moves its head
// and now and then drops the space the taken lines held.
//
// It can give a line a tag that survives edits around it: a pass tags the line
// it takes before a network wait and afterwards removes exactly that line,
// wherever the user's additions and deletions have moved it. Only the few lines
// a pass has taken carry a tag.

#include "TextList.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class TextListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TextListModel(QObject* parent = nullptr);
    ~TextListModel() override;

    int count() const { return int(m_refs.size() - m_head); }
    bool isEmpty() const { return count() == 0; }
    // The line at `row`; empty text outside the list.
    QString at(int row) const;
    // Every line in order, handed to `sink` one at a time (a list file is
    // written this way without a second copy of the list).
    void forEachLine(const TextList::LineSink& sink) const;
    // A copy of every line, for the few places that need one string list.
    QStringList toStringList() const;

    void setItems(const QStringList& items);
    void append(const QString& line);
    // Adds the lines at the end in one insertion (an import adds a million
    // lines a block at a time); in sorted mode, unless the list is paired,
    // each at its sorted place. `rows`, when given, gets the rows they went to.
    void appendItems(const QStringList& lines, QList<int>* rows = nullptr);
    // An import's rows, gathered compactly (no string per line) until they
    // join the list in one insertion with appendStaged() (at the end, or at
    // their sorted places as appendItems() puts them). Until then the list
    // does not show them.
    void stage(QStringView line);
    qsizetype stagedCount() const { return qsizetype(m_staged.size()); }
    void appendStaged();
    // A list paired line by line with others (the addresses and their
    // other-info lines) keeps added blocks in their order also in sorted
    // mode: moving its lines alone would part them from their partners.
    void setPaired(bool paired) { m_paired = paired; }
    bool isPaired() const { return m_paired; }
    // Room for `lines` lines in all, so that a list growing by blocks to a
    // known size is never copied to grow.
    void reserve(qsizetype lines) { m_refs.reserve(size_t(m_head + std::max<qsizetype>(lines, 0))); }
    // Adds `n` empty lines at the end in one insertion.
    void appendBlank(int n);
    // Adds a line at the end, or at its sorted place in sorted mode; returns its row.
    int add(const QString& line);
    void insert(int row, const QString& line);
    void removeAt(int row);
    void clear();

    // Removes the given rows (any order, duplicates allowed).
    void removeRows(QList<int> rows);
    using QAbstractListModel::removeRows;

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
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        quint32 size = 0;
        quint32 used = 0;
    };
    // A block with room for `needed` bytes. Blocks grow with the list (a
    // quarter of what it holds): a short list stays small, a long one lives
    // in megabyte blocks.
    static Block newBlock(qsizetype needed, qsizetype listBytes);
    // A line's place: block index in the high half, offset in the low half.
    // There the line's byte length (a varint) and its bytes follow.
    using Ref = quint64;

    // Stores a line as one line (TextList::oneLine).
    Ref store(QStringView line);
    Ref storeLine(QStringView line);
    // The line's bytes (without the length) and the bytes it takes in its block.
    std::pair<const char*, qsizetype> bytesOf(Ref ref, qsizetype* stored = nullptr) const;
    QString textOf(Ref ref) const;
    void decodeInto(Ref ref, QString* out) const;
    // The line decoded into `buffer` (reused from line to line).
    QStringView viewOf(Ref ref, QString* buffer) const;
    qsizetype storedSize(Ref ref) const;
    // Replaces the lines by those of `refs` (indexes into the current ones), with their tags.
    void replaceRefs(const std::vector<qsizetype>& keep);
    // Puts stored lines at their sorted places among the (sorted) lines, in
    // one reset; `rows` gets where each went, in the order given.
    void mergeSorted(const std::vector<Ref>& added, QList<int>* rows);
    // Drops the space of lines gone, once it outweighs the lines left.
    void reclaim();
    void resetStore();

    std::vector<Block> m_blocks;
    std::vector<Ref> m_refs;   // the lines from m_head on, in row order
    std::vector<Ref> m_staged; // lines stored, not yet in the list
    qsizetype m_head = 0;      // lines before it have been taken from the front
    qsizetype m_storedBytes = 0;
    qsizetype m_liveBytes = 0;
    // (tag, index into m_refs) of the lines that carry one.
    std::vector<std::pair<quint64, qsizetype>> m_tags;
    bool m_sorted = false;
    bool m_paired = false;
};
