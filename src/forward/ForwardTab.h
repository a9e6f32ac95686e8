#pragma once

// The tab "reviv": the address entry box with its history, the address list and
// its other-info list with their buttons and menu, the city prefix and the
// coordinate-order boxes, the forward result grid DBGridEh1, and the forward
// lookup pass that resolves the waiting addresses one per tick of Timer1.

#include "widgets/AppContext.h"

#include <QWidget>

class HistoryBox;
class InputListPanel;
class PassBar;
class PassRun;
class QCheckBox;
class QComboBox;
class QDialog;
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
    InputListPanel* inputs() const { return m_inputs; }
    PassBar* passBar() const { return m_passBar; }
    TextListModel* addresses() const;
    TextListModel* otherInfo() const;
    HistoryBox* entry() const;
    // The address import window "载入" opens.
    void setImportWindow(QDialog* window);

    // City prefix and coordinate order.
    void sCheckBox2Click();
    void sCheckBox3Click();
    void sComboBox4Select();
    // Fetches the IP-location page and puts the located city into the city box.
    void locate();

private:
    void itemStep(PassRun* run);
    QWidget* buildResultPanel();

    AppContext m_context;
    InputListPanel* m_inputs = nullptr;
    ResultGridPanel* m_gridPanel = nullptr;
    StoreViewModel* m_model = nullptr;
    ResultGrid* m_grid = nullptr;
    PassBar* m_passBar = nullptr;

    QComboBox* cityPrefixBox = nullptr;    // sComboBox4
    QCheckBox* cityPrefixCheck = nullptr;  // sCheckBox3 "定位"
    QCheckBox* latFirstCheck = nullptr;    // sCheckBox2 "纬-经"
};
