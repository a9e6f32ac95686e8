#pragma once

// A lookup tab: the input lists on the left, the result grid on the right, the
// pass bar below, and the pass over the waiting list (ListPass on the pass
// bar's engine) that sends the lookup of each line and stores one row per
// line. The forward and reverse tabs give their descriptions, their boxes in
// the grid's strip and the lookup of one item.
//
// With a pace set for the key (RequestPace), the pass keeps several items in
// flight, as many as half a second of the pace allows: their requests wait for
// the pace, not for each other. Without a pace one item is out at a time and
// the next waits for the timer, the pass's own pace.

#include "AppContext.h"
#include "GridDescription.h"
#include "InputListPanel.h"
#include "PassBar.h"
#include "core/ListPass.h"
#include "core/PassStep.h"
#include "core/ResultStore.h"

#include <QWidget>

#include <functional>

class BatchPass;
class HistoryBox;
class PassItem;
class QDialog;
class ResultStore;
class QHBoxLayout;
class QTimer;
class ResultGrid;
class ResultGridPanel;
class StoreViewModel;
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

class LookupTab : public QWidget, private ItemSender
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
    // The pass over the waiting list, on the pass bar's engine.
    ListPass* listPass() const { return m_listPass; }
    ResultGridPanel* gridPanel() const { return m_gridPanel; }
    StoreViewModel* viewModel() const { return m_model; }
    ResultGrid* grid() const { return m_grid; }
    HistoryBox* entry() const;
    ResultStore* store() const { return m_context.store; }
    // The import window "载入" opens.
    void setImportWindow(QDialog* window);

protected:
    // The lookup of one item, a waiting line (never blank: blank lines go
    // without a request); ends with finishItem() or storeItem(). The item is
    // its requests' context.
    virtual void lookUp(ItemRun* run, const PassItem& item) = 0;
    // Ends the item as its reply says: kept and tried again, or kept and the
    // pass stopped, when the reply did not settle it; else its row stored.
    void finishItem(ItemRun* run, const LookupReply& reply, const std::function<StoreRow()>& row);
    // Ends the item with its row, stored as soon as the items taken before it
    // are; `saved`: answered without a request of its own. Every row keeps the
    // link to the sheet row its line came from and says what the lookup came
    // to: found, not found, or failed with `failedBecause`.
    void storeItem(ItemRun* run, StoreRow row, bool saved = false, const QString& failedBecause = QString());
    // The kept sheet row the item's line came from (its id), or empty.
    QString sourceOf(const PassItem& item) const;

    const AppContext& context() const { return m_context; }
    // The key as the key selector holds it (untrimmed).
    QString keyText() const;
    // The key the next request goes out with: the first of the selector's keys not spent today.
    QString key() const;
    // The key of the image addresses stored with a row (untrimmed, as the selector holds one key).
    QString imageKeyText() const;
    // Where the tab's own boxes go: the grid's button strip, before its closing stretch.
    void addToStrip(QWidget* widget);

private:
    void send(ItemRun* item) override { lookUp(item, item->item()); }
    // The grid shows the rows just stored: at once, or soon.
    void showStoredRows(bool later);
    // Items allowed in flight: half a second of the key's pace.
    int itemsAllowedInFlight() const;

    LookupTabDescription m_desc;
    AppContext m_context;
    InputListPanel* m_inputs = nullptr;
    ResultGridPanel* m_gridPanel = nullptr;
    StoreViewModel* m_model = nullptr;
    ResultGrid* m_grid = nullptr;
    PassBar* m_passBar = nullptr;
    ListPass* m_listPass = nullptr;
    QTimer* m_showRows = nullptr;
};
