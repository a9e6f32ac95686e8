#pragma once

// What the two distance windows share: the points chosen in a result grid, in
// three parallel lists (sListBox1 names, hidden sListBox2 coordinate texts
// longitude first, hidden sListBox3 row ids) with the hidden source flag sEdit1
// ("0" forward rows, "1" reverse rows); the detail boxes of the clicked point
// (sEdit2 name, sEdit3 longitude, sEdit4 latitude), which is also the centre
// candidate, with "以此为中心点"; the pairing modes "段形测距" and "环形测距";
// and the pass that measures pair after pair on the one-shot Timer1 (300 ms)
// behind the hidden buttons sBitBtn2 (one measurement) and sBitBtn1 (advance to
// the next pair), started and stopped by "开始测距" / "停止测距".
//
// Without a centre the pair of a step is entries 0 and 1: "段形测距" then drops
// two entries per pair ((P1,P2), (P3,P4), …), "环形测距" one ((P1,P2), (P2,P3),
// …). With a fixed centre, the entry last clicked (whose values the detail
// boxes hold) is the centre, and every other entry, from the first on, is
// paired with it once; the centre's own entry is never measured against
// itself. Stopping keeps the remaining entries, so "开始测距" resumes with the
// pair that was next. When no pair is left, the window closes; closing (by the
// pass or the user) does not stop a running pass, whose last step closes the
// window again.

#include "widgets/AppContext.h"
#include "widgets/SecondaryWindow.h"

#include <QString>
#include <QVector>

class BatchPass;
class PassRun;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QVBoxLayout;
struct PassStep;

// A point as the opener hands it over.
struct ChosenPoint
{
    QString name;   // baiduaddress
    QString lngLat; // baiduLongitude "," baiduLatitude
    QString id;
};

class DistancePointsWindow : public SecondaryWindow
{
    Q_OBJECT

public:
    DistancePointsWindow(const QString& name, const QString& caption, const AppContext& context,
                         QWidget* parent = nullptr);

    static QString idleCaption() { return QStringLiteral("开始测距"); }
    static QString runningCaption() { return QStringLiteral("停止测距"); }

    // Fills the three lists and the source flag ("0" forward, "1" reverse). A
    // pass still measuring the previous points is dropped. A ticked centre that
    // is not among the new points is unticked, with a word to the user.
    virtual void load(const QVector<ChosenPoint>& points, const QString& sourceFlag);
    int pointCount() const;
    BatchPass* pass() const { return m_pass; }

    // The handlers.
    void sListBox1Click();
    void sCheckBox1Click();
    void sSpeedButton1Click();
    // Timer1 is the pass engine's own wait between pairs, so its timeout
    // reaches the engine directly; this handler is the same tick by hand.
    void Timer1Timer();
    // One measurement: the pair that is next.
    void sBitBtn2Click();
    // Advance to the next pair: the pair's entries leave the lists.
    void sBitBtn1Click();

    void done(int result) override;

signals:
    // The window closed, by the user or by the pass's last step.
    void closed();
    // Rows were stored: the grid shows them.
    void rowsStored();

protected:
    void showEvent(QShowEvent* event) override;

    // Measures the pair(s) that are next and ends `run` (at once or from the reply).
    virtual void measure(PassRun* run) = 0;

    // Where a window puts its own boxes, above the start button.
    QVBoxLayout* optionsLayout() const { return m_options; }
    const AppContext& context() const { return m_context; }
    QString keyText() const;

    QString nameAt(int i) const;
    QString lngLatAt(int i) const;
    QString idAt(int i) const;
    QString sourceFlag() const;
    bool hasCentre() const;
    // The centre's name, longitude and latitude as the detail boxes hold them.
    QString centreName() const;
    QString centreLongitude() const;
    QString centreLatitude() const;
    // Entries per pair: 1 in "环形测距", 2 in "段形测距".
    int stride() const;
    // The entries of the second points of the next pairs, at most `max`: with
    // a fixed centre the next entries that are not the centre, else entry 1.
    QVector<int> nextEntries(int max) const;
    // Pairs still to measure.
    int pairsLeft() const;
    // `pairs` pairs are done (`failed` of them without a distance): their
    // entries leave the lists. Next when a pair is left, else finished.
    PassStep advance(int pairs, int failed = 0);

private:
    // The entry whose values the detail boxes hold: the centre when the box is ticked.
    bool isCentreEntry(int i) const;
    void markClicked(int row);

    AppContext m_context;
    QListWidget* names;         // sListBox1
    QListWidget* coordinates;   // sListBox2
    QListWidget* ids;           // sListBox3
    QLineEdit* source;          // sEdit1
    QLineEdit* nameBox;         // sEdit2
    QLineEdit* longitudeBox;    // sEdit3
    QLineEdit* latitudeBox;     // sEdit4
    QCheckBox* centreCheck;     // sCheckBox1
    QRadioButton* segment;      // sRadioButton1
    QRadioButton* ring;         // sRadioButton2
    QPushButton* startButton;   // sSpeedButton1
    QPushButton* measureButton; // sBitBtn2
    QPushButton* advanceButton; // sBitBtn1
    QLabel* busy;               // sLabel1
    QVBoxLayout* m_options;
    QTimer* timer; // Timer1
    BatchPass* m_pass;
    PassRun* m_run = nullptr; // the step sBitBtn2 works on
};
