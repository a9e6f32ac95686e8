#include "TForm2.h"

#include "MapColour.h"
#include "MapPreview.h"
#include "service/MapServiceClient.h"
#include "service/ServiceSession.h"
#include "widgets/ColourDialog.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QComboBox* comboBox(const char* name, const QStringList& items, bool editable, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

QStringList numbers(int from, int to, int step)
{
    QStringList out;
    for (int n = from; n <= to; n += step)
        out << QString::number(n);
    return out;
}

template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

TForm2::TForm2(const DataDir& dataDir, ServiceSession* session, QWidget* parent)
    : SecondaryWindow(QStringLiteral("TForm2"), QStringLiteral("地图规格设置"), parent)
    , m_dataDir(dataDir)
    , m_session(session)
{
    sComboBox1 = comboBox("sComboBox1", numbers(100, 800, 100), true, this);
    sComboBox2 = comboBox("sComboBox2", numbers(100, 800, 100), true, this);
    sComboBox3 = comboBox("sComboBox3", numbers(1, 18, 1), false, this);
    sComboBox4 = comboBox("sComboBox4", numbers(12, 50, 1), true, this);
    sComboBox5 = comboBox("sComboBox5", numbers(3, 32, 1), true, this);
    QStringList opacities{QStringLiteral("0")};
    for (int tenth = 1; tenth < 10; ++tenth)
        opacities << QStringLiteral("0.%1").arg(tenth);
    opacities << QStringLiteral("1");
    sComboBox6 = comboBox("sComboBox6", opacities, true, this);
    sComboBox6->setToolTip(QStringLiteral("透明度"));
    sComboBox7 = comboBox("sComboBox7", {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}, false, this);
    // The zoom is picked from the list only: a typed key would jump to another level.
    sComboBox3->installEventFilter(this);

    auto* naming = new QGroupBox(QStringLiteral("命名方式："), this);
    sRadioButton1 = named(new QRadioButton(QStringLiteral("地址"), naming), "sRadioButton1");
    sRadioButton2 = named(new QRadioButton(QStringLiteral("经纬度"), naming), "sRadioButton2");
    sRadioButton3 = named(new QRadioButton(QStringLiteral("序号"), naming), "sRadioButton3");
    sRadioButton4 = named(new QRadioButton(QStringLiteral("时间"), naming), "sRadioButton4");
    sRadioButton5 = named(new QRadioButton(QStringLiteral("名称"), naming), "sRadioButton5");
    auto* namingLayout = new QHBoxLayout(naming);
    for (QRadioButton* r : {sRadioButton1, sRadioButton2, sRadioButton3, sRadioButton4, sRadioButton5})
        namingLayout->addWidget(r);

    sCheckBox1 = named(new QCheckBox(QStringLiteral("订标注"), this), "sCheckBox1");
    sCheckBox2 = named(new QCheckBox(QStringLiteral("地址名"), this), "sCheckBox2");
    sCheckBox3 = named(new QCheckBox(QStringLiteral("画折线"), this), "sCheckBox3");
    sCheckBox4 = named(new QCheckBox(QStringLiteral("填充"), this), "sCheckBox4");
    sCheckBox5 = named(new QCheckBox(QStringLiteral("参考地址"), this), "sCheckBox5");
    sCheckBox6 = named(new QCheckBox(QStringLiteral("全景静态图"), this), "sCheckBox6");
    sCheckBox6->setToolTip(QStringLiteral("导出地图时，一起导出全景静态图"));

    sPanel4 = named(new QLabel(this), "sPanel4");
    sPanel5 = named(new QLabel(this), "sPanel5");
    sPanel6 = named(new QLabel(this), "sPanel6");
    sPanel7 = named(new QLabel(this), "sPanel7");
    for (QLabel* panel : {sPanel4, sPanel5, sPanel6, sPanel7}) {
        panel->setAutoFillBackground(true);
        panel->setFrameShape(QFrame::Box);
        panel->setMinimumSize(40, 20);
        panel->setCursor(Qt::PointingHandCursor);
        panel->installEventFilter(this);
    }

    sEdit1 = named(new QLineEdit(this), "sEdit1");
    sEdit2 = named(new QLineEdit(this), "sEdit2");
    sEdit2->setReadOnly(true);
    sButton1 = named(new QPushButton(QStringLiteral("浏览"), this), "sButton1");
    sSpeedButton1 = named(new QPushButton(QStringLiteral("预览"), this), "sSpeedButton1");
    sBitBtn1 = named(new QPushButton(QStringLiteral("预览"), this), "sBitBtn1");
    sBitBtn1->setToolTip(QStringLiteral("预览后自动保存"));
    sBitBtn1->hide();
    // Enter does not close the window through a button.
    for (QPushButton* button : {sButton1, sSpeedButton1, sBitBtn1})
        button->setAutoDefault(false);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(400, 300);
    sPanel3 = named(new QLabel(QStringLiteral("正在载入地图，请稍后...."), Image1), "sPanel3");
    sPanel3->setAlignment(Qt::AlignCenter);
    sPanel3->setAutoFillBackground(true);
    sPanel3->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("高度"), sComboBox1);
    form->addRow(QStringLiteral("宽度"), sComboBox2);
    form->addRow(QStringLiteral("缩放"), sComboBox3);
    form->addRow(naming);
    form->addRow(QStringLiteral("动态备注："), sCheckBox5);
    form->addRow(sCheckBox1, sCheckBox2);
    form->addRow(QStringLiteral("字体大小"), sComboBox4);
    form->addRow(QStringLiteral("颜色"), sPanel4);
    form->addRow(QStringLiteral("背景颜色"), sPanel5);
    form->addRow(QStringLiteral("内容"), sEdit1);
    form->addRow(QStringLiteral("标注大小"), sComboBox7);
    form->addRow(sCheckBox3, sCheckBox4);
    form->addRow(QStringLiteral("折线大小"), sComboBox5);
    form->addRow(QStringLiteral("颜色"), sPanel6);
    form->addRow(QStringLiteral("填充颜色"), sPanel7);
    form->addRow(QStringLiteral("透明"), sComboBox6);
    auto* folder = new QHBoxLayout;
    folder->addWidget(sEdit2, 1);
    folder->addWidget(sButton1);
    form->addRow(QStringLiteral("地图存放目录："), folder);
    form->addRow(sCheckBox6);

    auto* settingsArea = new QVBoxLayout;
    settingsArea->addLayout(form);
    settingsArea->addStretch(1);
    settingsArea->addWidget(sSpeedButton1);
    settingsArea->addWidget(sBitBtn1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(settingsArea);
    layout->addWidget(Image1, 1);

    connect(sCheckBox2, &QAbstractButton::toggled, this, &TForm2::sCheckBox2Click);
    connect(sButton1, &QAbstractButton::clicked, this, &TForm2::sButton1Click);
    connect(sSpeedButton1, &QAbstractButton::clicked, this, &TForm2::sSpeedButton1Click);
    connect(sBitBtn1, &QAbstractButton::clicked, this, &TForm2::sBitBtn1Click);
}

void TForm2::showEvent(QShowEvent* event)
{
    SecondaryWindow::showEvent(event);
    // Coming back from minimised is no new showing.
    if (!event->spontaneous())
        FormShow();
}

void TForm2::FormShow()
{
    // The folder maps go to by default; a failure shows when a map is saved.
    m_dataDir.ensureMapFolder();
    showSettings(StaticMapSettings::loadForWindow(m_dataDir));
}

void TForm2::done(int result)
{
    FormClose();
    SecondaryWindow::done(result);
}

void TForm2::FormClose()
{
    setCursor(Qt::WaitCursor);
    saveSettings();
    sPanel3->hide();
    unsetCursor();
}

void TForm2::showSettings(const StaticMapSettings& s)
{
    sComboBox1->setCurrentText(s.height);
    sComboBox2->setCurrentText(s.width);
    sComboBox3->setCurrentIndex(sComboBox3->findText(s.zoom.trimmed()));
    sCheckBox5->setChecked(s.content);
    sCheckBox1->setChecked(s.labels);
    sComboBox4->setCurrentText(s.labelsFontSize);
    setPanelColour(sPanel4, s.labelsFontColour);
    setPanelColour(sPanel5, s.labelsFillColour);
    sEdit1->setText(s.labelsContent);
    sCheckBox2->setChecked(s.labelsContentAddress);
    sComboBox7->setCurrentIndex(sComboBox7->findText(s.labelsSize));
    sCheckBox3->setChecked(s.paths);
    sComboBox5->setCurrentText(s.pathsSize);
    setPanelColour(sPanel6, s.pathsColour);
    setPanelColour(sPanel7, s.pathsFillColour);
    sCheckBox4->setChecked(s.pathsFill);
    sComboBox6->setCurrentText(s.pathsFillOpacity);
    sEdit2->setText(s.mapPaths);
    sCheckBox6->setChecked(s.panorama);
    sCheckBox2Click();

    const QList<QPair<const char*, QRadioButton*>> modes = {
        {"address", sRadioButton1}, {"ll", sRadioButton2}, {"number", sRadioButton3}, {"time", sRadioButton4}};
    QRadioButton* selected = sRadioButton5;
    for (const auto& [mode, button] : modes) {
        if (s.names == QLatin1String(mode))
            selected = button;
    }
    selected->setChecked(true);
}

StaticMapSettings TForm2::settings() const
{
    StaticMapSettings s;
    s.height = sComboBox1->currentText();
    s.width = sComboBox2->currentText();
    s.zoom = sComboBox3->currentText();
    s.names = sRadioButton1->isChecked()   ? QStringLiteral("address")
              : sRadioButton2->isChecked() ? QStringLiteral("ll")
              : sRadioButton3->isChecked() ? QStringLiteral("number")
              : sRadioButton4->isChecked() ? QStringLiteral("time")
                                           : QStringLiteral("name");
    s.content = sCheckBox5->isChecked();
    s.labels = sCheckBox1->isChecked();
    s.labelsFontSize = sComboBox4->currentText();
    s.labelsFontColour = panelColour(sPanel4);
    s.labelsFillColour = panelColour(sPanel5);
    s.labelsContent = sEdit1->text();
    s.labelsContentAddress = sCheckBox2->isChecked();
    s.labelsSize = sComboBox7->currentText();
    s.paths = sCheckBox3->isChecked();
    s.pathsSize = sComboBox5->currentText();
    s.pathsColour = panelColour(sPanel6);
    s.pathsFillColour = panelColour(sPanel7);
    s.pathsFill = sCheckBox4->isChecked();
    s.pathsFillOpacity = sComboBox6->currentText();
    s.mapPaths = sEdit2->text();
    s.panorama = sCheckBox6->isChecked();
    s.labelsFontColor = MapColour::rgbHex(s.labelsFontColour);
    s.labelsFillColor = MapColour::rgbHex(s.labelsFillColour);
    s.pathsColor = MapColour::rgbHex(s.pathsColour);
    s.pathsFillColor = MapColour::rgbHex(s.pathsFillColour);
    return s;
}

void TForm2::saveSettings()
{
    MessageBox::failure(this, settings().save(m_dataDir));
}

void TForm2::sCheckBox2Click()
{
    sEdit1->setEnabled(!sCheckBox2->isChecked());
}

void TForm2::sButton1Click()
{
    QString chosen = FileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"), sEdit2->text());
    if (chosen.isEmpty())
        return;
    // Map file names are joined straight onto the folder: it ends with one
    // separator, and a root that already does ("/") keeps just that one.
    if (!chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    sEdit2->setText(chosen);
}

void TForm2::sSpeedButton1Click()
{
    sBitBtn1->click();
}

void TForm2::sBitBtn1Click()
{
    sPanel3->setGeometry(Image1->rect());
    sPanel3->show();
    sPanel3->raise();
    setCursor(Qt::WaitCursor);
    saveSettings();
    // A preview still on its way is superseded by this one.
    if (m_preview)
        m_preview->abort();
    const QString url = MapPreview::address(settings(), m_session->settings().baseUrl());
    m_preview = MapServiceClient::getBytes(*m_session, url, MapServiceClient::LookupTimeoutMs, this,
                                           [this](const ServiceReply& reply) { previewArrived(reply); });
}

void TForm2::previewArrived(const ServiceReply& reply)
{
    // The body is written whatever it is: an error text of the service simply
    // does not load as a picture, and Image1 keeps what it showed.
    if (reply.ok) {
        const QString path = m_dataDir.file(QStringLiteral("tmp.png"));
        QFile file(path);
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                             && file.write(reply.body) == reply.body.size() && file.flush();
        file.close();
        QPixmap picture;
        if (written && picture.load(path))
            Image1->setPixmap(picture);
    }
    endPreview();
}

void TForm2::endPreview()
{
    sPanel3->hide();
    unsetCursor();
}

void TForm2::colourPanelClick(QLabel* panel)
{
    // Made at first use: Qt's colour dialog is a large window most showings never need.
    if (!sColorDialog1)
        sColorDialog1 = named(new QColorDialog(this), "sColorDialog1");
    if (const auto chosen = ColourDialog::choose(sColorDialog1, MapColour::toColor(panelColour(panel))))
        setPanelColour(panel, MapColour::fromColor(*chosen));
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sComboBox3 && event->type() == QEvent::KeyPress) {
        // Typed characters only: Esc still reaches the window, the arrows still step.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (QLabel* panel : {sPanel4, sPanel5, sPanel6, sPanel7}) {
            if (watched == panel) {
                colourPanelClick(panel);
                return true;
            }
        }
    }
    return SecondaryWindow::eventFilter(watched, event);
}

quint32 TForm2::panelColour(const QLabel* panel)
{
    return panel->property("colour").toUInt();
}

void TForm2::setPanelColour(QLabel* panel, quint32 value)
{
    panel->setProperty("colour", value);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, MapColour::toColor(value));
    panel->setPalette(palette);
}
