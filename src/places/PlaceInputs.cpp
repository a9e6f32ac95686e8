#include "PlaceInputs.h"

#include "widgets/HistoryBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

QStringList PlaceInputs::cityItems()
{
    QFile file(QStringLiteral(":/reviv/cities.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

PlaceInputs::PlaceInputs(const QString& historyPath, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sPanel16"));

    sCheckBox7 = named(new QCheckBox(QStringLiteral("圆形区域"), this), "sCheckBox7");
    sEdit1 = named(new QLineEdit(this), "sEdit1");
    sEdit2 = named(new QLineEdit(this), "sEdit2");
    sComboBox6 = named(new QComboBox(this), "sComboBox6");
    sComboBox6->setEditable(true);
    sComboBox6->setInsertPolicy(QComboBox::NoInsert);
    sComboBox6->addItems({"3000", "4000", "5000", "6000"});
    sComboBox6->setEditText(QStringLiteral("3000"));
    sLabel31 = named(new QLabel(this), "sLabel31");

    sCheckBox8 = named(new QCheckBox(QStringLiteral("矩形区域"), this), "sCheckBox8");
    sEdit3 = named(new QLineEdit(this), "sEdit3");
    sEdit5 = named(new QLineEdit(this), "sEdit5");
    sEdit6 = named(new QLineEdit(this), "sEdit6");
    sEdit7 = named(new QLineEdit(this), "sEdit7");

    sCheckBox6 = named(new QCheckBox(QStringLiteral("城市区域"), this), "sCheckBox6");
    sCheckBox6->setChecked(true);
    sComboBox7 = named(new QComboBox(this), "sComboBox7");
    sComboBox7->setEditable(true);
    sComboBox7->setInsertPolicy(QComboBox::NoInsert);
    sComboBox7->addItems(cityItems());
    sComboBox7->completer()->setCompletionMode(QCompleter::InlineCompletion);
    sComboBox7->setEditText(QStringLiteral("hzs-杭州市"));

    sComboBox5 = named(new QComboBox(this), "sComboBox5");
    m_keyword = new HistoryBox(sComboBox5, QString(), historyPath, this);
    sComboBox5->addItems({QStringLiteral("酒店"), QStringLiteral("百度大厦"), QStringLiteral("苏州街")});
    sComboBox5->setCurrentIndex(-1);
    sComboBox5->setEditText(QStringLiteral("酒店"));
    sComboBox5->installEventFilter(this);
    connect(m_keyword, &HistoryBox::enterPressed, this, &PlaceInputs::startRequested);

    sCheckBox9 = named(new QCheckBox(QStringLiteral("按关键字显示类型"), this), "sCheckBox9");
    sCheckBox4 = named(new QCheckBox(QStringLiteral("近到远"), this), "sCheckBox4");
    sCheckBox4->setChecked(true);
    sCheckBox5 = named(new QCheckBox(QStringLiteral("远到近"), this), "sCheckBox5");

    for (QCheckBox* box : {sCheckBox7, sCheckBox8, sCheckBox6})
        connect(box, &QAbstractButton::clicked, this, [this, box] { areaClick(box); });
    for (QCheckBox* box : {sCheckBox4, sCheckBox5})
        connect(box, &QAbstractButton::clicked, this, [this, box] { sortClick(box); });

    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(sCheckBox7, 0, 0);
    grid->addWidget(label("纬度："), 0, 1);
    grid->addWidget(sEdit1, 0, 2);
    grid->addWidget(label("经度："), 0, 3);
    grid->addWidget(sEdit2, 0, 4);
    grid->addWidget(label("半径："), 0, 5);
    grid->addWidget(sComboBox6, 0, 6);
    grid->addWidget(label("米"), 0, 7);
    grid->addWidget(sLabel31, 0, 8, 1, 4);
    grid->addWidget(sCheckBox8, 1, 0);
    grid->addWidget(label("纬度："), 1, 1);
    grid->addWidget(sEdit3, 1, 2);
    grid->addWidget(label("经度："), 1, 3);
    grid->addWidget(sEdit5, 1, 4);
    grid->addWidget(label("纬度："), 1, 5);
    grid->addWidget(sEdit6, 1, 6);
    grid->addWidget(label("经度："), 1, 7);
    grid->addWidget(sEdit7, 1, 8);
    grid->addWidget(sCheckBox6, 2, 0);
    grid->addWidget(label("城市："), 2, 1);
    grid->addWidget(sComboBox7, 2, 2);
    // The keyword and the order run on from the city, each beside its label.
    auto* options = new QHBoxLayout;
    options->addWidget(label("关键词："));
    options->addWidget(sComboBox5, 1);
    options->addSpacing(12);
    options->addWidget(sCheckBox9);
    options->addSpacing(12);
    options->addWidget(label("排序："));
    options->addWidget(sCheckBox4);
    options->addWidget(sCheckBox5);
    grid->addLayout(options, 2, 3, 1, 6);
    grid->setColumnStretch(11, 1);
}

void PlaceInputs::areaClick(QCheckBox* clicked)
{
    if (!clicked->isChecked())
        return; // none ticked: the start says so
    for (QCheckBox* box : {sCheckBox7, sCheckBox8, sCheckBox6}) {
        if (box != clicked)
            box->setChecked(false);
    }
}

void PlaceInputs::sortClick(QCheckBox* clicked)
{
    QCheckBox* other = clicked == sCheckBox4 ? sCheckBox5 : sCheckBox4;
    other->setChecked(!clicked->isChecked());
    m_sortValue = sCheckBox4->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
}

std::optional<PlaceArea> PlaceInputs::area() const
{
    if (sCheckBox7->isChecked())
        return PlaceArea::Circle;
    if (sCheckBox8->isChecked())
        return PlaceArea::Rectangle;
    if (sCheckBox6->isChecked())
        return PlaceArea::City;
    return std::nullopt;
}

PlaceQuery PlaceInputs::query(const QString& key)
{
    PlaceQuery q;
    q.area = area().value_or(PlaceArea::City);
    if (q.area == PlaceArea::City) {
        if (const auto region = PlaceSearch::regionOf(sComboBox7->currentText()))
            m_region = *region;
    }
    q.key = key;
    q.keyword = sComboBox5->currentText().trimmed();
    q.lat = sEdit1->text().trimmed();
    q.lng = sEdit2->text().trimmed();
    q.radius = sComboBox6->currentText().trimmed();
    q.lat1 = sEdit3->text().trimmed();
    q.lng1 = sEdit5->text().trimmed();
    q.lat2 = sEdit6->text().trimmed();
    q.lng2 = sEdit7->text().trimmed();
    q.region = m_region;
    q.sortValue = m_sortValue;
    return q;
}

bool PlaceInputs::keywordAsType() const
{
    return sCheckBox9->isChecked();
}

void PlaceInputs::loadHistory()
{
    m_keyword->loadHistory();
}

void PlaceInputs::setKeyword(const QString& keyword)
{
    sComboBox5->setEditText(keyword);
    sComboBox5->setFocus();
}

void PlaceInputs::setCentre(const QString& lat, const QString& lng, const QString& address)
{
    sEdit1->setText(lat);
    sEdit2->setText(lng);
    sLabel31->setText(address);
}

bool PlaceInputs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sComboBox5 && event->type() == QEvent::FocusIn)
        emit keywordEntered();
    return QWidget::eventFilter(watched, event);
}
