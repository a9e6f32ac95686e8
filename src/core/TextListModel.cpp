#include "TextListModel.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {
quint64 s_nextTag = 0;

// The order of sorted lists: the collation of the user's language (pinyin for
// Chinese), letter case ignored.
QCollator listCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Lines are kept as UTF-8, extended so that every UTF-16 text survives as it
// was: a surrogate pair is one four-byte character, a lone surrogate (which
// UTF-8 proper cannot hold) its own three bytes. Equal lines have equal bytes.
qsizetype encodedSize(QStringView text)
{
    qsizetype size = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80)
            size += 1;
        else if (u < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            size += 4;
            ++i;
        } else
            size += 3;
    }
    return size;
}

char* encode(QStringView text, char* out)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            const char32_t c = QChar::surrogateToUcs4(u, text.at(++i).unicode());
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// The UTF-16 length of encoded bytes: one unit per character, two for a four-byte one.
qsizetype decodedSize(const char* bytes, qsizetype size)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = uchar(bytes[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

char16_t* decode(const char* bytes, qsizetype size, char16_t* out)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes);
    const uchar* end = p + size;
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            *out++ = b;
            p += 1;
        } else if (b < 0xE0) {
            *out++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b < 0xF0) {
            *out++ = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            const char32_t c = ((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            p += 4;
        }
    }
    return out;
}

int varintSize(quint64 value)
{
    int size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

constexpr qsizetype smallestBlock = 4096;
constexpr qsizetype largestBlock = 1 << 20;
} // namespace

TextListModel::TextListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

TextListModel::~TextListModel() = default;

TextListModel::Block TextListModel::newBlock(qsizetype needed, qsizetype listBytes)
{
    const qsizetype size = std::max(needed, std::clamp(listBytes / 4, smallestBlock, largestBlock));
    Block block;
    block.bytes.reset(new char[size_t(size)]);
    block.size = quint32(size);
    return block;
}

TextListModel::Ref TextListModel::store(QStringView line)
{
    // Every line comes in here: a line break inside it would make two lines
    // of the list file, and part the lines of paired lists after a restart.
    if (TextList::hasLineBreak(line)) {
        const QString one = TextList::oneLine(line);
        return storeLine(one);
    }
    return storeLine(line);
}

TextListModel::Ref TextListModel::storeLine(QStringView line)
{
    const qsizetype length = encodedSize(line);
    const qsizetype needed = varintSize(quint64(length)) + length;
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < needed) {
        m_blocks.push_back(newBlock(needed, m_storedBytes));
    }
    Block& block = m_blocks.back();
    const Ref ref = (Ref(m_blocks.size() - 1) << 32) | block.used;
    char* out = block.bytes.get() + block.used;
    auto rest = quint64(length);
    while (rest >= 0x80) {
        *out++ = char(0x80 | (rest & 0x7F));
        rest >>= 7;
    }
    *out++ = char(rest);
    encode(line, out);
    block.used += quint32(needed);
    m_storedBytes += needed;
    m_liveBytes += needed;
    return ref;
}

std::pair<const char*, qsizetype> TextListModel::bytesOf(Ref ref, qsizetype* stored) const
{
    const char* p = m_blocks[size_t(ref >> 32)].bytes.get() + quint32(ref);
    const char* start = p;
    quint64 length = 0;
    int shift = 0;
    for (;;) {
        const auto b = uchar(*p++);
        length |= quint64(b & 0x7F) << shift;
        if (b < 0x80)
            break;
        shift += 7;
    }
    if (stored)
        *stored = (p - start) + qsizetype(length);
    return {p, qsizetype(length)};
}

qsizetype TextListModel::storedSize(Ref ref) const
{
    qsizetype stored = 0;
    bytesOf(ref, &stored);
    return stored;
}

QString TextListModel::textOf(Ref ref) const
{
    QString text;
    decodeInto(ref, &text);
    return text;
}

void TextListModel::decodeInto(Ref ref, QString* out) const
{
    const auto [bytes, size] = bytesOf(ref);
    if (size == 0) {
        *out = QLatin1String(""); // a line, if an empty one: not a null string
        return;
    }
    out->resize(decodedSize(bytes, size));
    decode(bytes, size, reinterpret_cast<char16_t*>(out->data()));
}

QStringView TextListModel::viewOf(Ref ref, QString* buffer) const
{
    const auto [bytes, size] = bytesOf(ref);
    // A line never has more UTF-16 units than bytes: one pass, into a buffer that only grows.
    if (buffer->size() < size)
        buffer->resize(size);
    char16_t* start = reinterpret_cast<char16_t*>(buffer->data());
    return QStringView(start, decode(bytes, size, start) - start);
}

QString TextListModel::at(int row) const
{
    if (row < 0 || row >= count())
        return QString();
    return textOf(m_refs[size_t(m_head + row)]);
}

void TextListModel::forEachLine(const TextList::LineSink& sink) const
{
    QString buffer; // one buffer for all lines
    for (auto i = size_t(m_head); i < m_refs.size(); ++i)
        sink(viewOf(m_refs[i], &buffer));
}

QStringList TextListModel::toStringList() const
{
    QStringList lines;
    lines.reserve(count());
    for (auto i = size_t(m_head); i < m_refs.size(); ++i)
        lines.append(textOf(m_refs[i]));
    return lines;
}

void TextListModel::resetStore()
{
    m_blocks.clear();
    m_refs.clear();
    m_refs.shrink_to_fit();
    m_staged.clear();
    m_head = 0;
    m_storedBytes = 0;
    m_liveBytes = 0;
    m_tags.clear();
}

void TextListModel::setItems(const QStringList& items)
{
    beginResetModel();
    resetStore();
    m_refs.reserve(size_t(items.size()));
    for (const QString& item : items)
        m_refs.push_back(store(item));
    endResetModel();
}

void TextListModel::append(const QString& line)
{
    insert(count(), line);
}

void TextListModel::appendItems(const QStringList& lines, QList<int>* rows)
{
    if (lines.isEmpty())
        return;
    if (m_sorted && !m_paired) {
        std::vector<Ref> added;
        added.reserve(size_t(lines.size()));
        for (const QString& line : lines)
            added.push_back(store(line));
        mergeSorted(added, rows);
        return;
    }
    if (rows) {
        rows->clear();
        for (int i = 0; i < lines.size(); ++i)
            rows->append(count() + i);
    }
    beginInsertRows(QModelIndex(), count(), count() + int(lines.size()) - 1);
    if (m_refs.capacity() < m_refs.size() + size_t(lines.size()))
        m_refs.reserve(m_refs.size() + std::max(size_t(lines.size()), m_refs.size() / 8));
    for (const QString& line : lines)
        m_refs.push_back(store(line));
    endInsertRows();
}

void TextListModel::stage(QStringView line)
{
    m_staged.push_back(store(line));
}

void TextListModel::appendStaged()
{
    if (m_staged.empty())
        return;
    if (m_sorted && !m_paired) {
        const std::vector<Ref> added = std::move(m_staged);
        m_staged.clear();
        mergeSorted(added, nullptr);
        return;
    }
    beginInsertRows(QModelIndex(), count(), count() + int(m_staged.size()) - 1);
    // Room for an eighth more at a time: a list growing by blocks is not copied at every block.
    if (m_refs.capacity() < m_refs.size() + m_staged.size())
        m_refs.reserve(m_refs.size() + std::max(m_staged.size(), m_refs.size() / 8));
    m_refs.insert(m_refs.end(), m_staged.cbegin(), m_staged.cend());
    m_staged.clear();
    endInsertRows();
}

void TextListModel::mergeSorted(const std::vector<Ref>& added, QList<int>* rows)
{
    // The new lines in order among themselves (as setSorted() orders), then
    // each after the lines equal to it (as add() places a line): one walk
    // through the list, a binary search per new line.
    const QCollator collator = listCollator();
    struct Entry
    {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(added.size());
    for (size_t i = 0; i < added.size(); ++i)
        entries.push_back({collator.sortKey(textOf(added[i])), qsizetype(i)});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });
    // places[k]: the number of old lines before the k-th new line (in sorted order).
    std::vector<qsizetype> places;
    places.reserve(entries.size());
    qsizetype low = 0;
    for (const Entry& e : entries) {
        const QString line = textOf(added[size_t(e.index)]);
        qsizetype high = count();
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (collator.compare(line, at(int(middle))) < 0)
                high = middle;
            else
                low = middle + 1;
        }
        places.push_back(low);
    }
    std::vector<Ref> refs;
    refs.reserve(size_t(count()) + added.size());
    if (rows) {
        rows->clear();
        rows->resize(qsizetype(added.size()));
    }
    size_t k = 0;
    for (qsizetype row = 0; row <= count(); ++row) {
        for (; k < entries.size() && places[k] == row; ++k) {
            if (rows)
                (*rows)[entries[k].index] = int(refs.size());
            refs.push_back(added[size_t(entries[k].index)]);
        }
        if (row < count())
            refs.push_back(m_refs[size_t(m_head + row)]);
    }
    // A tagged line moves down by the new lines before it.
    for (auto& tagged : m_tags) {
        const qsizetype row = tagged.second - m_head;
        tagged.second = row + qsizetype(std::upper_bound(places.cbegin(), places.cend(), row) - places.cbegin());
    }
    beginResetModel();
    m_refs = std::move(refs);
    m_head = 0;
    endResetModel();
}

void TextListModel::appendBlank(int n)
{
    if (n <= 0)
        return;
    beginInsertRows(QModelIndex(), count(), count() + n - 1);
    m_refs.reserve(m_refs.size() + size_t(n));
    for (int i = 0; i < n; ++i)
        m_refs.push_back(store(QStringView()));
    endInsertRows();
}

int TextListModel::add(const QString& line)
{
    if (!m_sorted) {
        append(line);
        return count() - 1;
    }
    const QCollator collator = listCollator();
    // After any equal lines, as a sorted list box places a new line.
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (collator.compare(line, at(middle)) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    insert(low, line);
    return low;
}

void TextListModel::insert(int row, const QString& line)
{
    row = qBound(0, row, count());
    beginInsertRows(QModelIndex(), row, row);
    const Ref ref = store(line);
    if (row == 0 && m_head > 0) {
        // Where a taken line was: no line moves.
        m_refs[size_t(--m_head)] = ref;
    } else {
        const qsizetype at = m_head + row;
        m_refs.insert(m_refs.begin() + at, ref);
        for (auto& tagged : m_tags)
            if (tagged.second >= at)
                ++tagged.second;
    }
    endInsertRows();
}

void TextListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    const qsizetype at = m_head + row;
    m_liveBytes -= storedSize(m_refs[size_t(at)]);
    m_tags.erase(std::remove_if(m_tags.begin(), m_tags.end(), [at](const auto& t) { return t.second == at; }),
                 m_tags.end());
    if (row == 0) {
        ++m_head; // the pass takes the first line of a long list: nothing moves
    } else {
        m_refs.erase(m_refs.begin() + at);
        for (auto& tagged : m_tags)
            if (tagged.second > at)
                --tagged.second;
    }
    reclaim();
    endRemoveRows();
}

void TextListModel::reclaim()
{
    if (m_refs.size() == size_t(m_head) && m_staged.empty()) {
        resetStore(); // no line left, so no tag either
        return;
    }
    // The references of taken lines go once they are half of all.
    if (m_head >= 4096 && size_t(m_head) * 2 >= m_refs.size()) {
        m_refs.erase(m_refs.begin(), m_refs.begin() + m_head);
        for (auto& tagged : m_tags)
            tagged.second -= m_head;
        m_head = 0;
    }
    // The text of lines gone goes once it outweighs the lines left: the lines
    // left are copied, in row order, into new blocks.
    // Staged lines live in the blocks too: no copying while there are any.
    const qsizetype dead = m_storedBytes - m_liveBytes;
    if (dead < largestBlock || dead < m_liveBytes || !m_staged.empty())
        return;
    std::vector<Block> fresh;
    qsizetype freshBytes = 0;
    for (auto i = size_t(m_head); i < m_refs.size(); ++i) {
        const Ref ref = m_refs[i];
        const qsizetype stored = storedSize(ref);
        if (fresh.empty() || fresh.back().size - fresh.back().used < stored)
            fresh.push_back(newBlock(stored, freshBytes));
        Block& block = fresh.back();
        std::memcpy(block.bytes.get() + block.used, m_blocks[size_t(ref >> 32)].bytes.get() + quint32(ref),
                    size_t(stored));
        m_refs[i] = (Ref(fresh.size() - 1) << 32) | block.used;
        block.used += quint32(stored);
        freshBytes += stored;
    }
    m_blocks = std::move(fresh);
    m_storedBytes = freshBytes;
    m_liveBytes = freshBytes;
}

void TextListModel::clear()
{
    setItems({});
}

void TextListModel::removeRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Many rows (a selection of thousands) go in one walk through the list
    // rather than one shift of the list per row.
    if (rows.size() > 64) {
        std::vector<qsizetype> keep;
        keep.reserve(size_t(count()));
        auto next = rows.cbegin();
        for (int row = 0; row < count(); ++row) {
            while (next != rows.cend() && *next < row)
                ++next;
            if (next == rows.cend() || *next != row)
                keep.push_back(row);
        }
        if (qsizetype(keep.size()) != count())
            replaceRefs(keep);
        return;
    }
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        removeAt(*it);
}

void TextListModel::replaceRefs(const std::vector<qsizetype>& keep)
{
    std::vector<Ref> refs;
    refs.reserve(keep.size());
    std::vector<std::pair<quint64, qsizetype>> tags;
    qsizetype live = 0;
    for (size_t i = 0; i < keep.size(); ++i) {
        const qsizetype from = m_head + keep[i];
        refs.push_back(m_refs[size_t(from)]);
        live += storedSize(refs.back());
        for (const auto& tagged : m_tags) {
            // A line kept twice keeps its tag at its first place.
            if (tagged.second == from
                && std::none_of(tags.cbegin(), tags.cend(), [&](const auto& t) { return t.first == tagged.first; }))
                tags.emplace_back(tagged.first, qsizetype(i));
        }
    }
    for (const Ref ref : m_staged)
        live += storedSize(ref);
    beginResetModel();
    m_refs = std::move(refs);
    m_head = 0;
    m_tags = std::move(tags);
    m_liveBytes = live;
    reclaim();
    endResetModel();
}

void TextListModel::setSorted()
{
    m_sorted = true;
    const QCollator collator = listCollator();
    // Sort keys make 100,000 lines a matter of milliseconds; tags travel with
    // their lines.
    struct Entry
    {
        QCollatorSortKey key;
        qsizetype row;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(count()));
    QString buffer;
    for (int i = 0; i < count(); ++i)
        entries.push_back({collator.sortKey(viewOf(m_refs[size_t(m_head + i)], &buffer).toString()), i});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });
    std::vector<qsizetype> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.row);
    entries.clear();
    replaceRefs(order);
}

void TextListModel::reorder(const QVector<int>& rows)
{
    std::vector<qsizetype> keep;
    keep.reserve(size_t(rows.size()));
    for (int row : rows)
        if (row >= 0 && row < count())
            keep.push_back(row);
    replaceRefs(keep);
}

void TextListModel::removeAdjacentDuplicates()
{
    std::vector<qsizetype> keep;
    keep.reserve(size_t(count()));
    for (int i = 0; i < count(); ++i) {
        if (i > 0) {
            // Equal lines have equal bytes.
            const auto [a, aSize] = bytesOf(m_refs[size_t(m_head + i)]);
            const auto [b, bSize] = bytesOf(m_refs[size_t(m_head + i - 1)]);
            if (aSize == bSize && std::memcmp(a, b, size_t(aSize)) == 0)
                continue;
        }
        keep.push_back(i);
    }
    if (qsizetype(keep.size()) == count())
        return;
    replaceRefs(keep);
}

quint64 TextListModel::tag(int row)
{
    if (row < 0 || row >= count())
        return 0;
    const qsizetype at = m_head + row;
    for (const auto& tagged : m_tags)
        if (tagged.second == at)
            return tagged.first;
    m_tags.emplace_back(++s_nextTag, at);
    return s_nextTag;
}

bool TextListModel::removeTagged(quint64 tag)
{
    if (tag == 0)
        return false;
    const int row = rowOfTag(tag);
    if (row < 0)
        return false;
    removeAt(row);
    return true;
}

int TextListModel::rowOfTag(quint64 tag) const
{
    if (tag == 0)
        return -1;
    for (const auto& tagged : m_tags)
        if (tagged.first == tag)
            return int(tagged.second - m_head);
    return -1;
}

int TextListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TextListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return at(index.row());
}

bool TextListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= count() || role != Qt::EditRole)
        return false;
    // The new text goes to the end of the store; the old text is space to reclaim.
    Ref& ref = m_refs[size_t(m_head + index.row())];
    const qsizetype old = storedSize(ref);
    ref = store(value.toString());
    m_liveBytes -= old;
    reclaim();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TextListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
