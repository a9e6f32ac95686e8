#pragma once

// The tab "反查经纬度": the coordinate entry box with its history, the
// coordinate list with its buttons and menu, the order box "纬-经", the reverse
// result grid DBGridEh2, and the reverse lookup pass that turns the waiting
// lines into addresses one per tick of Timer5.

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

class ReverseTab : public QWidget
{
    Q_OBJECT

public:
    explicit ReverseTab(const AppContext& context, QWidget* parent = nullptr);

    // First show, once the store is open: the entry box's history.
    void loadHistory();
    // Deferred load: the reverse view, then the waiting coordinate lines.
    void openView();
    bool loadPendingList();
    // Close, and the start of every tick: the waiting lines to db/ll.txt.
    bool savePendingList();

    StoreViewModel* viewModel() const { return m_model; }
    ResultGrid* grid() const { return m_grid; }
    ResultGridPanel* gridPanel() const { return m_gridPanel; }
    TextListModel* lines() const { return m_lines; }
    HistoryBox* entry() const { return m_entry; }
    void setImportWindow(QDialog* window) { m_importWindow = window; }

    // The pass: start/stop button, tick and item step.
    void sSpeedButton4Click();
    void Timer5Timer();
    void sSpeedButton15Click();

    // The coordinate list.
    void sSpeedButton10Click();  // 添加
    void sSpeedButton14Click();  // 保存输入 (hidden)
    void sSpeedButton11Click();  // 载入
    void sSpeedButton13Click();  // 去重
    void sSpeedButton32Click();  // 删除
    void sSpeedButton35Click();  // 清空
    void sSpeedButton33Click();  // 保存

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BatchPass::Step itemStep();

    AppContext m_context;
    StoreViewModel* m_model = nullptr;
    ResultGrid* m_grid = nullptr;
    ResultGridPanel* m_gridPanel = nullptr;
    BatchPass* m_pass = nullptr;
    TextListModel* m_lines = nullptr;
    HistoryBox* m_entry = nullptr;
    QDialog* m_importWindow = nullptr;

    QComboBox* sComboBox3 = nullptr;
    QListView* sListBox2 = nullptr;
    QMenu* PopupMenu4 = nullptr;
    QPushButton* sSpeedButton10 = nullptr;
    QPushButton* sSpeedButton11 = nullptr;
    QPushButton* sSpeedButton13 = nullptr;
    QPushButton* sSpeedButton32 = nullptr;
    QPushButton* sSpeedButton35 = nullptr;
    QPushButton* sSpeedButton33 = nullptr;
    QWidget* sPanel13 = nullptr;
    QPushButton* sSpeedButton14 = nullptr;
    QPushButton* sSpeedButton15 = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    QPushButton* sSpeedButton4 = nullptr;
    QLabel* sLabel8 = nullptr;
    QTimer* Timer5 = nullptr;
};
