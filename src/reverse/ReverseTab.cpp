#include "ReverseTab.h"
#include "ReverseGrid.h"

#include "ReverseLookup.h"
#include "widgets/HistoryBox.h"
#include "widgets/ListActions.h"
#include "widgets/ResultGrid.h"
#include "widgets/ResultGridPanel.h"
#include "core/StoreViewModel.h"
#include "core/TextList.h"
#include "core/TextListModel.h"
#include "maps/RowImageAddress.h"
#include "service/MapServiceClient.h"
#include "service/ServiceConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString ReverseTable = QStringLiteral("t_ingeocoding");
}

ReverseTab::ReverseTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ReverseTab"));
    m_lines = new TextListModel(this);

    // Input side: entry box, buttons, coordinate list.
    auto* input = new QWidget(this);
    sComboBox3 = new QComboBox(input);
    sComboBox3->setObjectName(QStringLiteral("sComboBox3"));
    m_entry = new HistoryBox(sComboBox3, QStringLiteral("格式：纬度值,经度值"),
                             context.dataDir.file(QStringLiteral("inGeocoding.txt")), this);
    QPalette darkGrey = sComboBox3->lineEdit()->palette();
    darkGrey.setColor(QPalette::Text, QColor(58, 58, 58));
    sComboBox3->lineEdit()->setPalette(darkGrey);

    sSpeedButton10 = ListActions::makeButton("sSpeedButton10", QStringLiteral("添加"), input);
    sSpeedButton11 = ListActions::makeButton("sSpeedButton11", QStringLiteral("载入"), input);
    sSpeedButton13 = ListActions::makeButton("sSpeedButton13", QStringLiteral("去重"), input);
    sSpeedButton13->setToolTip(QStringLiteral("删除重复数据"));
    sSpeedButton32 = ListActions::makeButton("sSpeedButton32", QStringLiteral("删除"), input);
    sSpeedButton35 = ListActions::makeButton("sSpeedButton35", QStringLiteral("清空"), input);
    sSpeedButton33 = ListActions::makeButton("sSpeedButton33", QStringLiteral("保存"), input);

    sListBox2 = ListActions::makeListBox(QStringLiteral("sListBox2"), m_lines, input);
    sListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sListBox2->installEventFilter(this);

    PopupMenu4 = new QMenu(input);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    ListActions::addButtonItem(PopupMenu4, QStringLiteral("N32"), sSpeedButton10);
    ListActions::addButtonItem(PopupMenu4, QStringLiteral("N33"), sSpeedButton11);
    PopupMenu4->addSeparator();
    ListActions::addButtonItem(PopupMenu4, QStringLiteral("N35"), sSpeedButton13);
    PopupMenu4->addSeparator();
    ListActions::addButtonItem(PopupMenu4, QStringLiteral("N37"), sSpeedButton32);
    ListActions::addButtonItem(PopupMenu4, QStringLiteral("N38"), sSpeedButton35);
    PopupMenu4->addSeparator();
    ListActions::addButtonItem(PopupMenu4, QStringLiteral("N40"), sSpeedButton33);
    ListActions::popupOnRightPress(sListBox2, PopupMenu4);

    // The hidden hand-offs: the item step and "保存输入".
    sPanel13 = new QWidget(input);
    sPanel13->setObjectName(QStringLiteral("sPanel13"));
    sSpeedButton15 = ListActions::makeButton("sSpeedButton15", QStringLiteral("反经纬度查询"), sPanel13);
    sSpeedButton14 = ListActions::makeButton("sSpeedButton14", QStringLiteral("保存输入"), sPanel13);
    sPanel13->hide();

    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(sComboBox3, 1);
    entryRow->addWidget(sSpeedButton10);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {sSpeedButton11, sSpeedButton13, sSpeedButton32, sSpeedButton35, sSpeedButton33})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* inputLayout = new QVBoxLayout(input);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->addLayout(entryRow);
    inputLayout->addLayout(buttons);
    inputLayout->addWidget(sListBox2, 1);

    // Result side: the order box and the grid.
    auto* results = new QWidget(this);
    sCheckBox1 = new QCheckBox(QStringLiteral("纬-经"), results);
    sCheckBox1->setObjectName(QStringLiteral("sCheckBox1"));
    sCheckBox1->setToolTip(QStringLiteral("按纬-经格式查询"));
    m_gridPanel = new ResultGridPanel(GridTables::reverseGrid(), context, results);
    m_model = m_gridPanel->viewModel();
    m_grid = m_gridPanel->grid();
    QHBoxLayout* strip = m_gridPanel->strip();
    strip->insertSpacing(strip->count() - 1, 16);
    strip->insertWidget(strip->count() - 1, sCheckBox1);
    auto* resultLayout = new QVBoxLayout(results);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(m_gridPanel, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(input);
    splitter->addWidget(results);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({360, 1000});

    sLabel8 = new QLabel(QStringLiteral("正在查询中...."), this);
    sLabel8->setObjectName(QStringLiteral("sLabel8"));
    sLabel8->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    sLabel8->hide();
    sSpeedButton4 = ListActions::makeButton("sSpeedButton4", BatchPass::idleCaption(), this);
    sSpeedButton4->setMinimumHeight(36);
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setInterval(100);
    Timer5->setSingleShot(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(sLabel8);
    bottom->addWidget(sSpeedButton4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    m_pass = new BatchPass(sSpeedButton4, sLabel8, Timer5, QStringLiteral("您好，反经纬度已经查询完毕"), this, this);
    m_pass->setHideBusyOnStop(false);
    m_pass->setStep([this] { return itemStep(); });

    connect(sSpeedButton4, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton4Click);
    connect(Timer5, &QTimer::timeout, this, &ReverseTab::Timer5Timer);
    connect(sSpeedButton15, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton15Click);
    connect(sSpeedButton10, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton10Click);
    connect(sSpeedButton14, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton14Click);
    connect(sSpeedButton11, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton11Click);
    connect(sSpeedButton13, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton13Click);
    connect(sSpeedButton32, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton32Click);
    connect(sSpeedButton35, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton35Click);
    connect(sSpeedButton33, &QAbstractButton::clicked, this, &ReverseTab::sSpeedButton33Click);
    connect(m_entry, &HistoryBox::enterPressed, this, &ReverseTab::sSpeedButton10Click);
}

// ---- start-up and close ----

void ReverseTab::loadHistory()
{
    m_entry->loadHistory();
}

void ReverseTab::openView()
{
    m_gridPanel->openView();
}

bool ReverseTab::loadPendingList()
{
    const QString path = m_context.dataDir.file(QStringLiteral("ll.txt"));
    if (!QFile::exists(path))
        return true;
    QStringList items;
    if (!TextList::load(path, &items))
        return false;
    m_lines->setItems(items);
    return true;
}

bool ReverseTab::savePendingList()
{
    return TextList::save(m_context.dataDir.file(QStringLiteral("ll.txt")), m_lines->items());
}

// ---- the coordinate list ----

void ReverseTab::sSpeedButton10Click()
{
    // The text is not checked: the pass drops lines without a comma.
    m_entry->addEntryTo(m_lines);
}

void ReverseTab::sSpeedButton14Click()
{
    m_entry->remember(sComboBox3->currentText());
}

void ReverseTab::sSpeedButton11Click()
{
    if (m_importWindow)
        m_importWindow->exec();
}

void ReverseTab::sSpeedButton13Click()
{
    m_lines->deduplicate();
}

void ReverseTab::sSpeedButton32Click()
{
    ListActions::removeSelected(sListBox2, m_lines);
}

void ReverseTab::sSpeedButton35Click()
{
    m_lines->clear();
}

void ReverseTab::sSpeedButton33Click()
{
    ListActions::saveAs(this, m_lines->items());
}

bool ReverseTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sListBox2 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        sSpeedButton32Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the pass ----

void ReverseTab::sSpeedButton4Click()
{
    m_pass->startStopClick();
}

void ReverseTab::Timer5Timer()
{
    m_pass->tick();
}

void ReverseTab::sSpeedButton15Click()
{
    m_pass->runStep();
}

BatchPass::Step ReverseTab::itemStep()
{
    savePendingList();
    if (m_pass->stopRequested() || m_lines->isEmpty())
        return BatchPass::Step::finished();
    const RowMapSize mapSize = RowMapSize::load(m_context.dataDir);

    // The line is tagged so that the tick removes the line it processed, even
    // when the list changes while the request waits.
    const quint64 lineTag = m_lines->tag(0);
    const auto point = ReverseLookup::parseLine(m_lines->at(0), sCheckBox1->isChecked());
    auto consumed = [&] {
        m_lines->removeTagged(lineTag);
        return m_lines->isEmpty() ? BatchPass::Step::finished() : BatchPass::Step::next();
    };
    if (!point)
        return consumed();   // no comma: dropped without a request or a row

    const QString keyText = m_context.keyText ? m_context.keyText() : QString();
    const ServiceConfig service = ServiceConfig::load(m_context.dataDir);
    const ReverseAnswer answer = ReverseLookup::resolve(service.baseUrl(), *point, MapServiceClient::accessKey(keyText));
    if (const auto step = BatchPass::unanswered(answer.reply))
        return *step;   // the line stays first: tried again, or the pass stops

    StoreRow row{
        {QStringLiteral("baiduLatitude"), point->lat},
        {QStringLiteral("baiduLongitude"), point->lng},
    };
    if (answer.found) {
        row += {
            {QStringLiteral("baidulnglat"), point->lng + QLatin1Char(',') + point->lat},
            {QStringLiteral("baiduaddress"), answer.formattedAddress},
            {QStringLiteral("baidubusiness"), answer.business},
            {QStringLiteral("baiduprovince"), answer.province},
            {QStringLiteral("baiducity"), answer.city},
            {QStringLiteral("baidudistrict"), answer.district},
            {QStringLiteral("baidustreet"), answer.street},
            {QStringLiteral("baidustreetnumber"), answer.streetNumber},
            {QStringLiteral("baiducitycode"), answer.cityCode},
            {QStringLiteral("baidumap"), RowImageAddress::staticMap(service.baseUrl(), point->lng, point->lat, mapSize)},
            {QStringLiteral("baidupanorama"),
             RowImageAddress::panorama(service.baseUrl(), point->lng, point->lat, mapSize, keyText)},
        };
    } else {
        // A no-result row: the two parts only; the panorama stays null.
        for (const char* column : {"baidulnglat", "baiduaddress", "baidubusiness", "baiduprovince", "baiducity",
                                   "baidudistrict", "baidustreet", "baidustreetnumber", "baiducitycode", "baidumap"})
            row.append({QLatin1String(column), QString()});
    }
    if (!m_context.store->insertWithNextId(ReverseTable, std::move(row))) {
        // A result that cannot be stored is not consumed: the line stays first.
        return BatchPass::Step::stopped(m_context.store->lastFailure().text());
    }
    m_model->refresh();
    return consumed();
}
