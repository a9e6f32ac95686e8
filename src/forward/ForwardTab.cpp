#include "ForwardTab.h"

#include "ForwardLookup.h"
#include "app/GridTables.h"
#include "app/IniFile.h"
#include "app/ResultGrid.h"
#include "app/StoreViewModel.h"
#include "app/TextList.h"
#include "app/TextListModel.h"
#include "maps/RowImageAddress.h"
#include "service/MapServiceClient.h"
#include "service/ServiceConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString ForwardTable = QStringLiteral("t_geocoding");

bool hasNonBlankText(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            return true;
    }
    return false;
}

QListView* makeListBox(const QString& name, TextListModel* model, QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}
} // namespace

ForwardTab::ForwardTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ForwardTab"));
    m_addresses = new TextListModel(this);
    m_otherInfo = new TextListModel(this);
    m_model = new StoreViewModel(context.store, ForwardTable, GridTables::forward(), QStringLiteral("id desc"), this);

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

    sSpeedButton1 = new QPushButton(BatchPass::idleCaption(), this);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setMinimumHeight(36);

    // The item step lives behind a hidden button, as the timer's hand-off.
    sSpeedButton7 = new QPushButton(QStringLiteral("查经纬度"), this);
    sSpeedButton7->setObjectName(QStringLiteral("sSpeedButton7"));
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
}

QWidget* ForwardTab::buildInputPanel()
{
    auto* panel = new QWidget(this);
    sComboBox1 = new QComboBox(panel);
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    sComboBox1->setEditable(true);
    sComboBox1->setInsertPolicy(QComboBox::NoInsert);
    sComboBox1->lineEdit()->setPlaceholderText(QStringLiteral("地址格式：省市区县街道，支持名胜古迹、标志性建筑名称解析"));
    sComboBox1->setToolTip(QStringLiteral("格式：省市区县街道，支持名胜古迹、标志性建筑名称解析"));

    sListBox1 = makeListBox(QStringLiteral("sListBox1"), m_addresses, panel);
    sListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sListBox4 = makeListBox(QStringLiteral("sListBox4"), m_otherInfo, panel);
    sListBox4->setSelectionMode(QAbstractItemView::SingleSelection);
    sListBox4->setToolTip(QStringLiteral("其他信息(双击载入)"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(sListBox1, 3);
    lists->addWidget(sListBox4, 2);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sComboBox1);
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

    auto* strip = new QHBoxLayout;
    strip->addWidget(sComboBox4);
    strip->addWidget(sCheckBox3);
    strip->addWidget(sCheckBox2);
    strip->addStretch(1);

    m_grid = new ResultGrid(QStringLiteral("DBGridEh1"), m_model, panel);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(strip);
    layout->addWidget(m_grid, 1);
    return panel;
}

void ForwardTab::restoreOptions()
{
    const DataDir& dir = m_context.dataDir;
    {
        const IniFile ini(dir.file(QStringLiteral("setll.ini")));
        sCheckBox2->setChecked(ini.boolValue(QStringLiteral("set"), QStringLiteral("ll"), false));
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
    sCheckBox3->setChecked(ini.boolValue(QStringLiteral("set"), QStringLiteral("position"), false));
    sComboBox4->setEditText(ini.value(QStringLiteral("set"), QStringLiteral("myposition")));
}

void ForwardTab::loadHistory()
{
    const QString path = m_context.dataDir.file(QStringLiteral("Geocoding.txt"));
    QStringList items;
    if (!QFile::exists(path) || !TextList::load(path, &items))
        return;
    const QString text = sComboBox1->currentText();
    sComboBox1->clear();
    sComboBox1->addItems(items);
    sComboBox1->setEditText(text);
}

void ForwardTab::openView()
{
    m_model->refresh();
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
    IniFile::write(m_context.dataDir.file(QStringLiteral("setposition.ini")), QStringLiteral("set"),
                   QStringLiteral("myposition"), sComboBox4->currentText());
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
        // The address stays in the list: a result that cannot be stored is not consumed.
        return BatchPass::Step::stopped(m_context.store->lastFailure().text());
    }

    m_addresses->removeTagged(lineTag);
    m_otherInfo->removeTagged(infoTag);
    if (m_addresses->isEmpty())
        return BatchPass::Step::finished();
    return BatchPass::Step::next();
}
