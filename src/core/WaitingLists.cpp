#include "WaitingLists.h"

#include "ListJournal.h"
#include "PairedLists.h"
#include "TextList.h"
#include "TextListModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

WaitingLists::WaitingLists(const QStringList& paths, QObject* parent)
    : QObject(parent)
    , m_paths(paths)
{
    for (int i = 0; i < paths.size(); ++i) {
        auto* model = new TextListModel(this);
        // Lists paired line by line keep the order of what joins them, also once sorted.
        model->setPaired(paths.size() > 1);
        m_lists.append(model);
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, i] { listChanged(i); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this, i](const QModelIndex&, int first, int last) { rowsRemoved(i, first, last); });
        connect(model, &QAbstractItemModel::modelReset, this, [this, i] { listChanged(i); });
        if (i > 0) {
            connect(model, &QAbstractItemModel::rowsInserted, this, &WaitingLists::updatePairing);
            connect(model, &QAbstractItemModel::rowsRemoved, this, &WaitingLists::updatePairing);
            connect(model, &QAbstractItemModel::modelReset, this, &WaitingLists::updatePairing);
        }
        connect(model, &QAbstractItemModel::dataChanged, this, [this, i] { listChanged(i); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this, i] { listChanged(i); });
    }
    m_changed = QVector<bool>(m_lists.size(), false);
    m_files = QVector<FileState>(m_lists.size());
    for (FileState& file : m_files)
        file.journal = std::make_shared<QFile>();
    m_writeTimer = new QTimer(this);
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(300);
    connect(m_writeTimer, &QTimer::timeout, this, &WaitingLists::writeChanged);
}

WaitingLists::~WaitingLists() = default;

void WaitingLists::setPairedWhenUnused(bool paired)
{
    m_pairedWhenUnused = paired;
    updatePairing();
}

void WaitingLists::updatePairing()
{
    bool paired = m_lists.size() > 1 && m_pairedWhenUnused;
    for (int i = 1; i < m_lists.size() && !paired; ++i)
        paired = !m_lists.at(i)->isEmpty();
    m_lists.first()->setPaired(paired);
}

Outcome WaitingLists::load()
{
    for (FileState& file : m_files)
        file = FileState{false, true, 0, 0, 0, -1, std::make_shared<QFile>()};
    // The lists are one group: their done lines come from one record, so that
    // they stay paired line by line after a kill.
    const Outcome loaded =
        ListJournal::loadGroup(m_paths, [this](int i, QStringList& lines, const ListJournal::Mark& mark) {
            m_lists.at(i)->setItems(lines);
            lines.clear(); // the list holds them now, compactly
            m_files[i] = FileState{true, false, mark.lines, mark.done, 0, mark.bytes, std::make_shared<QFile>()};
        });
    if (!loaded)
        return loaded;
    m_changed.fill(false);
    m_writeTimer->stop();
    m_loaded = true;
    return {};
}

bool WaitingLists::writePending() const
{
    return m_writeTimer->isActive();
}

Outcome WaitingLists::writeLists(bool whole, int* failedList)
{
    // Per list: the whole file now and then (after other changes, once a
    // quarter of it and at least 4,096 lines are done, when the list is empty,
    // and when asked), else a journal entry when lines have only left its front.
    QVector<ListJournal::GroupList> group;
    bool anything = false;
    for (int i = 0; i < m_lists.size(); ++i) {
        FileState& file = m_files[i];
        const TextListModel* items = m_lists.at(i);
        const QString& path = m_paths.at(i);
        const qint64 done = file.done + file.frontRemoved;
        // A file changed behind the program's back (replaced, removed) is written whole.
        if (file.onDisk && !whole && !file.rewrite) {
            const QFileInfo info(path);
            if (!info.isFile() || info.size() != file.bytes)
                file.rewrite = true;
        }
        ListJournal::GroupList list;
        list.path = path;
        list.ownJournal = file.journal.get();
        list.whole =
            whole || !file.onDisk || file.rewrite || items->isEmpty() || (done >= 4096 && done * 4 >= file.fileLines);
        if (list.whole) {
            list.lines = [items](const TextList::LineSink& sink) { items->forEachLine(sink); };
            list.lineCount = items->count();
            file.onDisk = false; // until the new file is in place
        } else {
            list.mark = ListJournal::Mark{file.fileLines, done, file.bytes};
        }
        anything = anything || list.whole || file.frontRemoved > 0;
        group.append(std::move(list));
    }
    if (!anything)
        return {};
    // The group's record is the first list's journal.
    const Outcome written = ListJournal::writeGroup(group, m_files.first().journal.get(), failedList);
    if (!written)
        return written;
    for (int i = 0; i < m_lists.size(); ++i) {
        const ListJournal::Mark& mark = group.at(i).mark;
        FileState& file = m_files[i];
        if (group.at(i).whole)
            file = FileState{true, false, mark.lines, 0, 0, mark.bytes, file.journal};
        file.done = mark.done;
        file.frontRemoved = 0;
    }
    return {};
}

Outcome WaitingLists::save(bool whole)
{
    // Before the lines came from their files nothing is written: an empty list would wipe them.
    if (!m_loaded)
        return {};
    if (const Outcome saved = writeLists(whole, nullptr); !saved)
        return saved;
    m_writeTimer->stop(); // nothing left for it
    m_changed.fill(false);
    for (const QString& path : std::as_const(m_paths))
        emit written(path);
    return {};
}

void WaitingLists::rowsRemoved(int list, int first, int last)
{
    // Lines leaving the front (a pass taking its items) need only the journal.
    if (first == 0 && !m_files.at(list).rewrite)
        m_files[list].frontRemoved += last - first + 1;
    else
        m_files[list].rewrite = true;
    scheduleWrite(list);
}

void WaitingLists::listChanged(int list)
{
    m_files[list].rewrite = true;
    scheduleWrite(list);
}

void WaitingLists::scheduleWrite(int list)
{
    // Before the lines came from their files nothing is written.
    if (!m_loaded)
        return;
    m_changed[list] = true;
    if (!m_writeTimer->isActive())
        m_writeTimer->start();
}

void WaitingLists::writeChanged()
{
    if (!m_changed.contains(true))
        return;
    QElapsedTimer took;
    took.start();
    int failed = 0;
    const Outcome written = writeLists(false, &failed);
    // A list of a million lines takes a while to write: the next prompt write
    // waits the longer, so that a stream of changes (an import adding a block
    // of rows at a time) is not spent rewriting the file again and again.
    m_writeTimer->setInterval(int(std::clamp<qint64>(4 * took.elapsed(), 300, 3000)));
    if (!written) {
        // The changed lists stay marked: the next change writes them again.
        emit writeFailed(m_paths.at(failed), written.failure());
        return;
    }
    m_changed.fill(false);
    for (const QString& path : std::as_const(m_paths))
        emit this->written(path);
}

void WaitingLists::add(const QString& line)
{
    // A line added among paired lines gets an empty partner beside it; else
    // the partners are not touched, and the new line has a partner only if a
    // partner list already has a line at its place.
    PairedLists::add(m_lists.first(), partners(), line);
}

int WaitingLists::paste(const QString& text)
{
    const QStringList lines = TextList::lines(text);
    PairedLists::appendLines(m_lists.first(), partners(), lines);
    return int(lines.size());
}

void WaitingLists::deduplicate()
{
    PairedLists::deduplicate(m_lists.first(), partners());
}

void WaitingLists::removeRows(const QList<int>& rows)
{
    PairedLists::removeRows(m_lists.first(), partners(), rows);
}

void WaitingLists::clear()
{
    for (TextListModel* list : std::as_const(m_lists))
        list->clear();
}

void WaitingLists::appendStaged(int lists)
{
    PairedLists::appendStaged(m_lists.mid(0, lists));
}

std::function<void()> WaitingLists::putBack(const QVector<QStringList>& rows)
{
    return PairedLists::putBack(m_lists.first(), partners(), rows);
}
