#pragma once

// The tab "反查经纬度": the coordinate entry box with its history, the
// coordinate list with its buttons and menu, the order box "纬-经", the reverse
// result grid DBGridEh2, and the reverse lookup pass that turns the waiting
// lines into addresses one per tick of Timer5.

#include "widgets/AppContext.h"

#include <QWidget>

class HistoryBox;
class InputListPanel;
class PassBar;
class PassRun;
class QCheckBox;
class QDialog;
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
    InputListPanel* inputs() const { return m_inputs; }
    PassBar* passBar() const { return m_passBar; }
    TextListModel* lines() const;
    HistoryBox* entry() const;
    void setImportWindow(QDialog* window);

private:
    void itemStep(PassRun* run);

    AppContext m_context;
    InputListPanel* m_inputs = nullptr;
    ResultGridPanel* m_gridPanel = nullptr;
    StoreViewModel* m_model = nullptr;
    ResultGrid* m_grid = nullptr;
    PassBar* m_passBar = nullptr;
    QCheckBox* latFirstCheck = nullptr;   // sCheckBox1 "纬-经"
};
