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

    sListBox1 = new QListWidget(this);
    sListBox1->setObjectName(QStringLiteral("sListBox1"));
    sListBox2 = new QListWidget(this);
    sListBox2->setObjectName(QStringLiteral("sListBox2"));
    sListBox2->hide();
    const auto detailBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        return box;
    };
    sEdit1 = detailBox("sEdit1");
    sEdit2 = detailBox("sEdit2");
    sEdit3 = detailBox("sEdit3");
    sCheckBox1 = new QCheckBox(QStringLiteral("以此为中心点"), this);
    sCheckBox1->setObjectName(QStringLiteral("sCheckBox1"));
    sSpeedButton1 = new QPushButton(QStringLiteral("确定"), this);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setAutoDefault(false);

    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("经度："), sEdit1);
    details->addRow(QStringLiteral("纬度："), sEdit2);
    details->addRow(QStringLiteral("名称："), sEdit3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sCheckBox1);
    buttons->addStretch(1);
    buttons->addWidget(sSpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sListBox1, 1);
    layout->addLayout(details);
    layout->addLayout(buttons);
    setFixedSize(420, 360);

    // A click, or the arrow keys, which select as they move. The list taking
    // the focus makes an entry current without selecting it: that is no choice
    // and must not overwrite a preset centre.
    connect(sListBox1, &QListWidget::itemClicked, this, &TForm7::sListBox1Click);
    connect(sListBox1, &QListWidget::itemSelectionChanged, this, &TForm7::sListBox1Click);
    connect(sListBox1, &QListWidget::itemDoubleClicked, this, &TForm7::sListBox1DblClick);
    connect(sSpeedButton1, &QAbstractButton::clicked, this, &TForm7::sSpeedButton1Click);
}

void TForm7::fill(const QStringList& names, const QStringList& points)
{
    sListBox1->clear();
    sListBox2->clear();
    sListBox1->addItems(names);
    sListBox2->addItems(points);
    sListBox1->setCurrentRow(-1);
}

void TForm7::preset(const QString& lng, const QString& lat, const QString& name)
{
    sEdit1->setText(lng);
    sEdit2->setText(lat);
    sEdit3->setText(name);
}

void TForm7::open()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TForm7::showEvent(QShowEvent* event)
{
    SecondaryWindow::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TForm7::sListBox1Click()
{
    const int row = sListBox1->currentRow();
    if (row < 0 || row >= sListBox2->count() || !sListBox1->item(row)->isSelected())
        return;
    const QStringList parts = sListBox2->item(row)->text().split(QLatin1Char(','));
    sEdit1->setText(parts.value(0));
    sEdit2->setText(parts.value(1));
    sEdit3->setText(sListBox1->item(row)->text());
}

void TForm7::sListBox1DblClick()
{
    const int row = sListBox1->currentRow();
    if (row < 0 || row >= sListBox2->count() || sListBox2->item(row)->text().trimmed().isEmpty())
        return;
    sSpeedButton1Click();
}

void TForm7::sSpeedButton1Click()
{
    QString point;
    QString name;
    if (sCheckBox1->isChecked()) {
        // Boxes without a longitude hold no centre.
        if (sEdit1->text().trimmed().isEmpty())
            return;
        point = sEdit1->text().trimmed() + QLatin1Char(',') + sEdit2->text().trimmed();
        name = sEdit3->text().trimmed();
    } else {
        const int row = sListBox1->currentRow();
        if (row < 0 || !sListBox1->item(row)->isSelected() || row >= sListBox2->count())
            return; // nothing chosen: the window stays
        point = sListBox2->item(row)->text();
        name = sListBox1->item(row)->text();
    }
    m_centre->point()->clear();
    m_centre->point()->setText(point);
    m_centre->label()->setText(name);
    m_centre->startGenerator();
    close();
}
