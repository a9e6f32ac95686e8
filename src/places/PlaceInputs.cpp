/*
 * Holds the place-search inputs: one of three area kinds (circle, rectangle, city), the keyword
 * with its history, and the near-to-far or far-to-near order. areaClick() and sortClick() keep the
 * tick boxes consistent, and query() collects all the fields, trimmed, into a PlaceQuery. The city
 * list read from a resource both fills the city box and is passed to PlaceSearch::regionFor().
 * m_region persists between calls and is only recomputed for city searches. The keyword box
 * reports focus-in through keywordEntered and Enter through startRequested.
 */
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

// Returns an empty list if the resource cannot be opened. Blank lines are dropped.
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

    m_circleCheck = named(new QCheckBox(QStringLiteral("圆形区域"), this), "sCheckBox7");
    m_centreLat = named(new QLineEdit(this), "sEdit1");
    m_centreLng = named(new QLineEdit(this), "sEdit2");
    m_radiusBox = named(new QComboBox(this), "sComboBox6");
    m_radiusBox->setEditable(true);
    // With NoInsert, a typed radius or city is used as text but never added to the list.
    m_radiusBox->setInsertPolicy(QComboBox::NoInsert);
    m_radiusBox->addItems({"3000", "4000", "5000", "6000"});
    m_radiusBox->setEditText(QStringLiteral("3000"));
    m_centreAddress = named(new QLabel(this), "sLabel31");

    m_rectangleCheck = named(new QCheckBox(QStringLiteral("矩形区域"), this), "sCheckBox8");
    m_corner1Lat = named(new QLineEdit(this), "sEdit3");
    m_corner1Lng = named(new QLineEdit(this), "sEdit5");
    m_corner2Lat = named(new QLineEdit(this), "sEdit6");
    m_corner2Lng = named(new QLineEdit(this), "sEdit7");

    m_cityCheck = named(new QCheckBox(QStringLiteral("城市区域"), this), "sCheckBox6");
    m_cityCheck->setChecked(true);
    m_cityBox = named(new QComboBox(this), "sComboBox7");
    m_cityBox->setEditable(true);
    m_cityBox->setInsertPolicy(QComboBox::NoInsert);
    m_cities = cityItems();
    m_cityBox->addItems(m_cities);
    // Inline completion fills in the rest of a matching city as the user types.
    m_cityBox->completer()->setCompletionMode(QCompleter::InlineCompletion);
    m_cityBox->setEditText(QStringLiteral("hzs-杭州市"));

    m_keywordBox = named(new QComboBox(this), "sComboBox5");
    // The HistoryBox wraps the combo box before the default items are added.
    m_keyword = new HistoryBox(m_keywordBox, QString(), historyPath, this);
    m_keywordBox->addItems({QStringLiteral("酒店"), QStringLiteral("百度大厦"), QStringLiteral("苏州街")});
    // No listed item is selected, yet the edit text shows 酒店.
    m_keywordBox->setCurrentIndex(-1);
    m_keywordBox->setEditText(QStringLiteral("酒店"));
    m_keywordBox->installEventFilter(this);
    connect(m_keyword, &HistoryBox::enterPressed, this, &PlaceInputs::startRequested);

    m_keywordAsTypeCheck = named(new QCheckBox(QStringLiteral("按关键字显示类型"), this), "sCheckBox9");
    m_nearFirstCheck = named(new QCheckBox(QStringLiteral("近到远"), this), "sCheckBox4");
    m_nearFirstCheck->setChecked(true);
    m_farFirstCheck = named(new QCheckBox(QStringLiteral("远到近"), this), "sCheckBox5");

    // Each lambda captures its own box, so a single areaClick() or sortClick() serves all the
    // boxes of its group.
    for (QCheckBox* box : {m_circleCheck, m_rectangleCheck, m_cityCheck})
        connect(box, &QAbstractButton::clicked, this, [this, box] { areaClick(box); });
    for (QCheckBox* box : {m_nearFirstCheck, m_farFirstCheck})
        connect(box, &QAbstractButton::clicked, this, [this, box] { sortClick(box); });

    // The labels are written as UTF-8 literals, hence fromUtf8.
    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(m_circleCheck, 0, 0);
    grid->addWidget(label("纬度："), 0, 1);
    grid->addWidget(m_centreLat, 0, 2);
    grid->addWidget(label("经度："), 0, 3);
    grid->addWidget(m_centreLng, 0, 4);
    grid->addWidget(label("半径："), 0, 5);
    grid->addWidget(m_radiusBox, 0, 6);
    grid->addWidget(label("米"), 0, 7);
    grid->addWidget(m_centreAddress, 0, 8, 1, 4);
    grid->addWidget(m_rectangleCheck, 1, 0);
    grid->addWidget(label("纬度："), 1, 1);
    grid->addWidget(m_corner1Lat, 1, 2);
    grid->addWidget(label("经度："), 1, 3);
    grid->addWidget(m_corner1Lng, 1, 4);
    grid->addWidget(label("纬度："), 1, 5);
    grid->addWidget(m_corner2Lat, 1, 6);
    grid->addWidget(label("经度："), 1, 7);
    grid->addWidget(m_corner2Lng, 1, 8);
    grid->addWidget(m_cityCheck, 2, 0);
    grid->addWidget(label("城市："), 2, 1);
    grid->addWidget(m_cityBox, 2, 2);
    // The keyword and the order run on from the city, each beside its label.
    auto* options = new QHBoxLayout;
    options->addWidget(label("关键词："));
    options->addWidget(m_keywordBox, 1);
    options->addSpacing(12);
    options->addWidget(m_keywordAsTypeCheck);
    options->addSpacing(12);
    options->addWidget(label("排序："));
    options->addWidget(m_nearFirstCheck);
    options->addWidget(m_farFirstCheck);
    // The options row spans columns 3 to 8. Column 11 takes the spare width, so the inputs stay
    // packed on the left.
    grid->addLayout(options, 2, 3, 1, 6);
    grid->setColumnStretch(11, 1);
}

// Behaves like radio buttons but also allows all three boxes to be unticked. For example, ticking
// 矩形区域 unticks the other two, while unticking it leaves none ticked.
void PlaceInputs::areaClick(QCheckBox* clicked)
{
    if (!clicked->isChecked())
        return; // none ticked: the start says so
    for (QCheckBox* box : {m_circleCheck, m_rectangleCheck, m_cityCheck}) {
        if (box != clicked)
            box->setChecked(false);
    }
}

// Exactly one of the two order boxes is ticked after each click, since unticking one ticks the
// other. m_sortValue becomes "0" when 近到远 is ticked and "1" when 远到近 is ticked.
void PlaceInputs::sortClick(QCheckBox* clicked)
{
    QCheckBox* other = clicked == m_nearFirstCheck ? m_farFirstCheck : m_nearFirstCheck;
    other->setChecked(!clicked->isChecked());
    m_sortValue = m_nearFirstCheck->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
}

// Checked in a fixed order, so the circle wins if more than one box were ticked.
std::optional<PlaceArea> PlaceInputs::area() const
{
    if (m_circleCheck->isChecked())
        return PlaceArea::Circle;
    if (m_rectangleCheck->isChecked())
        return PlaceArea::Rectangle;
    if (m_cityCheck->isChecked())
        return PlaceArea::City;
    return std::nullopt;
}

PlaceQuery PlaceInputs::query(const QString& key)
{
    PlaceQuery q;
    // With no area ticked, the query falls back to a city search.
    q.area = area().value_or(PlaceArea::City);
    if (q.area == PlaceArea::City)
        m_region = PlaceSearch::regionFor(m_cityBox->currentText(), m_cities);
    q.key = key;
    q.keyword = m_keywordBox->currentText().trimmed();
    q.lat = m_centreLat->text().trimmed();
    q.lng = m_centreLng->text().trimmed();
    q.radius = m_radiusBox->currentText().trimmed();
    q.lat1 = m_corner1Lat->text().trimmed();
    q.lng1 = m_corner1Lng->text().trimmed();
    q.lat2 = m_corner2Lat->text().trimmed();
    q.lng2 = m_corner2Lng->text().trimmed();
    q.region = m_region;
    q.sortValue = m_sortValue;
    return q;
}

QString PlaceInputs::keyword() const
{
    return m_keywordBox->currentText().trimmed();
}

QString PlaceInputs::cityText() const
{
    return m_cityBox->currentText().trimmed();
}

bool PlaceInputs::keywordAsType() const
{
    return m_keywordAsTypeCheck->isChecked();
}

void PlaceInputs::loadHistory()
{
    m_keyword->loadHistory();
}

// Also focuses the box, which sends a FocusIn through eventFilter().
void PlaceInputs::setKeyword(const QString& keyword)
{
    m_keywordBox->setEditText(keyword);
    m_keywordBox->setFocus();
}

void PlaceInputs::setCentre(const QString& lat, const QString& lng, const QString& address)
{
    m_centreLat->setText(lat);
    m_centreLng->setText(lng);
    m_centreAddress->setText(address);
}

// Emits on every focus-in, whether by mouse, Tab or setKeyword(). The event is not consumed, so
// the box still takes the focus.
bool PlaceInputs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keywordBox && event->type() == QEvent::FocusIn)
        emit keywordEntered();
    return QWidget::eventFilter(watched, event);
}
