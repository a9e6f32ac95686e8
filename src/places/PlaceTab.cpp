#include "PlaceTab.h"

#include "KeywordTree.h"
#include "PlaceGrid.h"
#include "PlaceInputs.h"
#include "core/ResultStore.h"
#include "core/StoreColumns.h"
#include "core/StoreViewModel.h"
#include "service/MapServiceClient.h"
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
    Timer9 = new QTimer(this);
    Timer9->setObjectName(QStringLiteral("Timer9"));
    Timer9->setInterval(500);
    Timer9->setSingleShot(true);

    // The busy label is the grid panel's: the map pages say "正在查询" there too.
    const GridDescription& desc = m_gridPanel->description();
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
    start->addWidget(progressBar);
    start->addWidget(progressLabel);
    auto* top = new QHBoxLayout;
    top->addWidget(m_inputs, 1);
    top->addLayout(start);
    // The keyword panel covers the grid area while it is shown.
    auto* area = new QGridLayout;
    area->addWidget(m_gridPanel, 0, 0);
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
    if (!view || row < 0 || row >= view->rowCount())
        return;
    // A forward or a reverse row: both tables name these columns alike.
    namespace Source = StoreColumns::Geocoding;
    const auto text = [&](QLatin1String field) {
        const int column = view->columnOf(field);
        return column < 0 ? QString() : view->value(row, column).toString();
    };
    m_inputs->setCentre(text(Source::Latitude), text(Source::Longitude), text(Source::Address));
}

void PlaceTab::sSpeedButton42Click()
{
    const bool wasIdle = m_pass->isIdle();
    m_pass->startStopClick();
    if (wasIdle && !m_pass->isIdle()) {
        // The count request goes at once; the pages follow tick by tick.
        sLabel30->show();
        m_pass->runStep();
    }
}

bool PlaceTab::startGuard()
{
    m_keywords->hide();
    if (!m_inputs->area()) {
        MessageBox::information(this, window()->windowTitle(), QStringLiteral("请选择查询区域类型"));
        return false;
    }
    if (m_context.storeReady && !m_context.storeReady(this))
        return false;
    m_page = 0;
    m_counted = false;
    m_inputs->setEnabled(false);
    return true;
}

void PlaceTab::becameIdle()
{
    m_inputs->setEnabled(true);
    m_page = 0;
    m_counted = false;
}

std::optional<PassStep> PlaceTab::unanswered(const LookupReply& reply) const
{
    if (PlaceSearch::isFailedStatus(reply))
        return PassStep::stopped(PlaceSearch::failedText(reply));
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
        m_lastPage = PlaceSearch::lastPage(count.total.value_or(0), area);
        m_counted = true;
        run->finish(PassStep::next());
    }));
}

PassStep PlaceTab::storePage(const QVector<StoreRow>& rows)
{
    StoreViewModel* view = m_gridPanel->viewModel();
    const Outcome stored =
        m_context.store->insertEachWithNextId(m_gridPanel->description().table, rows, [view] { view->refresh(); });
    return stored ? PassStep::next() : PassStep::stopped(stored.failure().text());
}

void PlaceTab::pageStep(PassRun* run)
{
    const QString keyText = m_context.keyText ? m_context.keyText() : QString();
    const PlaceQuery query = m_inputs->query(MapServiceClient::accessKey(keyText));
    if (!m_counted) {
        countStep(run, *m_context.session, query);
        return;
    }
    if (m_lastPage < m_page) {
        run->finish(PassStep::finished());
        return;
    }
    const RowImages images{m_context.session->settings().baseUrl(), RowMapSize::load(m_context.dataDir), keyText};
    PlaceSearch::page(*m_context.session, query, m_page, PlaceSearch::searchColumns(query), m_inputs->keywordAsType(),
                      images, run, run->guard([this, run](const PlacePage& page) {
                          if (const auto step = unanswered(page.reply)) {
                              run->finish(*step);
                              return;
                          }
                          const PassStep stored = storePage(page.rows);
                          if (stored.kind == PassStep::Stopped) {
                              run->finish(stored);
                              return;
                          }
                          ++m_page;
                          run->finish(PassStep::next());
                      }));
}
