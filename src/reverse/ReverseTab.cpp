/*
 * The "反查经纬度" tab: a LookupTab built from Descriptions::reverseTab, plus a "纬-经" order box, a "转换"
 * button and a retry button for failure rows. lookUp is the pass's per-item step. It parses the
 * line in the order the box shows, stores an unreadable line as a failure row, and otherwise
 * resolves the point and finishes the item with its row. The box is read at each item, so toggling
 * it during a pass changes how the later lines are read.
 */
#include "ReverseTab.h"

#include "ReverseDescription.h"
#include "ReverseLookup.h"
#include "ReverseRows.h"
#include "core/FailedRows.h"
#include "core/PassItem.h"
#include "core/StoreColumns.h"
#include "core/TextListModel.h"
#include "core/WaitingLists.h"
#include "maps/RowImageAddress.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/BatchPass.h"
#include "widgets/HistoryBox.h"
#include "widgets/RetryFailures.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

ReverseTab::ReverseTab(const AppContext& context, QWidget* parent)
    : LookupTab(Descriptions::reverseTab(), context, parent)
{
    // The hidden hand-offs, the item step and "保存输入", sit on the hidden panel sPanel13.
    auto* sPanel13 = new QWidget(inputs());
    sPanel13->setObjectName(QStringLiteral("sPanel13"));
    passBar()->stepButton()->setParent(sPanel13);
    inputs()->saveInputButton()->setParent(sPanel13);
    sPanel13->hide();

    latFirstCheck = new QCheckBox(QStringLiteral("纬-经"), this);
    latFirstCheck->setObjectName(QStringLiteral("sCheckBox1"));
    latFirstCheck->setToolTip(QStringLiteral("按纬-经格式查询"));
    addToStrip(latFirstCheck);
    // The entry hint shows the order the pass reads, whoever sets the box.
    connect(latFirstCheck, &QAbstractButton::toggled, this,
            [this](bool latFirst) { entry()->setPlaceholder(ReverseLookup::entryHint(latFirst)); });
    // toggled fires only on a change, so the initial hint is set here by hand.
    entry()->setPlaceholder(ReverseLookup::entryHint(latFirstCheck->isChecked()));

    auto* sSpeedButton69 = new QPushButton(QStringLiteral("转换"), this);
    sSpeedButton69->setObjectName(QStringLiteral("sSpeedButton69"));
    sSpeedButton69->setToolTip(QStringLiteral("经纬度转换"));
    addToStrip(sSpeedButton69);
    // With no conversion window set, the button does nothing; otherwise the window opens modally.
    connect(sSpeedButton69, &QAbstractButton::clicked, this, [this] {
        if (convertWindow)
            convertWindow->exec();
    });

    // A failure row goes back as the line it was made from, in the order the
    // list reads, with the link to its sheet row.
    new RetryFailures(this, {QStringLiteral("sSpeedButton82"),
                             {StoreColumns::ReverseGeocoding::LngLat, StoreColumns::ReverseGeocoding::Longitude,
                              StoreColumns::ReverseGeocoding::Latitude, StoreColumns::ReverseGeocoding::Source},
                             [this](const QVector<QStringList>& rows) {
                                 // Each failure row is rebuilt into a line from its combined,
                                 // longitude and latitude columns in the current order. Its source
                                 // value is kept as the second entry, and a missing column reads
                                 // as empty.
                                 QVector<QStringList> lineRows;
                                 for (const QStringList& row : rows)
                                     lineRows.append(
                                         {FailedRows::reverseLine(row.value(0), row.value(1), row.value(2), latFirst()),
                                          row.value(3)});
                                 return inputs()->waitingLists()->putBack(lineRows);
                             }});
}

bool ReverseTab::latFirst() const
{
    return latFirstCheck->isChecked();
}

void ReverseTab::setConvertWindow(QDialog* window)
{
    convertWindow = window;
}

void ReverseTab::lookUp(ItemRun* run, const PassItem& item)
{
    const auto point = ReverseLookup::parseLine(item.line(), latFirstCheck->isChecked());
    if (!point) {
        // No request is sent: the line is stored as a failure row with the reason "无法读出经纬度".
        storeItem(run, ReverseRows::unreadable(item.line()), false, QStringLiteral("无法读出经纬度"));
        return;
    }
    // The image addresses are built per item from the current base URL, map size and image key.
    const RowImages images{context().session->settings().baseUrl(), RowMapSize::load(context().dataDir),
                           imageKeyText()};
    // The point is copied into the callback because the local optional ends when lookUp returns.
    ReverseLookup::resolve(*context().session, *point, key(), run,
                           run->guard([this, run, item, point = *point, images](const ReverseAnswer& answer) {
                               // Unanswered, the line stays first: tried again, or the pass stops.
                               finishItem(run, answer.reply, [&] { return ReverseRows::of(point, answer, images); });
                           }));
}
