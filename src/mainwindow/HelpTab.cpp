/*
 * Builds the help tab: fixed HTML usage notes above controls for the service keys, the API
 * version, requests per second, answer caching and waiting for the next day's quota. Each control
 * starts from the session's settings. Once changed, it writes its one value to the service
 * configuration file in the data folder and passes the result to WriteFailures. A label lists
 * today's request count for each key in the key box. It refreshes on key edits and once a second
 * while the tab is visible.
 */
#include "HelpTab.h"

#include "core/PassProgress.h"
#include "service/ServiceSession.h"
#include "widgets/MessageBox.h"
#include "widgets/WriteFailures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char* const UsageNotes = R"(
<h3>使用说明</h3>
<p><b>经纬度查询（reviv）</b>：在地址框输入地址后按回车或“添加”，地址进入左侧列表；右侧列表可填写每个地址的其他信息（如名称）。
按“开始查询”后，程序每次查询列表中的第一个地址，结果存入表格，新结果排在最前。再按一次按钮即可在当前地址查完后停止。</p>
<p>勾选“定位”后，城市框中的城市名会加在每个地址前面一起查询，表格中仍保存原地址。勾选“纬-经”后，“经纬度”一列按纬度在前的顺序写入。</p>
<p><b>可信度与精确度</b>：可信度 80 及以上为“高”，50 至 79 为“中”，其余为“低”。查不到的地址也会保存一行，只有地址和其他信息。</p>
<p><b>反查经纬度</b>：每行一个坐标，格式为“经度,纬度”（勾选“纬-经”时为“纬度,经度”），中文逗号也可以。</p>
<p><b>结果表格</b>：点击列标题排序（再点一次反向）；可多选行后按“删除”或 Delete 键删除，删除过程中可按“取消”；“清空”删除全部结果；
右键打开表格菜单，“表格列”可显示或隐藏列；在表格中直接输入文字可在当前列查找，Ctrl+F 打开查找窗口。列的顺序、宽度和显示状态在下次启动时恢复。</p>
<p><b>导出</b>：“全部行”或“选择行”可把表格导出为 CSV、网页、RTF、纯文本或 Excel 文件（只导出显示的列，按表格当前的顺序）；
Ctrl+C 把选中的行复制到剪贴板。</p>
<p><b>密钥</b>：下面的密钥框可选择预置密钥或输入自己的密钥，多个密钥用逗号隔开；密钥框不保存，每次启动都从 db/service.ini 的 keys= 或第一个预置密钥开始。
一个密钥的当天配额用完时，查询改用下一个密钥继续，并说明哪个密钥已用完；所有密钥都用完时，查询停下并显示服务返回的信息，
未查询的地址都保留在列表中；勾选“配额用完后，次日 0 点自动继续”则等到北京时间次日 0 点自动继续。“今日已用”显示每个密钥今天发出的请求数。</p>
<p><b>重复地址不再查询</b>：查过的地址（或坐标）再次出现时直接使用保存的答案，不再向服务发请求，也不计入配额；查不到的答案同样保存，
失败和被拒绝的不保存。保存超过 90 天的答案会重新查询（db/service.ini 的 cachedays=）；“清除缓存”删除所有保存的答案。
进度中的“缓存”是这样得到答案的行数。<b>每秒请求数</b>：个人认证的密钥一般为 3，企业认证为 30；0 表示不限。</p>
<p><b>数据</b>：所有数据保存在程序目录下的 db 文件夹中：结果库 db.dat，待查列表 address.txt、elseinfor.txt、ll.txt，以及各项设置。
服务地址可在 db/service.ini 的 [set] 节用 host= 指定，scheme=https 使用加密连接；
设置了 sn 校验的密钥，把它的安全密钥写在同一节的 sk= 中，每个请求都会带上签名（sk 不会显示）。</p>
<p><b>接口版本</b>：2019年6月以后创建的密钥不能再使用 v2 的地址查询，请在密钥框右边的“接口版本”中选择 v3。</p>
)";
} // namespace

HelpTab::HelpTab(const DataDir& dataDir, ServiceSession* session, QWidget* parent)
    : QWidget(parent)
    , m_dataDir(dataDir)
    , m_session(session)
{
    setObjectName(QStringLiteral("HelpTab"));
    auto* notes = new QTextBrowser(this);
    notes->setObjectName(QStringLiteral("usageNotes"));
    notes->setHtml(QString::fromUtf8(UsageNotes));

    auto* label = new QLabel(QStringLiteral("密钥："), this);
    keySelector = new QComboBox(this);
    keySelector->setObjectName(QStringLiteral("sComboBox2"));
    // Editable with NoInsert: typed keys are not added as items, yet the typed text is what
    // currentText(), and so keyText(), returns.
    keySelector->setEditable(true);
    keySelector->setInsertPolicy(QComboBox::NoInsert);
    keySelector->addItems(presetKeys());
    // The first preset is the default; configured keys, when there are any, are inserted above the
    // presets and selected instead.
    keySelector->setCurrentIndex(0);
    keySelector->setMinimumWidth(320);

    keyConsoleButton = new QPushButton(QStringLiteral("获取新密钥"), this);
    keyConsoleButton->setObjectName(QStringLiteral("sSpeedButton6"));
    connect(keyConsoleButton, &QAbstractButton::clicked, this, &HelpTab::sSpeedButton6Click);

    apiSelector = new QComboBox(this);
    apiSelector->setObjectName(QStringLiteral("apiSelector"));
    // The item data holds the ApiGeneration value, which apiChanged reads back; index 1 is v3.
    apiSelector->addItem(QStringLiteral("v2"), int(ApiGeneration::V2));
    apiSelector->addItem(QStringLiteral("v3"), int(ApiGeneration::V3));
    apiSelector->setToolTip(QStringLiteral("2019年6月以后创建的密钥请选择 v3"));
    // This control and the ones below get their starting values before their signals are
    // connected, so filling them from the settings does not write the file back.
    apiSelector->setCurrentIndex(m_session->settings().api == ApiGeneration::V3 ? 1 : 0);
    connect(apiSelector, &QComboBox::currentIndexChanged, this, &HelpTab::apiChanged);

    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(label);
    keyRow->addWidget(keySelector);
    keyRow->addWidget(keyConsoleButton);
    keyRow->addSpacing(16);
    keyRow->addWidget(new QLabel(QStringLiteral("接口版本："), this));
    keyRow->addWidget(apiSelector);
    keyRow->addStretch(1);

    const ServiceConfig& settings = m_session->settings();
    if (!settings.keys.isEmpty()) {
        // The configured keys go in as one item, however many keys the text holds; showUsedToday
        // hands the box's text to KeyRing::keysOf.
        keySelector->insertItem(0, settings.keys);
        keySelector->setCurrentIndex(0);
    }

    qpsBox = new QSpinBox(this);
    qpsBox->setObjectName(QStringLiteral("qpsBox"));
    // 0 is shown as "不限" through the special value text. The stored qps is rounded, e.g. 2.6 shows
    // as 3, and the spin box clamps values outside 0 to 1000.
    qpsBox->setRange(0, 1000);
    qpsBox->setSpecialValueText(QStringLiteral("不限"));
    qpsBox->setValue(int(std::lround(settings.qps)));
    qpsBox->setToolTip(QStringLiteral("个人认证 3，企业认证 30"));
    connect(qpsBox, &QSpinBox::valueChanged, this, &HelpTab::qpsChanged);

    cacheCheck = new QCheckBox(QStringLiteral("重复地址不再查询"), this);
    cacheCheck->setObjectName(QStringLiteral("cacheCheck"));
    cacheCheck->setChecked(settings.cacheAnswers);
    connect(cacheCheck, &QCheckBox::toggled, this, &HelpTab::cacheToggled);
    clearCacheButton = new QPushButton(QStringLiteral("清除缓存"), this);
    clearCacheButton->setObjectName(QStringLiteral("clearCacheButton"));
    connect(clearCacheButton, &QAbstractButton::clicked, this, &HelpTab::clearCacheClick);

    waitQuotaCheck = new QCheckBox(QStringLiteral("配额用完后，次日 0 点自动继续"), this);
    waitQuotaCheck->setObjectName(QStringLiteral("waitQuotaCheck"));
    waitQuotaCheck->setToolTip(QStringLiteral("北京时间；关闭程序即结束等待"));
    waitQuotaCheck->setChecked(settings.waitForQuota);
    connect(waitQuotaCheck, &QCheckBox::toggled, this, &HelpTab::waitToggled);

    usedTodayLabel = new QLabel(this);
    usedTodayLabel->setObjectName(QStringLiteral("usedTodayLabel"));
    // Created stopped; showEvent starts it and hideEvent stops it, so the counts are polled only
    // while the tab is visible.
    usedTodayTimer = new QTimer(this);
    usedTodayTimer->setInterval(1000);
    connect(usedTodayTimer, &QTimer::timeout, this, &HelpTab::showUsedToday);
    connect(keySelector, &QComboBox::currentTextChanged, this, &HelpTab::showUsedToday);

    auto* quotaRow = new QHBoxLayout;
    quotaRow->addWidget(new QLabel(QStringLiteral("每秒请求数："), this));
    quotaRow->addWidget(qpsBox);
    quotaRow->addSpacing(16);
    quotaRow->addWidget(cacheCheck);
    quotaRow->addWidget(clearCacheButton);
    quotaRow->addSpacing(16);
    quotaRow->addWidget(waitQuotaCheck);
    quotaRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notes, 1);
    layout->addLayout(keyRow);
    layout->addLayout(quotaRow);
    layout->addWidget(usedTodayLabel);
    // Fills the label once so it is not empty before the tab is first shown.
    showUsedToday();
}

void HelpTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refreshes at once instead of waiting a second for the first tick.
    showUsedToday();
    usedTodayTimer->start();
}

void HelpTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    usedTodayTimer->stop();
}

void HelpTab::saveSetting(const QString& key, const QString& value)
{
    // Writes one key=value pair into the service configuration file in the data folder;
    // WriteFailures::report receives that file's path together with the write's outcome.
    WriteFailures::report(this, m_dataDir.file(ServiceConfig::fileName()),
                          ServiceConfig::saveValue(m_dataDir, key, value));
}

void HelpTab::qpsChanged(int perSecond)
{
    // Saved as plain text, e.g. 3 becomes "3" and 0 (no limit) becomes "0"; each step of the spin
    // box triggers a write.
    saveSetting(QStringLiteral("qps"), QString::number(perSecond));
}

void HelpTab::cacheToggled(bool on)
{
    // Both check boxes store their state as "1" or "0".
    saveSetting(QStringLiteral("cache"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void HelpTab::waitToggled(bool on)
{
    saveSetting(QStringLiteral("waitquota"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void HelpTab::clearCacheClick()
{
    // On failure the outcome goes to MessageBox::failure and no confirmation appears; the
    // confirmation uses the window's title as its caption.
    if (const Outcome cleared = m_session->clearAnswers(); !cleared) {
        MessageBox::failure(this, cleared);
        return;
    }
    MessageBox::information(this, window()->windowTitle(), QStringLiteral("已清除保存的答案，重复的地址会重新查询。"));
}

void HelpTab::showUsedToday()
{
    QStringList used;
    KeyRing& keys = m_session->keys();
    // Builds one entry per key from the box's current text, adding the spent marker for keys whose
    // quota is used up, and joins the entries with a full-width semicolon; with no keys the label
    // shows "无".
    for (const QString& key : KeyRing::keysOf(keySelector->currentText())) {
        QString entry =
            QStringLiteral("%1 %2 次").arg(KeyRing::shortName(key), PassProgress::count(keys.usedToday(key)));
        if (keys.isSpent(key))
            entry += QStringLiteral("（配额已用完）");
        used.append(entry);
    }
    usedTodayLabel->setText(QStringLiteral("今日已用：")
                            + (used.isEmpty() ? QStringLiteral("无") : used.join(QStringLiteral("；"))));
}

QStringList HelpTab::presetKeys()
{
    // The order of this list sets the order of the key box's items; the first is selected when the
    // configuration names no keys.
    return {
        QStringLiteral("7c2e19a04fb35d86e1a9c07b42d8f315"),
        QStringLiteral("Qh3LrW8tZk2NpV5xMc7YbD1s"),
        QStringLiteral("B5d07c1e93a4f62b8e0d71c5a39f4e28"),
    };
}

void HelpTab::apiChanged(int index)
{
    // Takes the enum from the item's data rather than from the index, and saves it through
    // ServiceConfig::saveApi with the same failure reporting as saveSetting.
    const auto api = ApiGeneration(apiSelector->itemData(index).toInt());
    WriteFailures::report(this, m_dataDir.file(ServiceConfig::fileName()), ServiceConfig::saveApi(m_dataDir, api));
}

QString HelpTab::keyText() const
{
    // The box's text, which may have been typed rather than chosen from its items.
    return keySelector->currentText();
}

void HelpTab::sSpeedButton6Click()
{
    // Opens the key console address from the session's settings in the desktop browser; the result
    // is not checked.
    QDesktopServices::openUrl(QUrl(m_session->settings().keyConsole));
}
