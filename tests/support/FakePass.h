#pragma once

// An item sender that keeps the items it was given until the test answers
// them, and a clock whose time moves only when the test moves it: the pass
// engine's tests run as tables, without the wall clock and without a service.

#include "FakePassClock.h"
#include "core/ListPass.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

class FakeItemSender : public ItemSender
{
public:
    void send(ItemRun* item) override
    {
        m_sent.append(item);
        sentLines.append(item->item().line());
        sentAtMs.append(clock ? clock->nowMs() : 0);
    }
    // The items still out: sent, not ended, not dropped, in the order they were sent.
    QList<ItemRun*> out() const
    {
        QList<ItemRun*> items;
        for (const QPointer<ItemRun>& item : m_sent)
            if (item && !item->isFinished())
                items.append(item);
        return items;
    }
    // Answers an item: its row (a failure row when `failure`), or a step that does not settle it.
    void settle(ItemRun* item, const StoreRow& row, bool failure = false)
    {
        markAnswered(item);
        item->settle(row, failure);
    }
    void finish(ItemRun* item, const PassStep& step)
    {
        markAnswered(item);
        item->finish(step);
    }
    // Items the pass deleted without an answer: their requests were aborted.
    int aborted() const
    {
        int n = 0;
        for (int i = 0; i < m_sent.size(); ++i)
            if (!m_sent.at(i) && !m_answered.contains(i))
                ++n;
        return n;
    }

    QStringList sentLines;
    QList<qint64> sentAtMs;
    PassClock* clock = nullptr;

private:
    QList<QPointer<ItemRun>> m_sent;
    QSet<int> m_answered; // indexes into m_sent

    void markAnswered(ItemRun* item)
    {
        for (int i = 0; i < m_sent.size(); ++i)
            if (m_sent.at(i) == item)
                m_answered.insert(i);
    }
};
