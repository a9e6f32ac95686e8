#include "HelpTab.h"

#include "service/ServiceSession.h"
#include "widgets/WriteFailures.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
<p><b>密钥</b>：下面的密钥框可选择预置密钥或输入自己的密钥；密钥不会保存，每次启动都从第一个预置密钥开始。
配额用完或密钥被拒绝时，查询会停下并显示服务返回的信息，未查询的地址都保留在列表中。</p>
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
    keySelector->setEditable(true);
    keySelector->setInsertPolicy(QComboBox::NoInsert);
    keySelector->addItems(presetKeys());
    keySelector->setCurrentIndex(0);
    keySelector->setMinimumWidth(320);

    keyConsoleButton = new QPushButton(QStringLiteral("获取新密钥"), this);
    keyConsoleButton->setObjectName(QStringLiteral("sSpeedButton6"));
    connect(keyConsoleButton, &QAbstractButton::clicked, this, &HelpTab::sSpeedButton6Click);

    apiSelector = new QComboBox(this);
    apiSelector->setObjectName(QStringLiteral("apiSelector"));
    apiSelector->addItem(QStringLiteral("v2"), int(ApiGeneration::V2));
    apiSelector->addItem(QStringLiteral("v3"), int(ApiGeneration::V3));
    apiSelector->setToolTip(QStringLiteral("2019年6月以后创建的密钥请选择 v3"));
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notes, 1);
    layout->addLayout(keyRow);
}

QStringList HelpTab::presetKeys()
{
    return {
        QStringLiteral("7c2e19a04fb35d86e1a9c07b42d8f315"),
        QStringLiteral("Qh3LrW8tZk2NpV5xMc7YbD1s"),
        QStringLiteral("B5d07c1e93a4f62b8e0d71c5a39f4e28"),
    };
}

void HelpTab::apiChanged(int index)
{
    const auto api = ApiGeneration(apiSelector->itemData(index).toInt());
    WriteFailures::report(this, m_dataDir.file(ServiceConfig::fileName()), ServiceConfig::saveApi(m_dataDir, api));
}

QString HelpTab::keyText() const
{
    return keySelector->currentText();
}

void HelpTab::sSpeedButton6Click()
{
    QDesktopServices::openUrl(QUrl(m_session->settings().keyConsole));
}
