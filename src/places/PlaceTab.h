#pragma once

// The tab "周边查询": the input panel sPanel16, the start button sSpeedButton42,
// the place grid DBGridEh3 with the keyword panel sPanel19 over it, and the
// place pass: a count request, then one page of results per tick of Timer9
// (the hidden step sSpeedButton50), each entry a row of t_place shown at once.
//
// A pass searches what the inputs said at its start. A search that stopped or
// failed before its last page can go on from its next page ("继续查询",
// continueSearchButton) with the same keyword and area; a place the store
// already holds for the same search is not stored again. A search that finds
// as many results as the service pages through ends with a word that it was
// cut short.

#include "PlaceSearch.h"
#include "core/PassStep.h"
#include "widgets/AppContext.h"

#include <QSet>
#include <QString>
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
    // "继续查询": the last search from its next page.
    void continueSearchButtonClick();
    bool canContinue() const { return m_resume.has_value(); }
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
    // Starts the pass and sends its first request at once.
    void startNow();
    // The search of the pass with the key of the moment.
    PlaceQuery currentQuery() const;

    // Where a stopped or failed search goes on.
    struct Resume
    {
        PlaceQuery query;
        bool keywordAsType = false;
        int nextPage = 0;
        int lastPage = -1;
        bool capped = false;
    };

    AppContext m_context;
    PlaceInputs* m_inputs = nullptr;
    KeywordTree* m_keywords = nullptr;
    ResultGridPanel* m_gridPanel = nullptr;
    QPushButton* sSpeedButton42 = nullptr;   // 开始查询
    QPushButton* sSpeedButton50 = nullptr;   // the page step, hidden
    QPushButton* m_continueButton = nullptr; // continueSearchButton "继续查询"
    QLabel* sLabel30 = nullptr;              // 正在查询
    QTimer* Timer9 = nullptr;
    BatchPass* m_pass = nullptr;
    bool m_counted = false; // the count request of the pass has answered
    int m_page = 0;
    int m_lastPage = -1;
    PlaceQuery m_query; // the search of the pass, as its start read it
    bool m_keywordAsType = false;
    bool m_capped = false;   // the service cut the search short
    bool m_resuming = false; // the start under way goes on with m_resume
    std::optional<Resume> m_resume;
    std::optional<QSet<QString>> m_known; // the places of the pass's search in the store
};
