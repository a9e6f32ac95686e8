/*
 * Builds the place tab and drives its pass. The constructor wires the inputs, grid panel and
 * keyword panel to a BatchPass, with startGuard as its start guard and pageStep as its step. At
 * start a pass fixes its query and page position, taken either fresh from the inputs or from
 * m_resume. Each step sends the count request or page m_page, and each reply goes through
 * unanswered to choose between a retry, the next key, a wait or a stop. Page rows go through
 * storePage, which skips places already stored for the same search. When the pass goes idle,
 * becameIdle records where an unfinished search can go on.
 */
#include "PlaceTab.h"

#include "KeywordTree.h"
#include "PlaceGrid.h"
#include "PlaceInputs.h"
#include "StoredPlaces.h"
#include "core/ResultStore.h"
#include "core/StoreColumns.h"
#include "core/StoreViewModel.h"
#include "service/MapServiceClient.h"
#include "service/QuotaRule.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"
#include "widgets/MessageBox.h"
#include "widgets/ResultGridPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PlaceTab::PlaceTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("PlaceTab"));
    // The keyword history lives in sComboBox5.txt in the data directory.
    m_inputs = new PlaceInputs(context.dataDir.file(QStringLiteral("sComboBox5.txt")), this);
    m_gridPanel = new ResultGridPanel(Descriptions::placeGrid(), context, this);
    m_keywords = new KeywordTree(this);
    m_keywords->hide();

    sSpeedButton42 = new QPushButton(BatchPass::idleCaption(), this);
    sSpeedButton42->setObjectName(QStringLiteral("sSpeedButton42"));
    sSpeedButton42->setMinimumHeight(48);
    // The hidden page step; its caption is Chinese like every other one.
    sSpeedButton50 = new QPushButton(QStringLiteral("查询周边"), this);
    sSpeedButton50->setObjectName(QStringLiteral("sSpeedButton50"));
    sSpeedButton50->hide();
    m_continueButton = new QPushButton(QStringLiteral("继续查询"), this);
    m_continueButton->setObjectName(QStringLiteral("continueSearchButton"));
    m_continueButton->setToolTip(QStringLiteral("从停止或失败的那一页接着查询上次的关键词和区域"));
    m_continueButton->setEnabled(false);
    Timer9 = new QTimer(this);
    Timer9->setObjectName(QStringLiteral("Timer9"));
    Timer9->setInterval(500);
    Timer9->setSingleShot(true);

    // The busy label is the grid panel's: the map pages say "正在查询" there too.
    const GridDescription& desc = m_gridPanel->description();
    // A busy label the grid panel already holds under that name is reused; otherwise one is
    // created just before the strip's last item.
    sLabel30 = m_gridPanel->findChild<QLabel*>(desc.busyLabel);
    if (!sLabel30) {
        sLabel30 = new QLabel(desc.busyText, m_gridPanel);
        sLabel30->setObjectName(desc.busyLabel);
        m_gridPanel->strip()->insertWidget(m_gridPanel->strip()->count() - 1, sLabel30);
    }
    sLabel30->hide();

    m_pass = new BatchPass(sSpeedButton42, sLabel30, Timer9, QStringLiteral("周边信息查询完毕"), this, this);
    // A page that got no answer is tried again about a tick later.
    m_pass->setRetryBaseMs(500);
    m_pass->setStartGuard([this] { return startGuard(); });
    m_pass->setStep([this](PassRun* run) { pageStep(run); });
    connect(sSpeedButton42, &QAbstractButton::clicked, this, &PlaceTab::sSpeedButton42Click);
    connect(m_continueButton, &QAbstractButton::clicked, this, &PlaceTab::continueSearchButtonClick);
    connect(sSpeedButton50, &QAbstractButton::clicked, m_pass, &BatchPass::runStep);
    connect(m_pass, &BatchPass::becameIdle, this, &PlaceTab::becameIdle);
    // Progress in requests: the count, then the pages it announced.
    auto* progressLabel = new QLabel(this);
    progressLabel->setObjectName(QStringLiteral("sLabel30Progress"));
    progressLabel->hide();
    auto* progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("sLabel30Bar"));
    progressBar->setRange(0, 100);
    progressBar->hide();
    // Requests left: 1 before the count answers, then the pages not yet fetched. With lastPage 2
    // and page 0 that is 3; the value never goes below 0.
    m_pass->setProgressView([this] { return qint64(m_counted ? qMax(0, m_lastPage - m_page + 1) : 1); }, progressLabel,
                            progressBar);

    connect(m_inputs, &PlaceInputs::keywordEntered, m_keywords, &QWidget::show);
    connect(m_inputs, &PlaceInputs::startRequested, sSpeedButton42, &QAbstractButton::click);
    connect(m_keywords, &KeywordTree::chosen, this, [this](const QString& keyword) {
        m_inputs->setKeyword(keyword);
        m_keywords->hide();
    });

    auto* start = new QVBoxLayout;
    start->addWidget(sSpeedButton42);
    start->addWidget(m_continueButton);
    start->addWidget(progressBar);
    start->addWidget(progressLabel);
    auto* top = new QHBoxLayout;
    top->addWidget(m_inputs, 1);
    top->addLayout(start);
    // The keyword panel covers the grid area while it is shown.
    auto* area = new QGridLayout;
    area->addWidget(m_gridPanel, 0, 0);
    // Both widgets share cell (0, 0), so the shown keyword panel lies over the grid.
    area->addWidget(m_keywords, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(area, 1);
}

void PlaceTab::loadHistory()
{
    m_inputs->loadHistory();
}

void PlaceTab::takeCentre(const StoreViewModel* view, int row)
{
    // A missing view or an out-of-range row changes nothing.
    if (!view || row < 0 || row >= view->rowCount())
        return;
    // A forward or a reverse row: both tables name these columns alike.
    namespace Source = StoreColumns::Geocoding;
    const auto text = [&](QLatin1String field) {
        const int column = view->columnOf(field);
        // A view without one of these columns gives an empty text for it.
        return column < 0 ? QString() : view->value(row, column).toString();
    };
    m_inputs->setCentre(text(Source::Latitude), text(Source::Longitude), text(Source::Address));
}

void PlaceTab::sSpeedButton42Click()
{
    // A plain start always reads the inputs, even when a resume point exists.
    m_resuming = false;
    startNow();
}

void PlaceTab::continueSearchButtonClick()
{
    if (!m_resume || !m_pass->isIdle())
        return;
    // m_resuming stays true only while startNow runs and is cleared right after.
    m_resuming = true;
    startNow();
    m_resuming = false;
}

void PlaceTab::startNow()
{
    const bool wasIdle = m_pass->isIdle();
    // The same click starts an idle pass or stops a running one. The first request is sent only on
    // the idle-to-running change, so a stop sends nothing.
    m_pass->startStopClick();
    if (wasIdle && !m_pass->isIdle()) {
        // The count request (or the next page) goes at once; the pages follow tick by tick.
        sLabel30->show();
        m_pass->runStep();
    }
}

bool PlaceTab::startGuard()
{
    m_keywords->hide();
    if (m_resuming) {
        if (!m_context.passMayStart(this))
            return false;
        // A resumed pass is already counted, so it skips the count request and goes straight to
        // the saved page.
        m_query = m_resume->query;
        m_keywordAsType = m_resume->keywordAsType;
        m_page = m_resume->nextPage;
        m_lastPage = m_resume->lastPage;
        m_capped = m_resume->capped;
        m_counted = true;
    } else {
        const QString title = window()->windowTitle();
        // Nothing is checked against the service until the area, the keyword and, for a city, the
        // city text are present.
        if (!m_inputs->area()) {
            MessageBox::information(this, title, QStringLiteral("请选择查询区域类型"));
            return false;
        }
        // Nothing is sent for a search that names nothing.
        if (m_inputs->keyword().isEmpty()) {
            MessageBox::information(this, title, QStringLiteral("请输入查询的关键词"));
            return false;
        }
        if (m_inputs->area() == PlaceArea::City && m_inputs->cityText().isEmpty()) {
            MessageBox::information(this, title, QStringLiteral("请输入查询的城市"));
            return false;
        }
        if (!m_context.passMayStart(this))
            return false;
        // The key is left empty here; currentQuery fills in the key of the moment at each step.
        m_query = m_inputs->query(QString());
        m_keywordAsType = m_inputs->keywordAsType();
        m_page = 0;
        m_lastPage = -1;
        m_capped = false;
        m_counted = false;
    }
    // Once a pass starts, the old resume point is spent. The stored-place keys are read again for
    // the new search.
    m_resume.reset();
    m_known.reset();
    m_continueButton->setEnabled(false);
    // The finish message is reset because countStep may have appended the capped text in an
    // earlier pass.
    m_pass->setFinishMessage(QStringLiteral("周边信息查询完毕"));
    m_inputs->setEnabled(false);
    return true;
}

void PlaceTab::becameIdle()
{
    m_inputs->setEnabled(true);
    // A search that ended before its last page can go on from the page that is next.
    if (m_counted && m_page <= m_lastPage)
        m_resume = Resume{m_query, m_keywordAsType, m_page, m_lastPage, m_capped};
    m_continueButton->setEnabled(m_resume.has_value());
    m_page = 0;
    m_counted = false;
}

PlaceQuery PlaceTab::currentQuery() const
{
    PlaceQuery query = m_query;
    // The key is read at every step, so a key switched mid-pass is used for the following
    // requests.
    query.key = m_context.session->key(m_context.keyText ? m_context.keyText() : QString());
    return query;
}

std::optional<PassStep> PlaceTab::unanswered(const LookupReply& reply) const
{
    // A spent key gives way to the next at once, or the pass waits for the quota;
    // with every key spent the search fails as any refused search does.
    if (reply.kind == LookupReply::Refused && reply.status.spendsQuota()) {
        // The quota rule's step is used only when it moves to the next key or names a wait.
        // Otherwise the refused reply falls through and stops the pass as a failed status.
        const auto step = QuotaRule::stepAfter(reply, *m_context.session,
                                               m_context.keyText ? m_context.keyText() : QString(), m_pass->engine());
        if (step && (step->kind == PassStep::Next || step->waitMs >= 0))
            return step;
    }
    if (PlaceSearch::isFailedStatus(reply))
        return PassStep::stopped(PlaceSearch::failedText(reply));
    // A rejected request stops at once. A transport failure stops once attempts()+1 reaches
    // MaxPageTries (3); earlier ones go to unansweredStep for another try.
    if (reply.kind == LookupReply::Rejected
        || (reply.kind == LookupReply::TransportFailure && m_pass->attempts() + 1 >= PlaceSearch::MaxPageTries))
        return PassStep::stopped(Failure{FailureKind::Network, reply.errorString}.text());
    return reply.unansweredStep(); // no answer, or too busy: the same request at the next try
}

void PlaceTab::countStep(PassRun* run, ServiceSession& session, const PlaceQuery& query)
{
    PlaceSearch::count(session, query, run, run->guard([this, run, area = query.area](const PlaceCount& count) {
        if (const auto step = unanswered(count.reply)) {
            run->finish(*step);
            return;
        }
        // A missing total counts as 0, which gives lastPage -1, so the next step finishes without
        // fetching a page.
        m_lastPage = PlaceSearch::lastPage(count.total.value_or(0), area);
        m_counted = true;
        // The capped word is added to the finish message as soon as the count reaches MaxResults
        // (400).
        m_capped = count.total.value_or(0) >= PlaceSearch::MaxResults;
        if (m_capped)
            m_pass->setFinishMessage(QStringLiteral("周边信息查询完毕\n") + PlaceSearch::cappedText());
        run->finish(PassStep::next());
    }));
}

PassStep PlaceTab::storePage(const QVector<StoreRow>& rows)
{
    // A place the store holds for this search already (a search run again, or
    // gone on after a stop) is not stored twice. The store is asked once per
    // pass; the pass adds what it stores.
    if (!m_known) {
        // The keys are looked up by the search columns of m_query, which carry no key, so a search
        // run again under another key still matches its earlier rows.
        const Result<QSet<QString>> known = StoredPlaces::keysOf(m_context.store, PlaceSearch::searchColumns(m_query));
        if (!known)
            return PassStep::stopped(known.failure().text());
        m_known = *known;
    }
    const QVector<StoreRow> fresh = StoredPlaces::newRows(rows, *m_known);
    StoreViewModel* view = m_gridPanel->viewModel();
    const Outcome stored =
        m_context.store->insertEachWithNextId(m_gridPanel->description().table, fresh, [view] { view->refresh(); });
    if (!stored) {
        m_known.reset(); // some of the page may be stored: the store is asked again
        return PassStep::stopped(stored.failure().text());
    }
    for (const StoreRow& row : fresh)
        m_known->insert(StoredPlaces::keyOf(row));
    return PassStep::next();
}

void PlaceTab::pageStep(PassRun* run)
{
    const QString keyText = m_context.keyText ? m_context.keyText() : QString();
    const PlaceQuery query = currentQuery();
    if (!m_counted) {
        countStep(run, *m_context.session, query);
        return;
    }
    // Covers both the end after the last page and a count of 0 (lastPage -1).
    if (m_lastPage < m_page) {
        run->finish(PassStep::finished());
        return;
    }
    // The image addresses are built from the session's current base URL, the map size loaded from
    // the data directory, and the key text of this step.
    const RowImages images{m_context.session->settings().baseUrl(), RowMapSize::load(m_context.dataDir), keyText};
    PlaceSearch::page(*m_context.session, query, m_page, PlaceSearch::searchColumns(query), m_keywordAsType, images,
                      run, run->guard([this, run](const PlacePage& page) {
                          if (const auto step = unanswered(page.reply)) {
                              run->finish(*step);
                              return;
                          }
                          const PassStep stored = storePage(page.rows);
                          if (stored.kind == PassStep::Stopped) {
                              run->finish(stored);
                              return;
                          }
                          // The page advances only after its rows are stored, so a failed store
                          // leaves the same page as the resume point.
                          ++m_page;
                          run->finish(PassStep::next());
                      }));
}
