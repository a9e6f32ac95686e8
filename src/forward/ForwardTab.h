#pragma once

// The tab "reviv": the address list and its other-info list, the city prefix
// and coordinate-order boxes, the forward result grid DBGridEh1, and the forward
// lookup pass that resolves the waiting addresses one per tick of Timer1.

#include "app/AppContext.h"
#include "app/BatchPass.h"
#include "app/ResultStore.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QTimer;
class ResultGrid;
class StoreViewModel;
class TextListModel;

class ForwardTab : public QWidget
{
    Q_OBJECT

public:
    ForwardTab(const AppContext& context, QWidget* parent = nullptr);

    // First show: "纬-经", the city box's items, "定位" and the city box's text.
    // Each file gives up silently on its first error.
    void restoreOptions();
    // First show, once the store is open: the address box's history.
    void loadHistory();
    // Deferred load: the forward view, then the waiting lists.
    void openView();
    bool loadPendingLists();
    // Close: the city box's text, then its items; the waiting lists.
    void saveCityText();
    bool saveCityItems();
    bool savePendingLists();

    StoreViewModel* viewModel() const { return m_model; }
    TextListModel* addresses() const { return m_addresses; }
    TextListModel* otherInfo() const { return m_otherInfo; }
    ResultGrid* grid() const { return m_grid; }

    // Start/stop button, tick and item step of the pass.
    void sSpeedButton1Click();
    void Timer1Timer();
    void sSpeedButton7Click();

    // Parts of the item step, public for the benchmarks.
    bool saveSnapshot();
    // Takes the next id, inserts the row and refreshes the view.
    bool storeRow(StoreRow row);

private:
    BatchPass::Step itemStep();
    QWidget* buildInputPanel();
    QWidget* buildResultPanel();

    AppContext m_context;
    StoreViewModel* m_model = nullptr;
    ResultGrid* m_grid = nullptr;
    BatchPass* m_pass = nullptr;

    QComboBox* sComboBox1 = nullptr;
    TextListModel* m_addresses = nullptr;
    TextListModel* m_otherInfo = nullptr;
    QListView* sListBox1 = nullptr;
    QListView* sListBox4 = nullptr;
    QComboBox* sComboBox4 = nullptr;
    QCheckBox* sCheckBox3 = nullptr;
    QCheckBox* sCheckBox2 = nullptr;
    QPushButton* sSpeedButton1 = nullptr;
    QPushButton* sSpeedButton7 = nullptr;
    QLabel* sLabel3 = nullptr;
    QTimer* Timer1 = nullptr;
};
