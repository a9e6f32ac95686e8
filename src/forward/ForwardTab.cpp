#include "ForwardTab.h"

#include "CityPrefix.h"
#include "ForwardGrid.h"
#include "ForwardLookup.h"
#include "ForwardRows.h"
#include "core/IniFile.h"
#include "core/PassItem.h"
#include "core/TextList.h"
#include "core/TextListModel.h"
#include "maps/RowImageAddress.h"
#include "service/MapServiceClient.h"
#include "service/ServiceConfig.h"
#include "widgets/BatchPass.h"
#include "widgets/InputListPanel.h"
#include "widgets/PassBar.h"
#include "widgets/ResultGridPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString ForwardTable = QStringLiteral("t_geocoding");
const QString SetSection = QStringLiteral("set");
constexpr int IpLocationTimeoutMs = 10000;

InputListSpec addressLists()
{
    InputListSpec s;
    s.entryBox = QStringLiteral("sComboBox1");
    s.entryTip = QStringLiteral("格式：省市区县街道，支持名胜古迹、标志性建筑名称解析");
    s.placeholder = QStringLiteral("地址格式：省市区县街道，支持名胜古迹、标志性建筑名称解析");
    s.historyFile = QStringLiteral("Geocoding.txt");
    s.add = {QStringLiteral("sSpeedButton2"), {}};
    s.load = {QStringLiteral("sSpeedButton3"), {}};
    s.dedupe = {QStringLiteral("sSpeedButton12"), QStringLiteral("删除重复数据")};
    s.remove = {QStringLiteral("sSpeedButton30"), QStringLiteral("Delete")};
    s.clear = {QStringLiteral("sSpeedButton34"), {}};
    s.save = {QStringLiteral("sSpeedButton31"), {}};
    s.saveInput = {QStringLiteral("sSpeedButton8"), {}};
    s.menu = QStringLiteral("PopupMenu2");
    s.menuItems = QStringList{"N12", "N13", "N15", "N16", "N17", "N19"};
    s.lists = {
        {QStringLiteral("sListBox1"), QStringLiteral("address.txt"), {}, true, 3},
        {QStringLiteral("sListBox4"), QStringLiteral("elseinfor.txt"), QStringLiteral("其他信息(双击载入)"), false, 2},
    };
    s.removeTakesCurrentLine = true;
    return s;
}

PassBarSpec forwardPass()
{
    return {QStringLiteral("sSpeedButton1"), QStringLiteral("sLabel3"), QStringLiteral("Timer1"), 500,
            QStringLiteral("sSpeedButton7"), QStringLiteral("查经纬度"), QStringLiteral("您好，经纬度已经查询完毕"),
            true};
}
} // namespace

ForwardTab::ForwardTab(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ForwardTab"));
    m_inputs = new InputListPanel(addressLists(), context.dataDir, this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_inputs);
    splitter->addWidget(buildResultPanel());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({420, 1000});

    m_passBar = new PassBar(forwardPass(), this);
    m_passBar->pass()->setStep([this](PassRun* run) { itemStep(run); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_passBar);

    connect(latFirstCheck, &QAbstractButton::clicked, this, &ForwardTab::sCheckBox2Click);
    connect(cityPrefixCheck, &QAbstractButton::clicked, this, &ForwardTab::sCheckBox3Click);
    connect(cityPrefixBox, qOverload<int>(&QComboBox::activated), this, &ForwardTab::sComboBox4Select);
}

QWidget* ForwardTab::buildResultPanel()
{
    auto* panel = new QWidget(this);
    cityPrefixBox = new QComboBox(panel);
    cityPrefixBox->setObjectName(QStringLiteral("sComboBox4"));
    cityPrefixBox->setEditable(true);
    cityPrefixBox->setInsertPolicy(QComboBox::NoInsert);
    cityPrefixBox->setFixedWidth(134);

    cityPrefixCheck = new QCheckBox(QStringLiteral("定位"), panel);
    cityPrefixCheck->setObjectName(QStringLiteral("sCheckBox3"));
    latFirstCheck = new QCheckBox(QStringLiteral("纬-经"), panel);
    latFirstCheck->setObjectName(QStringLiteral("sCheckBox2"));

    m_gridPanel = new ResultGridPanel(GridTables::forwardGrid(), m_context, panel);
    m_model = m_gridPanel->viewModel();
    m_grid = m_gridPanel->grid();
    // The city prefix and coordinate order sit in the grid's button strip.
    QHBoxLayout* strip = m_gridPanel->strip();
    const int at = strip->count() - 1;   // before the closing stretch
    strip->insertSpacing(at, 16);
    strip->insertWidget(at + 1, cityPrefixBox);
    strip->insertWidget(at + 2, cityPrefixCheck);
    strip->insertWidget(at + 3, latFirstCheck);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gridPanel, 1);
    return panel;
}

TextListModel* ForwardTab::addresses() const
{
    return m_inputs->list(0);
}

TextListModel* ForwardTab::otherInfo() const
{
    return m_inputs->list(1);
}

HistoryBox* ForwardTab::entry() const
{
    return m_inputs->entry();
}

void ForwardTab::setImportWindow(QDialog* window)
{
    m_inputs->setImportWindow(window);
}

// ---- start-up and close ----

void ForwardTab::restoreOptions()
{
    const DataDir& dir = m_context.dataDir;
    // A restored value that differs from the box acts like the user's click.
    const bool latFirst = IniFile(dir.file(QStringLiteral("setll.ini"))).boolValue(SetSection, QStringLiteral("ll"), false);
    if (latFirst != latFirstCheck->isChecked()) {
        latFirstCheck->setChecked(latFirst);
        sCheckBox2Click();
    }
    cityPrefixBox->clear();
    const QString itemsPath = dir.file(QStringLiteral("myposition.txt"));
    if (QFile::exists(itemsPath)) {
        QStringList items;
        if (!TextList::load(itemsPath, &items))
            return;
        cityPrefixBox->addItems(items);
    }
    const IniFile ini(dir.file(QStringLiteral("setposition.ini")));
    cityPrefixBox->setEditText(ini.value(SetSection, QStringLiteral("myposition")));
    const bool prefix = ini.boolValue(SetSection, QStringLiteral("position"), false);
    if (prefix != cityPrefixCheck->isChecked()) {
        cityPrefixCheck->setChecked(prefix);
        // The location runs from the event loop, not inside the window's show.
        QTimer::singleShot(0, this, &ForwardTab::sCheckBox3Click);
    }
}

void ForwardTab::loadHistory()
{
    m_inputs->loadHistory();
}

void ForwardTab::openView()
{
    m_gridPanel->openView();
}

bool ForwardTab::loadPendingLists()
{
    return m_inputs->loadPending();
}

void ForwardTab::saveCityText()
{
    IniFile::write(m_context.dataDir.file(QStringLiteral("setposition.ini")), SetSection, QStringLiteral("myposition"),
                   cityPrefixBox->currentText());
}

bool ForwardTab::saveCityItems()
{
    QStringList items;
    for (int i = 0; i < cityPrefixBox->count(); ++i)
        items.append(cityPrefixBox->itemText(i));
    return TextList::save(m_context.dataDir.file(QStringLiteral("myposition.txt")), items);
}

bool ForwardTab::savePendingLists()
{
    return m_inputs->savePending();
}

// ---- city prefix and coordinate order ----

void ForwardTab::sCheckBox2Click()
{
    IniFile::writeBool(m_context.dataDir.file(QStringLiteral("setll.ini")), SetSection, QStringLiteral("ll"),
                       latFirstCheck->isChecked());
}

void ForwardTab::sCheckBox3Click()
{
    IniFile::writeBool(m_context.dataDir.file(QStringLiteral("setposition.ini")), SetSection,
                       QStringLiteral("position"), cityPrefixCheck->isChecked());
    if (cityPrefixCheck->isChecked())
        locate();
}

void ForwardTab::sComboBox4Select()
{
    cityPrefixBox->setToolTip(cityPrefixBox->currentText());
}

void ForwardTab::locate()
{
    // "定位" is off while the page loads and back on however the load ends.
    cityPrefixCheck->setEnabled(false);
    const ServiceConfig service = ServiceConfig::load(m_context.dataDir);
    MapServiceClient::getBytes(service.ipLocation, IpLocationTimeoutMs, this, [this](const ServiceReply& page) {
        cityPrefixCheck->setEnabled(true);
        if (!page.ok)
            return;
        const auto city = CityPrefix::extract(CityPrefix::decodePage(page.body, page.contentType));
        if (!city)
            return;
        cityPrefixBox->setEditText(*city);
        cityPrefixBox->setToolTip(*city);
    });
}

// ---- the pass ----

void ForwardTab::itemStep(PassRun* run)
{
    // Both files always hold the address under way, so nothing is lost if the
    // program ends during the requests.
    m_inputs->savePending();
    if (m_passBar->pass()->stopRequested() || addresses()->isEmpty()) {
        run->finish(PassStep::finished());
        return;
    }

    const PassItem item(addresses(), {otherInfo()});
    const QString elseInfo = ForwardRows::elseInfoOf(otherInfo()->items());
    QString query = item.line().trimmed();
    if (cityPrefixCheck->isChecked())
        query.prepend(cityPrefixBox->currentText().trimmed());

    const QString keyText = m_context.keyText ? m_context.keyText() : QString();
    const ServiceConfig service = ServiceConfig::load(m_context.dataDir);
    const RowImages images{service.baseUrl(), RowMapSize::load(m_context.dataDir), keyText};
    ForwardLookup::resolve(
        service.baseUrl(), query, MapServiceClient::accessKey(keyText), run,
        run->guard([this, run, item, elseInfo, images](const ForwardAnswer& answer) {
            if (const auto step = answer.reply.unansweredStep()) {
                run->finish(*step);   // the address stays first: tried again, or the pass stops
                return;
            }
            const StoreRow row = ForwardRows::of(item.line(), elseInfo, answer, latFirstCheck->isChecked(), images);
            run->finish(item.store(m_context.store, ForwardTable, row, m_model));
        }));
}
