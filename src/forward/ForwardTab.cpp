#include "ForwardTab.h"

#include "CityPrefix.h"
#include "ForwardDescription.h"
#include "ForwardLookup.h"
#include "ForwardRows.h"
#include "core/IniFile.h"
#include "core/PassItem.h"
#include "core/StoreColumns.h"
#include "core/TextList.h"
#include "core/TextListModel.h"
#include "core/WaitingLists.h"
#include "maps/RowImageAddress.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"
#include "widgets/MessageBox.h"
#include "widgets/RetryFailures.h"
#include "widgets/WriteFailures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTimer>

namespace {
const QString SetSection = QStringLiteral("set");
constexpr int IpLocationTimeoutMs = 10000;

} // namespace

ForwardTab::ForwardTab(const AppContext& context, QWidget* parent)
    : LookupTab(Descriptions::forwardTab(), context, parent)
{
    // The city prefix and coordinate order sit in the grid's button strip.
    cityPrefixBox = new QComboBox(this);
    cityPrefixBox->setObjectName(QStringLiteral("sComboBox4"));
    cityPrefixBox->setEditable(true);
    cityPrefixBox->setInsertPolicy(QComboBox::NoInsert);
    cityPrefixBox->setFixedWidth(134);
    cityPrefixCheck = new QCheckBox(QStringLiteral("定位"), this);
    cityPrefixCheck->setObjectName(QStringLiteral("sCheckBox3"));
    latFirstCheck = new QCheckBox(QStringLiteral("纬-经"), this);
    latFirstCheck->setObjectName(QStringLiteral("sCheckBox2"));
    for (QWidget* w : std::initializer_list<QWidget*>{cityPrefixBox, cityPrefixCheck, latFirstCheck})
        addToStrip(w);

    // Lines added or edited may bring text; removed lines may take the last text away.
    TextListModel* infos = otherInfo();
    const auto forget = [this] { m_otherInfoText = -1; };
    connect(infos, &QAbstractItemModel::rowsInserted, this, forget);
    connect(infos, &QAbstractItemModel::dataChanged, this, forget);
    connect(infos, &QAbstractItemModel::modelReset, this, forget);
    connect(infos, &QAbstractItemModel::layoutChanged, this, forget);
    connect(infos, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_otherInfoText == 1)
            m_otherInfoText = -1;
    });

    connect(latFirstCheck, &QAbstractButton::clicked, this, &ForwardTab::sCheckBox2Click);
    connect(cityPrefixCheck, &QAbstractButton::clicked, this, &ForwardTab::sCheckBox3Click);
    connect(cityPrefixBox, qOverload<int>(&QComboBox::activated), this, &ForwardTab::sComboBox4Select);

    // A failure row goes back as its address with its other info and the link
    // to its sheet row, the lists kept in pairs.
    new RetryFailures(
        this, {QStringLiteral("sSpeedButton81"),
               {StoreColumns::Geocoding::Address, StoreColumns::Geocoding::OtherInfo, StoreColumns::Geocoding::Source},
               [this](const QVector<QStringList>& rows) { return inputs()->waitingLists()->putBack(rows); }});
}

// ---- start-up and close ----

void ForwardTab::restoreOptions()
{
    const DataDir& dir = context().dataDir;
    // A restored value that differs from the box acts like the user's click.
    const bool latFirst =
        IniFile(dir.file(QStringLiteral("setll.ini"))).boolValue(SetSection, QStringLiteral("ll"), false);
    if (latFirst != latFirstCheck->isChecked()) {
        latFirstCheck->setChecked(latFirst);
        sCheckBox2Click();
    }
    cityPrefixBox->clear();
    const QString itemsPath = dir.file(QStringLiteral("myposition.txt"));
    if (QFile::exists(itemsPath)) {
        QStringList items;
        if (!MessageBox::failure(this, TextList::load(itemsPath, &items)))
            return;
        cityPrefixBox->addItems(items);
        m_loadedCityItems = items;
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

Outcome ForwardTab::saveCityText()
{
    return IniFile::write(context().dataDir.file(QStringLiteral("setposition.ini")), SetSection,
                          QStringLiteral("myposition"), cityPrefixBox->currentText());
}

namespace {
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}
} // namespace

bool ForwardTab::cityItemsChanged() const
{
    return itemsOf(cityPrefixBox) != m_loadedCityItems;
}

Outcome ForwardTab::saveCityItems()
{
    const QStringList items = itemsOf(cityPrefixBox);
    Outcome saved = TextList::save(context().dataDir.file(QStringLiteral("myposition.txt")), items);
    if (saved)
        m_loadedCityItems = items;
    return saved;
}

// ---- city prefix and coordinate order ----

void ForwardTab::sCheckBox2Click()
{
    const QString path = context().dataDir.file(QStringLiteral("setll.ini"));
    WriteFailures::report(this, path,
                          IniFile::writeBool(path, SetSection, QStringLiteral("ll"), latFirstCheck->isChecked()));
}

void ForwardTab::sCheckBox3Click()
{
    const QString path = context().dataDir.file(QStringLiteral("setposition.ini"));
    WriteFailures::report(
        this, path, IniFile::writeBool(path, SetSection, QStringLiteral("position"), cityPrefixCheck->isChecked()));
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
    ServiceSession& session = *context().session;
    const QString address = session.settings().ipLocation;
    MapServiceClient::getBytes(session, address, IpLocationTimeoutMs, this, [this](const ServiceReply& page) {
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

bool ForwardTab::otherInfoHasText()
{
    // Known until the list changes in a way that can change the answer: a
    // million blank other-info lines are walked once, not once per address.
    if (m_otherInfoText < 0)
        m_otherInfoText = ForwardRows::anyText(*otherInfo()) ? 1 : 0;
    return m_otherInfoText == 1;
}

void ForwardTab::lookUp(ItemRun* run, const PassItem& item)
{
    const QString elseInfo = ForwardRows::elseInfoOf(*otherInfo(), item.row(), otherInfoHasText());
    QString query = item.line().trimmed();
    if (cityPrefixCheck->isChecked())
        query.prepend(CityPrefix::trimmed(cityPrefixBox->currentText()));

    const RowImages images{context().session->settings().baseUrl(), RowMapSize::load(context().dataDir),
                           imageKeyText()};
    ForwardLookup::resolve(*context().session, query, key(), run,
                           run->guard([this, run, item, elseInfo, images](const ForwardAnswer& answer) {
                               // Unanswered, the address stays first: tried again, or the pass stops.
                               finishItem(run, answer.reply, [&] {
                                   return ForwardRows::of(item.line(), elseInfo, answer, latFirstCheck->isChecked(),
                                                          images);
                               });
                           }));
}
