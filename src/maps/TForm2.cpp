/*
 * Edits the static-map settings and previews them. The constructor only builds the controls, their
 * layout and the signal connections. Each non-spontaneous showing loads StaticMapSettings and
 * pushes them into the controls through showSettings(). Every done() reads them back through
 * settings() and saves them. A preview saves first, cancels any request still pending in
 * m_preview, then fetches a map image for the current settings; previewArrived() writes the reply
 * to tmp.png, shows it in Image1 and takes down the loading panel. Each colour panel is a QLabel
 * that keeps its colour as a quint32 "colour" property, and the event filter turns a left click on
 * a panel into a colour dialog.
 */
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
// This is also the count of the zoom box's own items. showSettings() passes it to selectKeeping(),
// so any item after the 18th is a kept extra value.
constexpr int ZoomLevels = 18; // the zoom box lists 1 … 18
// The same list fills the marker-size box and gives selectKeeping() its count of listed items.
// Both uses must see the same entries.
QStringList markerSizes()
{
    return {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
}

// An editable box accepts any typed value, and setCurrentText() can set any text on it. The two
// non-editable boxes (zoom, marker size) rely on selectKeeping() to show a value that is not in
// their list.
QComboBox* comboBox(const char* name, const QStringList& items, bool editable, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

// Both ends are included. For example, numbers(100, 800, 100) gives "100" … "800" (8 items) and
// numbers(12, 50, 1) gives 39 items. If from > to, the list is empty.
QStringList numbers(int from, int to, int step)
{
    QStringList out;
    for (int n = from; n <= to; n += step)
        out << QString::number(n);
    return out;
}

// Selects `value` in a pick-list box. A value the list does not hold (a
// hand-edited setmap.ini) is shown as an item of its own after the list, so
// that closing the window writes it back unchanged instead of blank; the item
// goes again at the next showing. `listed` is the number of the box's own items.
void selectKeeping(QComboBox* box, int listed, const QString& value)
{
    while (box->count() > listed)
        box->removeItem(box->count() - 1);
    // findText() looks for an exact, case-sensitive match. For example, zoom "20" is not among 1 …
    // 18, so it is appended at index 18 and selected. An empty value with no match leaves at ==
    // -1, and setCurrentIndex(-1) shows nothing selected with empty currentText().
    int at = box->findText(value);
    if (at < 0 && !value.isEmpty()) {
        box->addItem(value);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

// Returns the widget it was given, so a widget can be created and named in one expression.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

// No settings are read here; that waits for FormShow(). m_session is dereferenced in
// sBitBtn1Click(), so it must be non-null and still alive whenever a preview is started.
TForm2::TForm2(const DataDir& dataDir, ServiceSession* session, QWidget* parent)
    : SecondaryWindow(QStringLiteral("TForm2"), QStringLiteral("地图规格设置"), parent)
    , m_dataDir(dataDir)
    , m_session(session)
{
    m_heightBox = comboBox("sComboBox1", numbers(100, 800, 100), true, this);
    m_widthBox = comboBox("sComboBox2", numbers(100, 800, 100), true, this);
    m_zoomBox = comboBox("sComboBox3", numbers(1, ZoomLevels, 1), false, this);
    m_labelFontSizeBox = comboBox("sComboBox4", numbers(12, 50, 1), true, this);
    m_lineWidthBox = comboBox("sComboBox5", numbers(3, 32, 1), true, this);
    // Gives 11 items: "0", "0.1" … "0.9", "1".
    QStringList opacities{QStringLiteral("0")};
    for (int tenth = 1; tenth < 10; ++tenth)
        opacities << QStringLiteral("0.%1").arg(tenth);
    opacities << QStringLiteral("1");
    m_fillOpacityBox = comboBox("sComboBox6", opacities, true, this);
    m_fillOpacityBox->setToolTip(QStringLiteral("透明度"));
    m_markerSizeBox = comboBox("sComboBox7", markerSizes(), false, this);
    // The zoom is picked from the list only: a typed key would jump to another level.
    m_zoomBox->installEventFilter(this);

    // The five radio buttons share this group as their parent, so Qt's auto-exclusivity keeps at
    // most one of them checked.
    auto* naming = new QGroupBox(QStringLiteral("命名方式："), this);
    m_nameByAddress = named(new QRadioButton(QStringLiteral("地址"), naming), "sRadioButton1");
    m_nameByCoordinates = named(new QRadioButton(QStringLiteral("经纬度"), naming), "sRadioButton2");
    m_nameByNumber = named(new QRadioButton(QStringLiteral("序号"), naming), "sRadioButton3");
    m_nameByTime = named(new QRadioButton(QStringLiteral("时间"), naming), "sRadioButton4");
    m_nameByName = named(new QRadioButton(QStringLiteral("名称"), naming), "sRadioButton5");
    auto* namingLayout = new QHBoxLayout(naming);
    for (QRadioButton* r : {m_nameByAddress, m_nameByCoordinates, m_nameByNumber, m_nameByTime, m_nameByName})
        namingLayout->addWidget(r);

    m_labelsCheck = named(new QCheckBox(QStringLiteral("订标注"), this), "sCheckBox1");
    m_labelAddressCheck = named(new QCheckBox(QStringLiteral("地址名"), this), "sCheckBox2");
    m_pathsCheck = named(new QCheckBox(QStringLiteral("画折线"), this), "sCheckBox3");
    m_fillCheck = named(new QCheckBox(QStringLiteral("填充"), this), "sCheckBox4");
    m_referenceAddressCheck = named(new QCheckBox(QStringLiteral("参考地址"), this), "sCheckBox5");
    m_panoramaCheck = named(new QCheckBox(QStringLiteral("全景静态图"), this), "sCheckBox6");
    m_panoramaCheck->setToolTip(QStringLiteral("导出地图时，一起导出全景静态图"));

    m_labelColourPanel = named(new QLabel(this), "sPanel4");
    m_labelBackgroundPanel = named(new QLabel(this), "sPanel5");
    m_lineColourPanel = named(new QLabel(this), "sPanel6");
    m_fillColourPanel = named(new QLabel(this), "sPanel7");
    // Auto-fill is needed for the palette's Window colour, set in setPanelColour(), to actually
    // paint the panel. The event filter is what turns a click into colourPanelClick().
    for (QLabel* panel : {m_labelColourPanel, m_labelBackgroundPanel, m_lineColourPanel, m_fillColourPanel}) {
        panel->setAutoFillBackground(true);
        panel->setFrameShape(QFrame::Box);
        panel->setMinimumSize(40, 20);
        panel->setCursor(Qt::PointingHandCursor);
        panel->installEventFilter(this);
    }

    m_labelTextEdit = named(new QLineEdit(this), "sEdit1");
    m_mapFolderEdit = named(new QLineEdit(this), "sEdit2");
    m_mapFolderEdit->setReadOnly(true);
    m_browseButton = named(new QPushButton(QStringLiteral("浏览"), this), "sButton1");
    m_previewBarButton = named(new QPushButton(QStringLiteral("预览"), this), "sSpeedButton1");
    // The button stays hidden. sSpeedButton1 reaches it through click(), so both routes run
    // sBitBtn1Click().
    m_previewButton = named(new QPushButton(QStringLiteral("预览"), this), "sBitBtn1");
    m_previewButton->setToolTip(QStringLiteral("预览后自动保存"));
    m_previewButton->hide();
    // Enter does not close the window through a button.
    for (QPushButton* button : {m_browseButton, m_previewBarButton, m_previewButton})
        button->setAutoDefault(false);

    m_previewImage = named(new QLabel(this), "Image1");
    m_previewImage->setAlignment(Qt::AlignCenter);
    m_previewImage->setMinimumSize(400, 300);
    // The loading panel is a child of Image1, so its geometry is in Image1's coordinates.
    // sBitBtn1Click() stretches it over Image1's rect().
    m_loadingPanel = named(new QLabel(QStringLiteral("正在载入地图，请稍后...."), m_previewImage), "sPanel3");
    m_loadingPanel->setAlignment(Qt::AlignCenter);
    m_loadingPanel->setAutoFillBackground(true);
    m_loadingPanel->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("高度"), m_heightBox);
    form->addRow(QStringLiteral("宽度"), m_widthBox);
    form->addRow(QStringLiteral("缩放"), m_zoomBox);
    form->addRow(naming);
    form->addRow(QStringLiteral("动态备注："), m_referenceAddressCheck);
    form->addRow(m_labelsCheck, m_labelAddressCheck);
    form->addRow(QStringLiteral("字体大小"), m_labelFontSizeBox);
    form->addRow(QStringLiteral("颜色"), m_labelColourPanel);
    form->addRow(QStringLiteral("背景颜色"), m_labelBackgroundPanel);
    form->addRow(QStringLiteral("内容"), m_labelTextEdit);
    form->addRow(QStringLiteral("标注大小"), m_markerSizeBox);
    form->addRow(m_pathsCheck, m_fillCheck);
    form->addRow(QStringLiteral("折线大小"), m_lineWidthBox);
    form->addRow(QStringLiteral("颜色"), m_lineColourPanel);
    form->addRow(QStringLiteral("填充颜色"), m_fillColourPanel);
    form->addRow(QStringLiteral("透明"), m_fillOpacityBox);
    auto* folder = new QHBoxLayout;
    folder->addWidget(m_mapFolderEdit, 1);
    folder->addWidget(m_browseButton);
    form->addRow(QStringLiteral("地图存放目录："), folder);
    form->addRow(m_panoramaCheck);

    auto* settingsArea = new QVBoxLayout;
    settingsArea->addLayout(form);
    settingsArea->addStretch(1);
    settingsArea->addWidget(m_previewBarButton);
    settingsArea->addWidget(m_previewButton);
    // The settings column sits on the left. The preview, with stretch 1, takes all the extra
    // width.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(settingsArea);
    layout->addWidget(m_previewImage, 1);

    // toggled also fires on setChecked() from code, but only when the state actually changes. That
    // is why showSettings() also calls sCheckBox2Click() directly.
    connect(m_labelAddressCheck, &QAbstractButton::toggled, this, &TForm2::sCheckBox2Click);
    connect(m_browseButton, &QAbstractButton::clicked, this, &TForm2::sButton1Click);
    connect(m_previewBarButton, &QAbstractButton::clicked, this, &TForm2::sSpeedButton1Click);
    connect(m_previewButton, &QAbstractButton::clicked, this, &TForm2::sBitBtn1Click);
}

void TForm2::showEvent(QShowEvent* event)
{
    SecondaryWindow::showEvent(event);
    // Coming back from minimised is no new showing.
    if (!event->spontaneous())
        FormShow();
}

// Reads the settings from disk again at every showing, so the controls start from what was last
// saved.
void TForm2::FormShow()
{
    // The folder maps go to by default; a failure shows when a map is saved.
    m_dataDir.ensureMapFolder();
    showSettings(StaticMapSettings::loadForWindow(m_dataDir));
}

// Saving comes before the base done(), so the settings are written while the controls still hold
// the user's values.
void TForm2::done(int result)
{
    FormClose();
    SecondaryWindow::done(result);
}

// Hiding the loading panel here keeps a panel left by an unfinished preview from showing at the
// next showing.
void TForm2::FormClose()
{
    setCursor(Qt::WaitCursor);
    saveSettings();
    m_loadingPanel->hide();
    unsetCursor();
}

// The editable boxes take the stored text as it is, even text that is not one of their items. Only
// the zoom value is trimmed before it is matched.
void TForm2::showSettings(const StaticMapSettings& s)
{
    m_heightBox->setCurrentText(s.height);
    m_widthBox->setCurrentText(s.width);
    selectKeeping(m_zoomBox, ZoomLevels, s.zoom.trimmed());
    m_referenceAddressCheck->setChecked(s.content);
    m_labelsCheck->setChecked(s.labels);
    m_labelFontSizeBox->setCurrentText(s.labelsFontSize);
    setPanelColour(m_labelColourPanel, s.labelsFontColour);
    setPanelColour(m_labelBackgroundPanel, s.labelsFillColour);
    m_labelTextEdit->setText(s.labelsContent);
    m_labelAddressCheck->setChecked(s.labelsContentAddress);
    selectKeeping(m_markerSizeBox, int(markerSizes().size()), s.labelsSize);
    m_pathsCheck->setChecked(s.paths);
    m_lineWidthBox->setCurrentText(s.pathsSize);
    setPanelColour(m_lineColourPanel, s.pathsColour);
    setPanelColour(m_fillColourPanel, s.pathsFillColour);
    m_fillCheck->setChecked(s.pathsFill);
    m_fillOpacityBox->setCurrentText(s.pathsFillOpacity);
    m_mapFolderEdit->setText(s.mapPaths);
    m_panoramaCheck->setChecked(s.panorama);
    // Sets sEdit1's enabled state even when setChecked() above did not change the state and so did
    // not emit toggled.
    sCheckBox2Click();

    // The comparison is case-sensitive and exact. Any other value, for example "", "name" or "LL",
    // falls through to 名称.
    const QList<QPair<const char*, QRadioButton*>> modes = {
        {"address", m_nameByAddress}, {"ll", m_nameByCoordinates}, {"number", m_nameByNumber}, {"time", m_nameByTime}};
    QRadioButton* selected = m_nameByName;
    for (const auto& [mode, button] : modes) {
        if (s.names == QLatin1String(mode))
            selected = button;
    }
    selected->setChecked(true);
}

// The reverse of showSettings(). Its result is used both for saving and for the preview address.
StaticMapSettings TForm2::settings() const
{
    StaticMapSettings s;
    s.height = m_heightBox->currentText();
    s.width = m_widthBox->currentText();
    s.zoom = m_zoomBox->currentText();
    // If no button is checked, this also yields "name", which matches what showSettings() does for
    // unknown values.
    s.names = m_nameByAddress->isChecked()       ? QStringLiteral("address")
              : m_nameByCoordinates->isChecked() ? QStringLiteral("ll")
              : m_nameByNumber->isChecked()      ? QStringLiteral("number")
              : m_nameByTime->isChecked()        ? QStringLiteral("time")
                                                 : QStringLiteral("name");
    s.content = m_referenceAddressCheck->isChecked();
    s.labels = m_labelsCheck->isChecked();
    s.labelsFontSize = m_labelFontSizeBox->currentText();
    s.labelsFontColour = panelColour(m_labelColourPanel);
    s.labelsFillColour = panelColour(m_labelBackgroundPanel);
    s.labelsContent = m_labelTextEdit->text();
    s.labelsContentAddress = m_labelAddressCheck->isChecked();
    s.labelsSize = m_markerSizeBox->currentText();
    s.paths = m_pathsCheck->isChecked();
    s.pathsSize = m_lineWidthBox->currentText();
    s.pathsColour = panelColour(m_lineColourPanel);
    s.pathsFillColour = panelColour(m_fillColourPanel);
    s.pathsFill = m_fillCheck->isChecked();
    s.pathsFillOpacity = m_fillOpacityBox->currentText();
    s.mapPaths = m_mapFolderEdit->text();
    s.panorama = m_panoramaCheck->isChecked();
    // The hex strings are derived from the integer colours just read, so both forms always
    // describe the same colour.
    s.labelsFontColor = MapColour::rgbHex(s.labelsFontColour);
    s.labelsFillColor = MapColour::rgbHex(s.labelsFillColour);
    s.pathsColor = MapColour::rgbHex(s.pathsColour);
    s.pathsFillColor = MapColour::rgbHex(s.pathsFillColour);
    return s;
}

void TForm2::saveSettings()
{
    // Runs both on close and before every preview. The outcome of save() goes to
    // MessageBox::failure.
    MessageBox::failure(this, settings().save(m_dataDir));
}

void TForm2::sCheckBox2Click()
{
    m_labelTextEdit->setEnabled(!m_labelAddressCheck->isChecked());
}

void TForm2::sButton1Click()
{
    // The dialog opens at the folder currently shown. A cancelled dialog returns an empty string
    // and leaves the folder as it was.
    QString chosen = FileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"), m_mapFolderEdit->text());
    if (chosen.isEmpty())
        return;
    // Map file names are joined straight onto the folder: it ends with one
    // separator, and a root that already does ("/") keeps just that one.
    if (!chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    m_mapFolderEdit->setText(chosen);
}

void TForm2::sSpeedButton1Click()
{
    m_previewButton->click();
}

// The order matters: the panel and wait cursor go up first, the settings are saved, any older
// request is aborted, and only then is the new one sent. m_preview is a QPointer, so it reads null
// once its request has been destroyed.
void TForm2::sBitBtn1Click()
{
    // Covers the whole picture area, resized at each preview to follow the current size of Image1.
    m_loadingPanel->setGeometry(m_previewImage->rect());
    m_loadingPanel->show();
    m_loadingPanel->raise();
    setCursor(Qt::WaitCursor);
    saveSettings();
    // A preview still on its way is superseded by this one.
    if (m_preview)
        m_preview->abort();
    // settings() is read again after saving, so the address is built from exactly the values just
    // saved.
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
        // Short-circuit order: a failed open, a short write (fewer bytes than the body) or a
        // failed flush each leaves written false, and then no load is tried.
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                             && file.write(reply.body) == reply.body.size() && file.flush();
        file.close();
        QPixmap picture;
        // The picture is loaded back from the file, not from the bytes. If loading fails, Image1
        // keeps its old pixmap.
        if (written && picture.load(path))
            m_previewImage->setPixmap(picture);
    }
    // Runs whether or not the reply was ok, so the panel and wait cursor always go away once a
    // reply arrives.
    endPreview();
}

void TForm2::endPreview()
{
    m_loadingPanel->hide();
    unsetCursor();
}

void TForm2::colourPanelClick(QLabel* panel)
{
    // Made at first use: Qt's colour dialog is a large window most showings never need.
    if (!m_colourDialog)
        m_colourDialog = named(new QColorDialog(this), "sColorDialog1");
    // The dialog opens preset to the panel's current colour. When choose() yields no value, the
    // panel keeps its colour.
    if (const auto chosen = ColourDialog::choose(m_colourDialog, MapColour::toColor(panelColour(panel))))
        setPanelColour(panel, MapColour::fromColor(*chosen));
}

// Watches two kinds of object: the zoom box, for key presses, and the four colour panels, for
// left-button releases. Everything else goes to the base class.
bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_zoomBox && event->type() == QEvent::KeyPress) {
        // Typed characters only: Esc still reaches the window, the arrows still step.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // For example, typing "5" is swallowed here. Arrow keys and Esc carry empty or
        // non-printable text, so they pass on.
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    // Reacting on release matches a normal button click. Returning true keeps the QLabel from
    // handling the event itself.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (QLabel* panel : {m_labelColourPanel, m_labelBackgroundPanel, m_lineColourPanel, m_fillColourPanel}) {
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
    // A panel never given a colour has no property, and an invalid QVariant converts to 0.
    return panel->property("colour").toUInt();
}

// The exact integer is stored next to the palette, so panelColour() returns the value that was set
// rather than one converted back from QColor.
void TForm2::setPanelColour(QLabel* panel, quint32 value)
{
    panel->setProperty("colour", value);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, MapColour::toColor(value));
    panel->setPalette(palette);
}
