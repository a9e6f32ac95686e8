#include "ForwardTab.h"
#include "ForwardGrid.h"

#include "CityPrefix.h"
#include "ForwardLookup.h"
#include "widgets/HistoryBox.h"
#include "core/IniFile.h"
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
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString ForwardTable = QStringLiteral("t_geocoding");
const QString SetSection = QStringLiteral("set");
constexpr int IpLocationTimeoutMs = 10000;

bool hasNonBlankText(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            return true;
    }
    return false;
}
} // namespace

ForwardTab::ForwardTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ForwardTab"));
    m_addresses = new TextListModel(this);
    m_otherInfo = new TextListModel(this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(buildInputPanel());
    splitter->addWidget(buildResultPanel());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({420, 1000});

    sLabel3 = new QLabel(QStringLiteral("正在查询中...."), this);
    sLabel3->setObjectName(QStringLiteral("sLabel3"));
    sLabel3->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    sLabel3->hide();

    sSpeedButton1 = ListActions::makeButton("sSpeedButton1", BatchPass::idleCaption(), this);
    sSpeedButton1->setMinimumHeight(36);
    // The item step lives behind a hidden button, as the timer's hand-off.
    sSpeedButton7 = ListActions::makeButton("sSpeedButton7", QStringLiteral("查经纬度"), this);
    sSpeedButton7->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(sLabel3);
    bottom->addWidget(sSpeedButton1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    m_pass = new BatchPass(sSpeedButton1, sLabel3, Timer1, QStringLiteral("您好，经纬度已经查询完毕"), this, this);
    m_pass->setStep([this] { return itemStep(); });

    connect(sSpeedButton1, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton1Click);
    connect(sSpeedButton7, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton7Click);
    connect(Timer1, &QTimer::timeout, this, &ForwardTab::Timer1Timer);
    connect(sSpeedButton2, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton2Click);
    connect(sSpeedButton8, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton8Click);
    connect(sSpeedButton3, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton3Click);
    connect(sSpeedButton12, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton12Click);
    connect(sSpeedButton30, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton30Click);
    connect(sSpeedButton34, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton34Click);
    connect(sSpeedButton31, &QAbstractButton::clicked, this, &ForwardTab::sSpeedButton31Click);
    connect(m_entry, &HistoryBox::enterPressed, this, &ForwardTab::sSpeedButton2Click);
    connect(sListBox1, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { sListBox1Click(i.row()); });
    connect(sListBox4, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { sListBox4Click(i.row()); });
    connect(sCheckBox2, &QAbstractButton::clicked, this, &ForwardTab::sCheckBox2Click);
    connect(sCheckBox3, &QAbstractButton::clicked, this, &ForwardTab::sCheckBox3Click);
    connect(sComboBox4, qOverload<int>(&QComboBox::activated), this, &ForwardTab::sComboBox4Select);
}

QWidget* ForwardTab::buildInputPanel()
{
    auto* panel = new QWidget(this);
    sComboBox1 = new QComboBox(panel);
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    sComboBox1->setToolTip(QStringLiteral("格式：省市区县街道，支持名胜古迹、标志性建筑名称解析"));
    m_entry = new HistoryBox(sComboBox1, QStringLiteral("地址格式：省市区县街道，支持名胜古迹、标志性建筑名称解析"),
                             m_context.dataDir.file(QStringLiteral("Geocoding.txt")), this);

    sSpeedButton2 = ListActions::makeButton("sSpeedButton2", QStringLiteral("添加"), panel);
    sSpeedButton3 = ListActions::makeButton("sSpeedButton3", QStringLiteral("载入"), panel);
    sSpeedButton12 = ListActions::makeButton("sSpeedButton12", QStringLiteral("去重"), panel);
    sSpeedButton12->setToolTip(QStringLiteral("删除重复数据"));
    sSpeedButton30 = ListActions::makeButton("sSpeedButton30", QStringLiteral("删除"), panel);
    sSpeedButton30->setToolTip(QStringLiteral("Delete"));
    sSpeedButton34 = ListActions::makeButton("sSpeedButton34", QStringLiteral("清空"), panel);
    sSpeedButton31 = ListActions::makeButton("sSpeedButton31", QStringLiteral("保存"), panel);
    sSpeedButton8 = ListActions::makeButton("sSpeedButton8", QStringLiteral("保存输入"), panel);
    sSpeedButton8->hide();

    sListBox1 = ListActions::makeListBox(QStringLiteral("sListBox1"), m_addresses, panel);
    sListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sListBox1->installEventFilter(this);
    sListBox4 = ListActions::makeListBox(QStringLiteral("sListBox4"), m_otherInfo, panel);
    sListBox4->setSelectionMode(QAbstractItemView::SingleSelection);
    sListBox4->setToolTip(QStringLiteral("其他信息(双击载入)"));

    PopupMenu2 = new QMenu(panel);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    ListActions::addButtonItem(PopupMenu2, QStringLiteral("N12"), sSpeedButton2);
    ListActions::addButtonItem(PopupMenu2, QStringLiteral("N13"), sSpeedButton3);
    PopupMenu2->addSeparator();
    ListActions::addButtonItem(PopupMenu2, QStringLiteral("N15"), sSpeedButton12);
    PopupMenu2->addSeparator();
    ListActions::addButtonItem(PopupMenu2, QStringLiteral("N16"), sSpeedButton30);
    ListActions::addButtonItem(PopupMenu2, QStringLiteral("N17"), sSpeedButton34);
    PopupMenu2->addSeparator();
    ListActions::addButtonItem(PopupMenu2, QStringLiteral("N19"), sSpeedButton31);
    ListActions::popupOnRightPress(sListBox1, PopupMenu2);
    ListActions::popupOnRightPress(sListBox4, PopupMenu2);

    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(sComboBox1, 1);
    entryRow->addWidget(sSpeedButton2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {sSpeedButton3, sSpeedButton12, sSpeedButton30, sSpeedButton34, sSpeedButton31})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(sListBox1, 3);
    lists->addWidget(sListBox4, 2);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(entryRow);
    layout->addLayout(buttons);
    layout->addLayout(lists, 1);
    return panel;
}

QWidget* ForwardTab::buildResultPanel()
{
    auto* panel = new QWidget(this);
    sComboBox4 = new QComboBox(panel);
    sComboBox4->setObjectName(QStringLiteral("sComboBox4"));
    sComboBox4->setEditable(true);
    sComboBox4->setInsertPolicy(QComboBox::NoInsert);
    sComboBox4->setFixedWidth(134);

    sCheckBox3 = new QCheckBox(QStringLiteral("定位"), panel);
    sCheckBox3->setObjectName(QStringLiteral("sCheckBox3"));
    sCheckBox2 = new QCheckBox(QStringLiteral("纬-经"), panel);
    sCheckBox2->setObjectName(QStringLiteral("sCheckBox2"));

    m_gridPanel = new ResultGridPanel(GridTables::forwardGrid(), m_context, panel);
    m_model = m_gridPanel->viewModel();
    m_grid = m_gridPanel->grid();
    // The city prefix and coordinate order sit in the grid's button strip.
    QHBoxLayout* strip = m_gridPanel->strip();
    const int at = strip->count() - 1;   // before the closing stretch
    strip->insertSpacing(at, 16);
    strip->insertWidget(at + 1, sComboBox4);
    strip->insertWidget(at + 2, sCheckBox3);
    strip->insertWidget(at + 3, sCheckBox2);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gridPanel, 1);
    return panel;
}

// ---- start-up and close ----

void ForwardTab::restoreOptions()
{
    const DataDir& dir = m_context.dataDir;
    // A restored value that differs from the box acts like the user's click.
    const bool latFirst = IniFile(dir.file(QStringLiteral("setll.ini"))).boolValue(SetSection, QStringLiteral("ll"), false);
    if (latFirst != sCheckBox2->isChecked()) {
        sCheckBox2->setChecked(latFirst);
        sCheckBox2Click();
    }
    sComboBox4->clear();
    const QString itemsPath = dir.file(QStringLiteral("myposition.txt"));
    if (QFile::exists(itemsPath)) {
        QStringList items;
        if (!TextList::load(itemsPath, &items))
            return;
        sComboBox4->addItems(items);
    }
    const IniFile ini(dir.file(QStringLiteral("setposition.ini")));
    sComboBox4->setEditText(ini.value(SetSection, QStringLiteral("myposition")));
    const bool prefix = ini.boolValue(SetSection, QStringLiteral("position"), false);
    if (prefix != sCheckBox3->isChecked()) {
        sCheckBox3->setChecked(prefix);
        // The location runs from the event loop, not inside the window's show.
        QTimer::singleShot(0, this, &ForwardTab::sCheckBox3Click);
    }
}

void ForwardTab::loadHistory()
{
    m_entry->loadHistory();
}

void ForwardTab::openView()
{
    m_gridPanel->openView();
}

bool ForwardTab::loadPendingLists()
{
    const DataDir& dir = m_context.dataDir;
    const std::pair<TextListModel*, QString> lists[] = {
        {m_addresses, QStringLiteral("address.txt")},
        {m_otherInfo, QStringLiteral("elseinfor.txt")},
    };
    for (const auto& [list, name] : lists) {
        const QString path = dir.file(name);
        if (!QFile::exists(path))
            continue;
        QStringList items;
        if (!TextList::load(path, &items))
            return false;
        list->setItems(items);
    }
    return true;
}

void ForwardTab::saveCityText()
{
    IniFile::write(m_context.dataDir.file(QStringLiteral("setposition.ini")), SetSection, QStringLiteral("myposition"),
                   sComboBox4->currentText());
}

bool ForwardTab::saveCityItems()
{
    QStringList items;
    for (int i = 0; i < sComboBox4->count(); ++i)
        items.append(sComboBox4->itemText(i));
    return TextList::save(m_context.dataDir.file(QStringLiteral("myposition.txt")), items);
}

bool ForwardTab::savePendingLists()
{
    return saveSnapshot();
}

bool ForwardTab::saveSnapshot()
{
    const DataDir& dir = m_context.dataDir;
    return TextList::save(dir.file(QStringLiteral("address.txt")), m_addresses->items())
           && TextList::save(dir.file(QStringLiteral("elseinfor.txt")), m_otherInfo->items());
}

// ---- address lists ----

void ForwardTab::sSpeedButton2Click()
{
    // The other-info list is not touched: the new address has other info only
    // if that list already has a line at its position.
    m_entry->addEntryTo(m_addresses);
}

void ForwardTab::sSpeedButton8Click()
{
    m_entry->remember(sComboBox1->currentText());
}

void ForwardTab::sSpeedButton3Click()
{
    if (m_importWindow)
        m_importWindow->exec();
}

void ForwardTab::sSpeedButton12Click()
{
    // Each list is sorted and thinned on its own.
    m_addresses->deduplicate();
    m_otherInfo->deduplicate();
}

void ForwardTab::sSpeedButton30Click()
{
    const int row = sListBox1->currentIndex().row();
    if (row < 0)
        return;
    m_addresses->removeAt(row);
    m_otherInfo->removeAt(row);
}

void ForwardTab::sSpeedButton34Click()
{
    m_addresses->clear();
    m_otherInfo->clear();
}

void ForwardTab::sSpeedButton31Click()
{
    ListActions::saveAs(this, m_addresses->items());
}

void ForwardTab::sListBox1KeyDown()
{
    ListActions::removeSelected(sListBox1, m_addresses);
}

void ForwardTab::sListBox1Click(int row)
{
    if (row < m_otherInfo->count())
        sListBox4->setCurrentIndex(m_otherInfo->index(row));
}

void ForwardTab::sListBox4Click(int row)
{
    if (row < m_addresses->count())
        sListBox1->selectionModel()->setCurrentIndex(m_addresses->index(row), QItemSelectionModel::NoUpdate);
}

bool ForwardTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sListBox1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        sListBox1KeyDown();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- city prefix and coordinate order ----

void ForwardTab::sCheckBox2Click()
{
    IniFile::writeBool(m_context.dataDir.file(QStringLiteral("setll.ini")), SetSection, QStringLiteral("ll"),
                       sCheckBox2->isChecked());
}

void ForwardTab::sCheckBox3Click()
{
    IniFile::writeBool(m_context.dataDir.file(QStringLiteral("setposition.ini")), SetSection,
                       QStringLiteral("position"), sCheckBox3->isChecked());
    if (sCheckBox3->isChecked())
        locate();
}

void ForwardTab::sComboBox4Select()
{
    sComboBox4->setToolTip(sComboBox4->currentText());
}

void ForwardTab::locate()
{
    // "定位" is off while the page loads and back on however the load ends.
    sCheckBox3->setEnabled(false);
    const ServiceConfig service = ServiceConfig::load(m_context.dataDir);
    const ServiceReply page = MapServiceClient::fetchBytes(service.ipLocation, IpLocationTimeoutMs);
    sCheckBox3->setEnabled(true);
    if (!page.ok)
        return;
    const auto city = CityPrefix::extract(CityPrefix::decodePage(page.body, page.contentType));
    if (!city)
        return;
    sComboBox4->setEditText(*city);
    sComboBox4->setToolTip(*city);
}

// ---- the pass ----

bool ForwardTab::storeRow(StoreRow row)
{
    if (!m_context.store->insertWithNextId(ForwardTable, std::move(row)))
        return false;
    m_model->refresh();
    return true;
}

void ForwardTab::sSpeedButton1Click()
{
    m_pass->startStopClick();
}

void ForwardTab::Timer1Timer()
{
    m_pass->tick();
}

void ForwardTab::sSpeedButton7Click()
{
    m_pass->runStep();
}

BatchPass::Step ForwardTab::itemStep()
{
    const QString elseInfo = hasNonBlankText(m_otherInfo->items()) ? m_otherInfo->at(0) : QString();

    // Both files always hold the address in progress, so nothing is lost if the
    // program ends during the request.
    saveSnapshot();
    const RowMapSize mapSize = RowMapSize::load(m_context.dataDir);

    if (m_pass->stopRequested() || m_addresses->isEmpty())
        return BatchPass::Step::finished();

    const QString line = m_addresses->at(0);
    QString query = line.trimmed();
    if (sCheckBox3->isChecked())
        query.prepend(sComboBox4->currentText().trimmed());
    // Remember which lines this item is, so that edits made while the requests
    // wait never make it remove another line.
    const quint64 lineTag = m_addresses->tag(0);
    const quint64 infoTag = m_otherInfo->tag(0);

    const QString keyText = m_context.keyText ? m_context.keyText() : QString();
    const ServiceConfig service = ServiceConfig::load(m_context.dataDir);
    const ForwardAnswer answer =
        ForwardLookup::resolve(service.baseUrl(), query, MapServiceClient::accessKey(keyText));
    if (const auto step = BatchPass::unanswered(answer.reply))
        return *step;   // the address stays first: tried again, or the pass stops

    StoreRow row{
        {QStringLiteral("baiduaddress"), line},
        {QStringLiteral("baiduelseinfo"), elseInfo},
    };
    if (answer.found) {
        const QString lnglat = sCheckBox2->isChecked() ? answer.lat + QLatin1Char(',') + answer.lng
                                                       : answer.lng + QLatin1Char(',') + answer.lat;
        row += {
            {QStringLiteral("baiduLongitude"), answer.lng},
            {QStringLiteral("baiduLatitude"), answer.lat},
            {QStringLiteral("baidulnglat"), lnglat},
            {QStringLiteral("baiduprecise"), ForwardLookup::precisionLabel(answer.confidence)},
            {QStringLiteral("baiduconfidence"), answer.confidence},
            {QStringLiteral("baidulevel"), answer.level},
            {QStringLiteral("baiduaddressdetail"), answer.formattedAddress},
            {QStringLiteral("baidumap"),
             RowImageAddress::staticMap(service.baseUrl(), answer.lng, answer.lat, mapSize)},
            {QStringLiteral("baidupanorama"),
             RowImageAddress::panorama(service.baseUrl(), answer.lng, answer.lat, mapSize, keyText)},
        };
    } else {
        // A failure row: only the address and its other info; the panorama stays null.
        for (const char* column : {"baiduLongitude", "baiduLatitude", "baidulnglat", "baiduprecise",
                                   "baiduconfidence", "baidulevel", "baiduaddressdetail", "baidumap"})
            row.append({QLatin1String(column), QString()});
    }

    if (!storeRow(std::move(row))) {
        // A result that cannot be stored is not consumed: the address stays first.
        return BatchPass::Step::stopped(m_context.store->lastFailure().text());
    }
    m_addresses->removeTagged(lineTag);
    m_otherInfo->removeTagged(infoTag);
    return m_addresses->isEmpty() ? BatchPass::Step::finished() : BatchPass::Step::next();
}
