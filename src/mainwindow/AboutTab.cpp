/*
 * Builds a static about page from labels stacked top to bottom, plus one button that opens the
 * data folder. A final stretch keeps the labels at the top when the tab is taller than they are.
 */
#include "AboutTab.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

AboutTab::AboutTab(const DataDir& dataDir, const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_dataDir(dataDir)
{
    setObjectName(QStringLiteral("AboutTab"));
    // The caption and the folder path are HTML-escaped because they go into rich-text labels,
    // where a '<' or '&' would otherwise be read as markup.
    auto* name = new QLabel(QStringLiteral("<h2>%1</h2>").arg(caption.toHtmlEscaped()), this);
    name->setObjectName(QStringLiteral("aboutName"));
    auto* purpose = new QLabel(
        QStringLiteral("批量查询地址的经纬度、经纬度对应的地址和周边地点，测量地点间的距离；结果保存在本地结果库中，"
                       "可导出为表格、地理信息文件和地图。<br>"
                       "查询通过在线地图服务进行，需要您自己申请的访问密钥（见“查询说明”）。"),
        this);
    purpose->setWordWrap(true);

    // The path is shown with the platform's separators, e.g. backslashes on Windows, and is made
    // selectable so it can be copied.
    const QString folder = QDir::toNativeSeparators(m_dataDir.path());
    auto* data = new QLabel(QStringLiteral("<b>数据文件夹</b>：%1").arg(folder.toHtmlEscaped()), this);
    data->setObjectName(QStringLiteral("aboutDataFolder"));
    data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openButton = new QPushButton(QStringLiteral("打开数据文件夹"), this);
    m_openButton->setObjectName(QStringLiteral("aboutOpenDataFolder"));
    connect(m_openButton, &QAbstractButton::clicked, this, &AboutTab::openDataFolderClick);

    auto* settings = new QLabel(
        QStringLiteral(
            "<b>设置</b>：都保存在数据文件夹中——结果库 db.dat；待查列表 address.txt、elseinfor.txt、ll.txt；"
            "服务地址、接口版本和签名密钥 service.ini；地图设置 setmap.ini；表格布局 setdbgrid*.ini；"
            "输入历史 Geocoding.txt、inGeocoding.txt、sComboBox5.txt。把整个文件夹复制走，就带走了全部数据和设置。"),
        this);
    settings->setWordWrap(true);
    auto* licence = new QLabel(
        QStringLiteral("<b>许可</b>：本程序目前没有随附许可证文件；使用、复制和分发的条件请向提供本程序的一方确认。"),
        this);
    licence->setObjectName(QStringLiteral("aboutLicence"));
    licence->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(purpose);
    layout->addSpacing(12);
    layout->addWidget(data);
    layout->addWidget(m_openButton, 0, Qt::AlignLeft);
    layout->addSpacing(12);
    layout->addWidget(settings);
    layout->addWidget(licence);
    layout->addStretch(1);
}

void AboutTab::openDataFolderClick()
{
    // Turns the folder into a file URL and hands it to the desktop; openUrl's result is not
    // checked, so a failure shows nothing.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_dataDir.path()));
}
