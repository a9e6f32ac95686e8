#pragma once

// A lookup tab: the input lists on the left, the result grid on the right, the
// pass bar below, and the pass that takes the first waiting line, sends its
// lookup and stores one row per line. The forward and reverse tabs give their
// descriptions, their boxes in the grid's strip and the lookup of one item.
//
// With a pace set for the key (RequestPace), the pass keeps several items in
// flight, as many as half a second of the pace allows: their requests wait for
// the pace, not for each other. Rows are still stored in the order the lines
// were taken, each line leaves its list only when its row is stored, and a
// stop, a refusal or a failed store drops the items still out, whose lines
// stay where they are. Without a pace one item is out at a time and the next
// waits for the timer, the pass's own pace.

#include "AppContext.h"
#include "GridDescription.h"
#include "InputListPanel.h"
#include "PassBar.h"
#include "core/PassStep.h"
#include "core/ResultStore.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class BatchPass;
class HistoryBox;
class InFlightItem;
class PassItem;
class PassRun;
class QDialog;
class ResultStore;
class QHBoxLayout;
class QTimer;
class ResultGrid;
class ResultGridPanel;
class StoreViewModel;
class TextListModel;
struct LookupReply;
struct ServiceConfig;

struct LookupTabDescription
{
    QString name; // "ForwardTab"
    InputListDescription inputs;
    GridDescription grid; // its table is where the pass stores its rows
    PassBarDescription pass;
    int inputWidth = 400; // the input side's starting width
};

class LookupTab : public QWidget
{
    Q_OBJECT

public:
    LookupTab(const LookupTabDescription& desc, const AppContext& context, QWidget* parent = nullptr);

    // First show, once the store is open: the entry box's history.
    void loadHistory();
    // Deferred load: the result view, then the waiting lines.
    void openView();
    Outcome loadPendingLists();
    // Close: every waiting list written whole to its file (a pass step journals what it took).
    Outcome savePendingLists();

    InputListPanel* inputs() const { return m_inputs; }
    PassBar* passBar() const { return m_passBar; }
    BatchPass* pass() const;
    ResultGridPanel* gridPanel() const { return m_gridPanel; }
    StoreViewModel* viewModel() const { return m_model; }
    ResultGrid* grid() const { return m_grid; }
    HistoryBox* entry() const;
    ResultStore* store() const { return m_context.store; }
    // The import window "载入" opens.
    void setImportWindow(QDialog* window);

protected:
    // The lookup of one item, a waiting line (never blank: blank lines go
    // without a request); ends with finishItem() or storeItem(). `run` is the
    // item's own: its requests belong to it.
    virtual void lookUp(PassRun* run, const PassItem& item) = 0;
    // Ends the item as its reply says: kept and tried again, or kept and the
    // pass stopped, when the reply did not settle it; else its row stored.
    void finishItem(PassRun* run, const LookupReply& reply, const PassItem& item, const std::function<StoreRow()>& row);
    // Ends the item with its row, stored as soon as the items taken before it are.
    void storeItem(PassRun* run, const PassItem& item, StoreRow row);

    const AppContext& context() const { return m_context; }
    // The key as the key selector holds it (untrimmed).
    QString keyText() const;
    // Where the tab's own boxes go: the grid's button strip, before its closing stretch.
    void addToStrip(QWidget* widget);

private:
    // A step of the pass: items taken up to the number allowed in flight, and
    // the step ends once the first of them has settled.
    void itemStep(PassRun* run);
    // Takes waiting lines that are not yet out, up to the number allowed.
    void takeItems();
    // A line taken, its lookup sent (or ended at once, a blank line).
    InFlightItem* send(const PassItem& taken);
    // Stores the rows of the leading items that have ended, in order, and
    // ends the step when there is something to tell the pass.
    void settleLeading();
    void endStep(const PassStep& step);
    // The grid shows the rows just stored: at once, or soon.
    void showStoredRows(bool later);
    // The items still out are dropped: their lines stay in the lists.
    void dropInFlight();
    int itemsAllowedInFlight() const;
    // The step of an item that left its lists, once the list files say so too.
    PassStep settled(const PassStep& step);

    LookupTabDescription m_desc;
    AppContext m_context;
    InputListPanel* m_inputs = nullptr;
    ResultGridPanel* m_gridPanel = nullptr;
    StoreViewModel* m_model = nullptr;
    ResultGrid* m_grid = nullptr;
    PassBar* m_passBar = nullptr;
    QList<InFlightItem*> m_inFlight; // in the order they were taken
    QPointer<PassRun> m_step;        // the pass's step under way
    bool m_taking = false;
    QTimer* m_showRows = nullptr;
};
