#include "ReverseTab.h"

#include "ReverseGrid.h"
#include "ReverseLookup.h"
#include "ReverseRows.h"
#include "core/PassItem.h"
#include "core/TextListModel.h"
#include "maps/RowImageAddress.h"
#include "service/MapServiceClient.h"
#include "service/ServiceConfig.h"
#include "widgets/BatchPass.h"
#include "widgets/InputListPanel.h"
#include "widgets/PassBar.h"
#include "widgets/ResultGridPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
const QString ReverseTable = QStringLiteral("t_ingeocoding");

InputListSpec coordinateList()
{
    InputListSpec s;
    s.entryBox = QStringLiteral("sComboBox3");
    s.placeholder = QStringLiteral("格式：纬度值,经度值");
    s.historyFile = QStringLiteral("inGeocoding.txt");
    s.darkEntryText = true;
    s.add = {QStringLiteral("sSpeedButton10"), {}};
    s.load = {QStringLiteral("sSpeedButton11"), {}};
    s.dedupe = {QStringLiteral("sSpeedButton13"), QStringLiteral("删除重复数据")};
    s.remove = {QStringLiteral("sSpeedButton32"), {}};
    s.clear = {QStringLiteral("sSpeedButton35"), {}};
    s.save = {QStringLiteral("sSpeedButton33"), {}};
    s.saveInput = {QStringLiteral("sSpeedButton14"), {}};
    s.menu = QStringLiteral("PopupMenu4");
    s.menuItems = QStringList{"N32", "N33", "N35", "N37", "N38", "N40"};
    s.lists = {{QStringLiteral("sListBox2"), QStringLiteral("ll.txt"), {}, true, 1}};
    return s;
}

PassBarSpec reversePass()
{
    // The reverse pass leaves its busy label up when a stop ends it.
    return {QStringLiteral("sSpeedButton4"), QStringLiteral("sLabel8"), QStringLiteral("Timer5"), 100,
            QStringLiteral("sSpeedButton15"), QStringLiteral("反经纬度查询"),
            QStringLiteral("您好，反经纬度已经查询完毕"), false};
}
} // namespace

ReverseTab::ReverseTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ReverseTab"));
    m_inputs = new InputListPanel(coordinateList(), context.dataDir, this);
    m_passBar = new PassBar(reversePass(), this);
    m_passBar->pass()->setStep([this](PassRun* run) { itemStep(run); });

    // The hidden hand-offs, the item step and "保存输入", sit on the hidden panel sPanel13.
    auto* sPanel13 = new QWidget(m_inputs);
    sPanel13->setObjectName(QStringLiteral("sPanel13"));
    m_passBar->stepButton()->setParent(sPanel13);
    m_inputs->saveInputButton()->setParent(sPanel13);
    sPanel13->hide();

    // Result side: the order box and the grid.
    auto* results = new QWidget(this);
    latFirstCheck = new QCheckBox(QStringLiteral("纬-经"), results);
    latFirstCheck->setObjectName(QStringLiteral("sCheckBox1"));
    latFirstCheck->setToolTip(QStringLiteral("按纬-经格式查询"));
    m_gridPanel = new ResultGridPanel(GridTables::reverseGrid(), context, results);
    m_model = m_gridPanel->viewModel();
    m_grid = m_gridPanel->grid();
    QHBoxLayout* strip = m_gridPanel->strip();
    strip->insertSpacing(strip->count() - 1, 16);
    strip->insertWidget(strip->count() - 1, latFirstCheck);
    auto* resultLayout = new QVBoxLayout(results);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(m_gridPanel, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_inputs);
    splitter->addWidget(results);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({360, 1000});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_passBar);
}

TextListModel* ReverseTab::lines() const
{
    return m_inputs->list(0);
}

HistoryBox* ReverseTab::entry() const
{
    return m_inputs->entry();
}

void ReverseTab::setImportWindow(QDialog* window)
{
    m_inputs->setImportWindow(window);
}

// ---- start-up and close ----

void ReverseTab::loadHistory()
{
    m_inputs->loadHistory();
}

void ReverseTab::openView()
{
    m_gridPanel->openView();
}

bool ReverseTab::loadPendingList()
{
    return m_inputs->loadPending();
}

bool ReverseTab::savePendingList()
{
    return m_inputs->savePending();
}

// ---- the pass ----

void ReverseTab::itemStep(PassRun* run)
{
    m_inputs->savePending();
    if (m_passBar->pass()->stopRequested() || lines()->isEmpty()) {
        run->finish(PassStep::finished());
        return;
    }

    const PassItem item(lines());
    const auto point = ReverseLookup::parseLine(item.line(), latFirstCheck->isChecked());
    if (!point) {
        run->finish(item.consume());   // no comma: dropped without a request or a row
        return;
    }

    const QString keyText = m_context.keyText ? m_context.keyText() : QString();
    const ServiceConfig service = ServiceConfig::load(m_context.dataDir);
    const RowImages images{service.baseUrl(), RowMapSize::load(m_context.dataDir), keyText};
    ReverseLookup::resolve(service.baseUrl(), *point, MapServiceClient::accessKey(keyText), run,
                           run->guard([this, run, item, point = *point, images](const ReverseAnswer& answer) {
                               if (const auto step = answer.reply.unansweredStep()) {
                                   run->finish(*step);   // the line stays first: tried again, or the pass stops
                                   return;
                               }
                               run->finish(item.store(m_context.store, ReverseTable,
                                                      ReverseRows::of(point, answer, images), m_model));
                           }));
}
