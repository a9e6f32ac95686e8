/*
 * A dialog for choosing the centre point. fill loads a visible name list and a hidden point list
 * that share row numbers. preset writes the detail boxes. A selection copies its entry's
 * longitude, latitude and name into those boxes. Confirming, or double-clicking, writes the chosen
 * point and name into the CentreHandOver fields, starts its generator and closes.
 */
#include "TForm7.h"

#include "widgets/CentreHandOver.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TForm7::TForm7(CentreHandOver* centre, QWidget* parent)
    : SecondaryWindow(QStringLiteral("TForm7"), QStringLiteral("选择中心点"), parent)
    , m_centre(centre)
{
    // A fixed size and only a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Row i of this list and row i of the point list describe the same entry.
    m_nameList = new QListWidget(this);
    m_nameList->setObjectName(QStringLiteral("sListBox1"));
    m_pointList = new QListWidget(this);
    m_pointList->setObjectName(QStringLiteral("sListBox2"));
    m_pointList->hide();
    // The detail boxes are read-only, so only a selection or preset changes them.
    const auto detailBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        return box;
    };
    m_lngBox = detailBox("sEdit1");
    m_latBox = detailBox("sEdit2");
    m_nameBox = detailBox("sEdit3");
    m_detailsAsCentreCheck = new QCheckBox(QStringLiteral("以此为中心点"), this);
    m_detailsAsCentreCheck->setObjectName(QStringLiteral("sCheckBox1"));
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("sSpeedButton1"));
    // Without this, the button would become the default one whenever it took the focus.
    m_okButton->setAutoDefault(false);

    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("经度："), m_lngBox);
    details->addRow(QStringLiteral("纬度："), m_latBox);
    details->addRow(QStringLiteral("名称："), m_nameBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_detailsAsCentreCheck);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_nameList, 1);
    layout->addLayout(details);
    layout->addLayout(buttons);
    setFixedSize(420, 360);

    // A click, or the arrow keys, which select as they move. The list taking
    // the focus makes an entry current without selecting it: that is no choice
    // and must not overwrite a preset centre.
    connect(m_nameList, &QListWidget::itemClicked, this, &TForm7::sListBox1Click);
    connect(m_nameList, &QListWidget::itemSelectionChanged, this, &TForm7::sListBox1Click);
    connect(m_nameList, &QListWidget::itemDoubleClicked, this, &TForm7::sListBox1DblClick);
    connect(m_okButton, &QAbstractButton::clicked, this, &TForm7::sSpeedButton1Click);
}

void TForm7::fill(const QStringList& names, const QStringList& points)
{
    m_nameList->clear();
    m_pointList->clear();
    m_nameList->addItems(names);
    m_pointList->addItems(points);
    // No entry is current after filling, so the detail boxes keep a preset centre until a real
    // selection is made.
    m_nameList->setCurrentRow(-1);
}

void TForm7::preset(const QString& lng, const QString& lat, const QString& name)
{
    m_lngBox->setText(lng);
    m_latBox->setText(lat);
    m_nameBox->setText(name);
}

void TForm7::open()
{
    // Modality is set before show, because it takes effect when the window is shown.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TForm7::showEvent(QShowEvent* event)
{
    SecondaryWindow::showEvent(event);
    // A spontaneous show comes from the window system, for example a restore; only a show
    // requested by the program recentres the dialog.
    if (event->spontaneous())
        return;
    // The dialog is centred on the available area of its own screen, or of the primary screen when
    // it has none.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TForm7::sListBox1Click()
{
    const int row = m_nameList->currentRow();
    // The row must exist in both lists and be selected; a row that is current but unselected is no
    // choice.
    if (row < 0 || row >= m_pointList->count() || !m_nameList->item(row)->isSelected())
        return;
    // For "116.4,39.9" the parts are "116.4" and "39.9". A text without a comma gives an empty
    // latitude, because value() returns an empty string for a missing part.
    const QStringList parts = m_pointList->item(row)->text().split(QLatin1Char(','));
    m_lngBox->setText(parts.value(0));
    m_latBox->setText(parts.value(1));
    m_nameBox->setText(m_nameList->item(row)->text());
}

void TForm7::sListBox1DblClick()
{
    const int row = m_nameList->currentRow();
    // Only an entry with a non-blank point confirms at once; the check box still decides what is
    // handed over.
    if (row < 0 || row >= m_pointList->count() || m_pointList->item(row)->text().trimmed().isEmpty())
        return;
    sSpeedButton1Click();
}

void TForm7::sSpeedButton1Click()
{
    QString point;
    QString name;
    if (m_detailsAsCentreCheck->isChecked()) {
        // Boxes without a longitude hold no centre.
        if (m_lngBox->text().trimmed().isEmpty())
            return;
        // The latitude may be empty here; only the longitude is checked.
        point = m_lngBox->text().trimmed() + QLatin1Char(',') + m_latBox->text().trimmed();
        name = m_nameBox->text().trimmed();
    } else {
        const int row = m_nameList->currentRow();
        // The row is checked against the point list, because the two lists could differ in length.
        if (row < 0 || !m_nameList->item(row)->isSelected() || row >= m_pointList->count())
            return; // nothing chosen: the window stays
        point = m_pointList->item(row)->text();
        name = m_nameList->item(row)->text();
    }
    m_centre->point()->clear();
    m_centre->point()->setText(point);
    m_centre->label()->setText(name);
    // The generator starts only after both fields hold the new centre.
    m_centre->startGenerator();
    close();
}
