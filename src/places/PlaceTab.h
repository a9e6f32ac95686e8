#pragma once

// The tab "周边查询": the input panel sPanel16, the start button sSpeedButton42,
// the place grid DBGridEh3 with the keyword panel sPanel19 over it, and the
// place pass: a count request, then one page of results per tick of Timer9
// (the hidden step sSpeedButton50), each entry a row of t_place shown at once.

#include "PlaceSearch.h"
#include "core/PassStep.h"
#include "widgets/AppContext.h"

#include <QWidget>

#include <optional>

class BatchPass;
class KeywordTree;
class PassRun;
class PlaceInputs;
class QLabel;
class QPushButton;
class QTimer;
class ResultGridPanel;
class ServiceSession;
class StoreViewModel;

class PlaceTab : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceTab(const AppContext& context, QWidget* parent = nullptr);

    ResultGridPanel* gridPanel() const { return m_gridPanel; }
    PlaceInputs* inputs() const { return m_inputs; }
    KeywordTree* keywordPanel() const { return m_keywords; }
    BatchPass* pass() const { return m_pass; }
    int pageNumber() const { return m_page; }
    int lastPageNumber() const { return m_lastPage; }

    // First show: the keyword history.
    void loadHistory();
    // The circle centre from row `row` of a forward or reverse view (its
    // baiduLatitude, baiduLongitude and baiduaddress); nothing without such a row.
    void takeCentre(const StoreViewModel* view, int row);

    void sSpeedButton42Click();
    // Stores a page's rows one by one, each with the next id and the grid
    // refreshed at once, in one transaction; stops at the first row the store
    // refuses, the rows before it kept.
    PassStep storePage(const QVector<StoreRow>& rows);

private:
    bool startGuard();
    void pageStep(PassRun* run);
    void countStep(PassRun* run, ServiceSession& session, const PlaceQuery& query);
    // What a reply that brought nothing to store makes the pass do; nothing
    // when it answered.
    std::optional<PassStep> unanswered(const LookupReply& reply) const;
    void becameIdle();

    AppContext m_context;
    PlaceInputs* m_inputs = nullptr;
    KeywordTree* m_keywords = nullptr;
    ResultGridPanel* m_gridPanel = nullptr;
    QPushButton* sSpeedButton42 = nullptr; // 开始查询
    QPushButton* sSpeedButton50 = nullptr; // the page step, hidden
    QLabel* sLabel30 = nullptr;            // 正在查询
    QTimer* Timer9 = nullptr;
    BatchPass* m_pass = nullptr;
    bool m_counted = false; // the count request of the pass has answered
    int m_page = 0;
    int m_lastPage = -1;
};
