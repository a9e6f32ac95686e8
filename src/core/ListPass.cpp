#include "ListPass.h"

#include "PassEngine.h"
#include "TextListModel.h"

#include <QSet>

#include <cmath>
#include <utility>

ItemRun::ItemRun(const PassItem& item, std::function<void(ItemRun*)> ended, QObject* parent)
    : PassRun(
        [this](const PassStep& step) {
            m_outcome = step;
            m_hasEnded = true;
            if (m_ended)
                m_ended(this);
        },
        parent)
    , m_item(item)
    , m_ended(std::move(ended))
{
}

void ItemRun::settle(StoreRow row, bool failure, bool saved)
{
    if (isFinished())
        return;
    m_row = std::move(row);
    m_failed = failure ? 1 : 0;
    m_saved = saved;
    finish(PassStep::next());
}

ListPass::ListPass(PassEngine* engine, ItemSender* sender, ResultStore* store, const QString& table,
                   TextListModel* lead, const QVector<TextListModel*>& partners, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_sender(sender)
    , m_store(store)
    , m_table(table)
    , m_lead(lead)
    , m_partners(partners)
{
    m_engine->setStep([this](PassRun* run) { step(run); });
    // However the pass ends (a stop, the window closing), the items still out are dropped.
    connect(m_engine, &PassEngine::becameIdle, this, &ListPass::dropInFlight);
}

ListPass::~ListPass()
{
    dropInFlight();
}

int ListPass::allowanceForRate(double rate)
{
    return rate > 0 ? qBound(2, int(std::ceil(rate / 2)), 200) : 1;
}

int ListPass::allowed() const
{
    return m_allowance ? qMax(1, m_allowance()) : 1;
}

Outcome ListPass::saveLists() const
{
    return m_saveLists ? m_saveLists() : Outcome{};
}

void ListPass::step(PassRun* run)
{
    // The list files always hold the lines under way, so nothing is lost if
    // the program ends while their requests are out; a pass that cannot keep
    // that promise stops and says why.
    if (const Outcome listsSaved = saveLists(); !listsSaved) {
        dropInFlight();
        run->finish(PassStep::stopped(listsSaved.failure().text()));
        return;
    }
    if (m_engine->stopRequested() || m_lead->isEmpty()) {
        dropInFlight();
        run->finish(PassStep::finished());
        return;
    }
    m_step = run;
    // Items that got no answer go again, in their places, after the pass's pause.
    for (int i = 0; i < m_inFlight.size(); ++i) {
        ItemRun* item = m_inFlight.at(i);
        if (!item->hasEnded() || item->outcome().kind != PassStep::Retry)
            continue;
        m_inFlight[i] = send(item->item());
        item->disown();
        item->deleteLater();
    }
    takeItems();
    if (m_inFlight.isEmpty()) {
        endStep(PassStep::finished());
        return;
    }
    settleLeading();
}

void ListPass::takeItems()
{
    // The user may have added or deleted lines meanwhile: the next item is the
    // first line that is not out yet.
    QSet<int> out;
    for (const ItemRun* item : std::as_const(m_inFlight)) {
        // After a refusal nothing more is sent: the pass stops once it is reached.
        if (item->hasEnded() && item->outcome().kind == PassStep::Stopped)
            return;
        out.insert(item->item().currentRow());
    }
    const int allowedItems = allowed();
    m_taking = true;
    for (int row = 0; m_inFlight.size() < allowedItems; ++row) {
        while (out.contains(row))
            ++row;
        if (row >= m_lead->count())
            break;
        out.insert(row);
        m_inFlight.append(send(PassItem(m_lead, m_partners, row)));
    }
    m_taking = false;
}

ItemRun* ListPass::send(const PassItem& taken)
{
    auto* item = new ItemRun(
        taken, [this](ItemRun*) { settleLeading(); }, this);
    // An item that ends at once waits to be stored until the sending is over.
    const bool taking = std::exchange(m_taking, true);
    if (taken.line().trimmed().isEmpty()) {
        // Nothing to ask the service about: the blank line goes, without a row.
        item->finish(PassStep::next());
    } else {
        try {
            m_sender->send(item);
        } catch (...) {
            item->finish(PassRun::stoppedBy(std::current_exception()));
        }
    }
    m_taking = taking;
    return item;
}

void ListPass::settleLeading()
{
    // While items are being taken, rows wait: storing would move the lines.
    if (m_taking || !m_step)
        return;
    // The leading items that have their rows (or need none), up to the first
    // one still out or unanswered.
    int ready = 0;
    while (ready < m_inFlight.size() && m_inFlight.at(ready)->hasEnded()
           && m_inFlight.at(ready)->outcome().kind == PassStep::Next)
        ++ready;
    if (ready == 0) {
        if (m_inFlight.isEmpty() || !m_inFlight.first()->hasEnded())
            return; // the first item is still out
        // Unanswered: tried again after the pass's pause, or the pass stops.
        const PassStep outcome = m_inFlight.first()->outcome();
        if (outcome.kind == PassStep::Stopped)
            dropInFlight();
        endStep(outcome);
        return;
    }
    // Their rows in one transaction, one wait for the disk; a row refused
    // stores none of them, and every line stays.
    QVector<StoreRow> rows;
    for (int i = 0; i < ready; ++i)
        if (m_inFlight.at(i)->row())
            rows.append(*m_inFlight.at(i)->row());
    if (!rows.isEmpty()) {
        if (const Outcome stored = m_store->insertAllWithNextIds(m_table, rows); !stored) {
            dropInFlight();
            endStep(PassStep::stopped(stored.failure().text()));
            return;
        }
    }
    int failed = 0;
    int savedItems = 0;
    for (int i = 0; i < ready; ++i) {
        ItemRun* item = m_inFlight.takeFirst();
        (void)item->item().consume();
        failed += item->failed();
        savedItems += item->saved() ? 1 : 0;
        item->disown();
        item->deleteLater();
    }
    PassStep next = m_lead->isEmpty() ? PassStep::finished() : PassStep::next();
    next.settled = ready;
    next.failed = failed;
    next.saved = savedItems;
    next.soon = allowed() > 1;
    if (!rows.isEmpty())
        emit rowsStored(next.kind == PassStep::Next && next.soon);
    endStep(saved(next));
}

void ListPass::endStep(const PassStep& step)
{
    PassRun* run = m_step;
    m_step = nullptr;
    if (step.kind == PassStep::Stopped || step.kind == PassStep::Finished)
        dropInFlight();
    if (run)
        run->finish(step);
}

void ListPass::dropInFlight()
{
    for (ItemRun* item : std::as_const(m_inFlight)) {
        item->disown();
        item->deleteLater(); // its requests are aborted with it
    }
    m_inFlight.clear();
}

PassStep ListPass::saved(const PassStep& step)
{
    // The items have left their lists: the files follow at once, so a crash
    // after the pass does not repeat them.
    if (const Outcome listsSaved = saveLists(); !listsSaved)
        return PassStep::stopped(listsSaved.failure().text());
    return step;
}
