#pragma once

// A pass over a waiting list: it takes the first lines that are not out yet,
// as many as are allowed in flight, sends the lookup of each (ItemSender), and
// stores one row per line in the order the lines were taken, however late or
// out of order the replies come. The leading rows that are ready go in one
// transaction; each line leaves its lists only when its row is stored, and the
// lists are saved (journalled) around every step, so that at every moment a
// line is in its list file or a row in the store, and paired lists stay lined
// up.
//
// An item that got no answer is sent again in its place after the pass's
// pause; a refusal stops the pass with the service's reason once the items
// before it are stored; a refused store stops the pass and every line stays.
// At a stop, a refusal or a failed store the items still out are dropped
// (their requests aborted), and their lines stay where they are. Lines the
// user adds or deletes while items are out never make the pass remove another
// line (PassItem tags them).
//
// It runs as the step of a PassEngine, which it is given.

#include "Failure.h"
#include "PassItem.h"
#include "PassRun.h"
#include "ResultStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>
#include <optional>

class PassEngine;
class TextListModel;

// One item of the pass while it is out: its lines, the context of its
// requests (the pass deletes it when it drops the item, which aborts them),
// and how it ended once it has.
class ItemRun : public PassRun
{
    Q_OBJECT

public:
    ItemRun(const PassItem& item, std::function<void(ItemRun*)> ended, QObject* parent);

    const PassItem& item() const { return m_item; }
    // The reply settled the item: `row` is stored once the items taken before
    // it are (a failure row when `failure`; `saved`: answered without a
    // request of its own).
    void settle(StoreRow row, bool failure, bool saved = false);
    // The pass no longer waits for this item: how it ends tells no one.
    void disown() { m_ended = nullptr; }

    bool hasEnded() const { return m_hasEnded; }
    const PassStep& outcome() const { return m_outcome; }
    const std::optional<StoreRow>& row() const { return m_row; }
    int failed() const { return m_failed; }
    bool saved() const { return m_saved; }

private:
    PassItem m_item;
    std::function<void(ItemRun*)> m_ended;
    bool m_hasEnded = false;
    PassStep m_outcome;
    std::optional<StoreRow> m_row;
    int m_failed = 0;
    bool m_saved = false;
};

// Sends the lookup of one waiting line (never blank: blank lines go without a
// request). The outcome comes later through the item: item->settle() with
// the row, or item->finish() with a retry or a stop when the reply does not
// settle it. Requests belong to the item (their context): a dropped item is
// deleted, which aborts them.
class ItemSender
{
public:
    virtual ~ItemSender() = default;
    virtual void send(ItemRun* item) = 0;
};

class ListPass : public QObject
{
    Q_OBJECT

public:
    // The pass stores into `table` of `store`; `lead` is the waiting list,
    // `partners` the lists paired with it line by line.
    ListPass(PassEngine* engine, ItemSender* sender, ResultStore* store, const QString& table, TextListModel* lead,
             const QVector<TextListModel*>& partners, QObject* parent = nullptr);
    ~ListPass() override;

    // How many items may be out at once (read at every step); 1 when not set.
    void setAllowance(std::function<int()> allowance) { m_allowance = std::move(allowance); }
    // Saves the waiting lists (their files and journal); a failure stops the pass.
    void setSaveLists(std::function<Outcome()> save) { m_saveLists = std::move(save); }

    int inFlight() const { return int(m_inFlight.size()); }

    // Items allowed in flight under a pace of `rate` requests a second: half a
    // second of it, enough to keep the pace busy while replies take their
    // time (2 to 200); one without a pace (0), whose next waits for the timer.
    static int allowanceForRate(double rate);

signals:
    // Rows were stored; `passGoesOn`: more follow soon (a view may wait a little).
    void rowsStored(bool passGoesOn);

private:
    // A step of the pass: items taken up to the number allowed in flight, and
    // the step ends once the first of them has settled.
    void step(PassRun* run);
    void takeItems();
    // A line taken, its lookup sent (or ended at once, a blank line).
    ItemRun* send(const PassItem& taken);
    // Stores the rows of the leading items that have ended, in order, and
    // ends the step when there is something to tell the engine.
    void settleLeading();
    void endStep(const PassStep& step);
    void dropInFlight();
    int allowed() const;
    Outcome saveLists() const;
    // The step of items that left their lists, once the list files say so too.
    PassStep saved(const PassStep& step);

    PassEngine* m_engine;
    ItemSender* m_sender;
    ResultStore* m_store;
    QString m_table;
    TextListModel* m_lead;
    QVector<TextListModel*> m_partners;
    std::function<int()> m_allowance;
    std::function<Outcome()> m_saveLists;
    QList<ItemRun*> m_inFlight; // in the order they were taken
    QPointer<PassRun> m_step;   // the engine's step under way
    bool m_taking = false;
};
