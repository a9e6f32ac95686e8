/*
 * Implements the shared base of the two distance windows. It builds the point lists, the detail
 * boxes of the clicked point, the pairing modes and the start button, and leaves the pacing to a
 * BatchPass. Each pass step stores its PassRun in m_run and clicks the hidden measure button,
 * whose handler hands the run to the subclass's measure(). The subclass reports back through
 * advance(), which clicks the hidden advance button once per finished pair and tells the pass
 * whether to go on. The three lists stay in step by index, and a UserRole flag on the name items
 * marks the last clicked entry.
 */
#include "DistancePointsWindow.h"

#include "widgets/BatchPass.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Read-only: in this code the boxes change only through sListBox1Click.
QLineEdit* detailBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

QListWidget* list(const char* name, QWidget* parent)
{
    auto* box = new QListWidget(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}
} // namespace

DistancePointsWindow::DistancePointsWindow(const QString& name, const QString& caption, const AppContext& context,
                                           QWidget* parent)
    : SecondaryWindow(name, caption, parent)
    , m_context(context)
{
    // A fixed size and only a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Only the names list is shown. Coordinates and ids are hidden twins indexed alike, so every
    // insertion or removal must touch all three lists.
    names = list("sListBox1", this);
    coordinates = list("sListBox2", this);
    ids = list("sListBox3", this);
    coordinates->hide();
    ids->hide();
    // The source flag reads "0" until load() sets it.
    source = new QLineEdit(QStringLiteral("0"), this);
    source->setObjectName(QStringLiteral("sEdit1"));
    source->hide();

    nameBox = detailBox("sEdit2", this);
    longitudeBox = detailBox("sEdit3", this);
    latitudeBox = detailBox("sEdit4", this);
    centreCheck = new QCheckBox(QStringLiteral("以此为中心点"), this);
    centreCheck->setObjectName(QStringLiteral("sCheckBox1"));
    segment = new QRadioButton(QStringLiteral("段形测距"), this);
    segment->setObjectName(QStringLiteral("sRadioButton1"));
    // Segment mode is checked at start. stride() reads only ring, so any state where ring is
    // unchecked counts as segment mode.
    segment->setChecked(true);
    ring = new QRadioButton(QStringLiteral("环形测距"), this);
    ring->setObjectName(QStringLiteral("sRadioButton2"));
    startButton = new QPushButton(idleCaption(), this);
    startButton->setObjectName(QStringLiteral("sSpeedButton1"));
    startButton->setMinimumHeight(32);
    measureButton = new QPushButton(QStringLiteral("开始查询距离"), this);
    measureButton->setObjectName(QStringLiteral("sBitBtn2"));
    measureButton->hide();
    advanceButton = new QPushButton(QStringLiteral("删除"), this);
    advanceButton->setObjectName(QStringLiteral("sBitBtn1"));
    advanceButton->hide();
    busy = new QLabel(QStringLiteral("正在测距...."), this);
    busy->setObjectName(QStringLiteral("sLabel1"));
    busy->setWordWrap(true);
    busy->hide();
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    // A one-shot 300 ms wait, handed to the BatchPass below as its timer.
    timer->setInterval(300);
    timer->setSingleShot(true);

    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("名称："), nameBox);
    details->addRow(QStringLiteral("经度："), longitudeBox);
    details->addRow(QStringLiteral("纬度："), latitudeBox);
    auto* modes = new QHBoxLayout;
    modes->addWidget(segment);
    modes->addWidget(ring);
    m_options = new QVBoxLayout;
    auto* side = new QVBoxLayout;
    side->addLayout(details);
    side->addWidget(centreCheck);
    side->addLayout(modes);
    side->addLayout(m_options);
    side->addStretch(1);
    side->addWidget(startButton);
    auto* top = new QHBoxLayout;
    top->addWidget(names, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(busy);
    names->setMinimumSize(280, 300);
    nameBox->setMinimumWidth(220);
    // A fixed size: what the controls need, also after a window adds its own boxes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_pass = new BatchPass(startButton, busy, timer, QString(), this, this);
    // The idle caption is given for both the first and the third caption slot, with the running
    // caption between them.
    m_pass->setCaptions(idleCaption(), runningCaption(), idleCaption());
    // A pass step goes through sBitBtn2Click just as a click would. m_run being set is what tells
    // a pass step apart from any other click of that button.
    m_pass->setStep([this](PassRun* run) {
        m_run = run;
        measureButton->click();
    });
    // The app context decides whether this window may start a pass now.
    m_pass->setStartGuard([this] { return m_context.passMayStart(this); });
    // Pairs still to measure: every second entry pairs with its neighbour, or each with the next.
    auto* progressLabel = new QLabel(this);
    progressLabel->setObjectName(QStringLiteral("sLabel1Progress"));
    progressLabel->hide();
    auto* progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("sLabel1Bar"));
    progressBar->setRange(0, 100);
    progressBar->hide();
    layout->addWidget(progressBar);
    layout->addWidget(progressLabel);
    // The progress view reads pairsLeft() as the count still to do.
    m_pass->setProgressView([this] { return qint64(pairsLeft()); }, progressLabel, progressBar);
    // The last pair closes the window, also when the user had closed it already.
    connect(m_pass, &BatchPass::finished, this, [this] { done(QDialog::Accepted); });

    // A person's click only: entries leaving the list move the current row, and
    // that must not move a fixed centre.
    connect(names, &QListWidget::itemClicked, this, &DistancePointsWindow::sListBox1Click);
    connect(centreCheck, &QAbstractButton::clicked, this, &DistancePointsWindow::sCheckBox1Click);
    connect(startButton, &QAbstractButton::clicked, this, &DistancePointsWindow::sSpeedButton1Click);
    connect(measureButton, &QAbstractButton::clicked, this, &DistancePointsWindow::sBitBtn2Click);
    connect(advanceButton, &QAbstractButton::clicked, this, &DistancePointsWindow::sBitBtn1Click);
}

void DistancePointsWindow::load(const QVector<ChosenPoint>& points, const QString& sourceFlag)
{
    // New points replace the old ones: a pass on the old ones ends here.
    if (!m_pass->isIdle() || m_pass->isWaiting())
        m_pass->abandon();
    // All three lists are cleared and refilled together, so index i names one point in each.
    names->clear();
    coordinates->clear();
    ids->clear();
    for (const ChosenPoint& p : points) {
        names->addItem(p.name);
        coordinates->addItem(p.lngLat);
        ids->addItem(p.id);
    }
    source->setText(sourceFlag);
    // Without a ticked centre there is nothing to keep.
    if (!centreCheck->isChecked())
        return;
    // A centre kept from the last opening stays the centre only when it is one of the new points.
    const QString centrePoint = longitudeBox->text() + QLatin1Char(',') + latitudeBox->text();
    for (int i = 0; i < names->count(); ++i) {
        // A match needs the name and the exact coordinate text. The text is rebuilt from the
        // boxes, so boxes 116.4 and 39.9 give "116.4,39.9", which must equal the list's text
        // character for character.
        if (nameAt(i) == nameBox->text() && lngLatAt(i) == centrePoint) {
            // The new items start unmarked, so the match is flagged again as the centre entry.
            markClicked(i);
            return;
        }
    }
    centreCheck->setChecked(false);
    MessageBox::information(
        this, windowTitle(),
        QStringLiteral("中心点“%1”不在新选择的点中，已取消“以此为中心点”，请重新选择中心点").arg(nameBox->text()));
}

bool DistancePointsWindow::isCentreEntry(int i) const
{
    // Checks i against the list size so an index past the end gives false instead of reaching a
    // null item.
    return centreCheck->isChecked() && i < names->count() && names->item(i)->data(Qt::UserRole).toBool();
}

void DistancePointsWindow::markClicked(int row)
{
    // Writes the flag on every row, true only for row, so at most one entry is marked.
    for (int i = 0; i < names->count(); ++i)
        names->item(i)->setData(Qt::UserRole, i == row);
}

int DistancePointsWindow::pointCount() const
{
    return names->count();
}

void DistancePointsWindow::showEvent(QShowEvent* event)
{
    SecondaryWindow::showEvent(event);
    // Centres the window on its screen, or on the primary screen when it has none yet, each time
    // it is shown.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void DistancePointsWindow::done(int result)
{
    // Emits closed after the base class's done, for a close by the user and for the pass's finish
    // alike.
    SecondaryWindow::done(result);
    emit closed();
}

QString DistancePointsWindow::keyText() const
{
    // An unset keyText callback gives an empty key.
    return m_context.keyText ? m_context.keyText() : QString();
}

QString DistancePointsWindow::nameAt(int i) const
{
    return i < names->count() ? names->item(i)->text() : QString();
}

QString DistancePointsWindow::lngLatAt(int i) const
{
    return i < coordinates->count() ? coordinates->item(i)->text() : QString();
}

QString DistancePointsWindow::idAt(int i) const
{
    return i < ids->count() ? ids->item(i)->text() : QString();
}

QString DistancePointsWindow::sourceFlag() const
{
    return source->text();
}

bool DistancePointsWindow::hasCentre() const
{
    return centreCheck->isChecked();
}

QString DistancePointsWindow::centreName() const
{
    return nameBox->text();
}

QString DistancePointsWindow::centreLongitude() const
{
    return longitudeBox->text();
}

QString DistancePointsWindow::centreLatitude() const
{
    return latitudeBox->text();
}

int DistancePointsWindow::stride() const
{
    // Read both by sBitBtn1Click, to drop entries, and by pairsLeft(), to count pairs.
    return ring->isChecked() ? 1 : 2;
}

void DistancePointsWindow::sListBox1Click()
{
    const int row = names->currentRow();
    // With no current row, for instance on an empty list, the boxes keep what they held.
    if (row < 0)
        return;
    markClicked(row);
    nameBox->setText(nameAt(row));
    // Splits at the comma. A text without one leaves latitude empty, because QStringList::value
    // gives an empty string past the end.
    const QStringList parts = lngLatAt(row).split(QLatin1Char(','));
    longitudeBox->setText(parts.value(0));
    latitudeBox->setText(parts.value(1));
}

void DistancePointsWindow::sCheckBox1Click()
{
    if (!centreCheck->isChecked())
        return; // the mode stays as it is
    if (!longitudeBox->text().trimmed().isEmpty()) {
        // Ticking the box with a point in the boxes switches to ring mode, so stride() becomes 1.
        ring->setChecked(true);
        return;
    }
    MessageBox::information(this, windowTitle(), QStringLiteral("请至少选择一个中心地址"));
    centreCheck->setChecked(false);
}

void DistancePointsWindow::sSpeedButton1Click()
{
    m_pass->startStopClick();
}

void DistancePointsWindow::Timer1Timer()
{
    m_pass->tick();
}

void DistancePointsWindow::sBitBtn2Click()
{
    // The run is taken and cleared first. A second click with no step pending then does nothing,
    // and each run is measured once.
    PassRun* run = m_run;
    m_run = nullptr;
    if (!run)
        return; // only the pass's tick measures
    measure(run);
}

void DistancePointsWindow::sBitBtn1Click()
{
    // Removes entry i from all three lists together and deletes the taken items.
    const auto take = [this](int i) {
        delete names->takeItem(i);
        delete coordinates->takeItem(i);
        delete ids->takeItem(i);
    };
    // With a centre, the pair's other point leaves; the centre's entry stays.
    if (centreCheck->isChecked()) {
        // nextEntries(1) gives the first entry that is not the centre. With entries A, C (centre)
        // and B, A leaves first and then B, while C stays.
        if (const QVector<int> next = nextEntries(1); !next.isEmpty())
            take(next.first());
        return;
    }
    // Without a centre the first stride() entries leave. Segment mode drops entries 0 and 1, and
    // ring mode drops only entry 0, so entry 1 becomes the first point of the next pair. The count
    // check stops at an empty list.
    for (int k = 0; k < stride() && names->count() > 0; ++k)
        take(0);
}

QVector<int> DistancePointsWindow::nextEntries(int max) const
{
    QVector<int> entries;
    // Without a centre the second point is entry 1, which exists only when there are at least two
    // entries.
    if (!centreCheck->isChecked()) {
        if (names->count() > 1 && max > 0)
            entries.append(1);
        return entries;
    }
    // Scans from the top, skipping the marked centre, until max entries are found.
    for (int i = 0; i < names->count() && entries.size() < max; ++i) {
        if (!isCentreEntry(i))
            entries.append(i);
    }
    return entries;
}

int DistancePointsWindow::pairsLeft() const
{
    const int n = names->count();
    if (centreCheck->isChecked())
        return int(nextEntries(n).size());
    // Example: 5 entries give 2 pairs in segment mode, leaving P5 unpaired, and 4 pairs in ring
    // mode. A single entry or none gives 0.
    return stride() == 2 ? n / 2 : qMax(0, n - 1);
}

PassStep DistancePointsWindow::advance(int pairs, int failed)
{
    // Each click drops one pair's entries through sBitBtn1Click, so the count is read after they
    // are gone.
    for (int k = 0; k < pairs; ++k)
        advanceButton->click();
    PassStep step = pairsLeft() > 0 ? PassStep::next() : PassStep::finished();
    // The counts of the finished and failed pairs go back to the pass with the step.
    step.settled = pairs;
    step.failed = failed;
    return step;
}
