#pragma once

// The item a lookup pass works on: a line of its list (the first one, unless
// the pass keeps several items in flight) and the lines at the same place in
// companion lists (the forward pass's other-info list). The lines are tagged
// when the step takes them, so that lines the user adds or deletes while the
// request waits never make the step remove another line; and an item leaves
// its lists only once its row is stored, so at every moment it is either in
// its list file or a row in the store.

#include "PassStep.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class TextListModel;

class PassItem
{
public:
    explicit PassItem(TextListModel* list, const QVector<TextListModel*>& companions = {}, int row = 0);

    QString line() const { return m_line; }
    // The line of companion `i` (0 = the first companion) when the item was
    // taken; empty when that companion had none.
    QString partnerLine(int i) const { return m_partnerLines.value(i); }
    // The row the line had when it was taken.
    int row() const { return m_row; }
    // The row of the line now; -1 when the user has deleted it meanwhile.
    int currentRow() const;

    // The item is done (its row stored, or none to store): its lines go.
    PassStep consume() const;

private:
    TextListModel* m_list;
    QVector<QPair<TextListModel*, quint64>> m_tags; // the list first, then the companions
    QString m_line;
    QStringList m_partnerLines;
    int m_row;
};
