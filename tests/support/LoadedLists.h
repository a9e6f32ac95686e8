#pragma once

// The waiting addresses and their other-info lines as the program loads them
// from their files (journal applied), for tests that check the files.

#include "core/ListJournal.h"

#include <QPair>
#include <QStringList>
#include <QVector>

inline QPair<QStringList, QStringList> loadedPair(const QString& addressPath, const QString& infoPath)
{
    QVector<QStringList> items(2);
    if (!ListJournal::loadGroup({addressPath, infoPath},
                                [&](int list, QStringList& lines, const ListJournal::Mark&) { items[list] = lines; }))
        return {{"<unreadable>"}, {}};
    return {items.value(0), items.value(1)};
}
