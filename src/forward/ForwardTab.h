#pragma once

// The tab "reviv": the address entry box with its history, the address list and
// its other-info list with their buttons and menu, the city prefix and the
// coordinate-order boxes, the forward result grid DBGridEh1, and the forward
// lookup pass that resolves the waiting addresses one per tick of Timer1.

#include "widgets/AppContext.h"
#include "widgets/BatchPass.h"
#include "core/ResultStore.h"

#include <QWidget>

class HistoryBox;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QTimer;
class ResultGrid;
class ResultGridPanel;
class StoreViewModel;
class TextListModel;

class ForwardTab : public QWidget
{
    Q_OBJECT

public:
    explicit ForwardTab(const AppContext& context, QWidget* parent = nullptr);

    // First show: "纬-经", the city box's items, "定位" and the city box's text
    // (a restored tick counts as a click). Each file gives up on its first error.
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
    ResultGrid* grid() const { return m_grid; }
    ResultGridPanel* gridPanel() const { return m_gridPanel; }
    TextListModel* addresses() const { return m_addresses; }
    TextListModel* otherInfo() const { return m_otherInfo; }
    HistoryBox* entry() const { return m_entry; }
    // The address import window "载入" opens.
    void setImportWindow(QDialog* window) { m_importWindow = window; }

    // The pass: start/stop button, tick and item step.
    void sSpeedButton1Click();
    void Timer1Timer();
    void sSpeedButton7Click();

    // The address lists.
    void sSpeedButton2Click();   // 添加
    void sSpeedButton8Click();   // 保存输入 (hidden)
    void sSpeedButton3Click();   // 载入
    void sSpeedButton12Click();  // 去重
    void sSpeedButton30Click();  // 删除
    void sSpeedButton34Click();  // 清空
    void sSpeedButton31Click();  // 保存
    void sListBox1KeyDown();     // Delete
    void sListBox1Click(int row);
    void sListBox4Click(int row);

    // City prefix and coordinate order.
    void sCheckBox2Click();
    void sCheckBox3Click();
    void sComboBox4Select();
    // Fetches the IP-location page and puts the located city into the city box.
    void locate();

    // Parts of the item step, public for the benchmarks.
    bool saveSnapshot();
    bool storeRow(StoreRow row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BatchPass::Step itemStep();
    QWidget* buildInputPanel();
    QWidget* buildResultPanel();

    AppContext m_context;
    StoreViewModel* m_model = nullptr;
    ResultGrid* m_grid = nullptr;
    ResultGridPanel* m_gridPanel = nullptr;
    BatchPass* m_pass = nullptr;
    TextListModel* m_addresses = nullptr;
    TextListModel* m_otherInfo = nullptr;
    HistoryBox* m_entry = nullptr;
    QDialog* m_importWindow = nullptr;

    QComboBox* sComboBox1 = nullptr;
    QListView* sListBox1 = nullptr;
    QListView* sListBox4 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QPushButton* sSpeedButton2 = nullptr;
    QPushButton* sSpeedButton3 = nullptr;
    QPushButton* sSpeedButton8 = nullptr;
    QPushButton* sSpeedButton12 = nullptr;
    QPushButton* sSpeedButton30 = nullptr;
    QPushButton* sSpeedButton31 = nullptr;
    QPushButton* sSpeedButton34 = nullptr;
    QComboBox* sComboBox4 = nullptr;
    QCheckBox* sCheckBox3 = nullptr;
    QCheckBox* sCheckBox2 = nullptr;
    QPushButton* sSpeedButton1 = nullptr;
    QPushButton* sSpeedButton7 = nullptr;
    QLabel* sLabel3 = nullptr;
    QTimer* Timer1 = nullptr;
};
