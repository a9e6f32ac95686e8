#pragma once

// The progress panel of a result tab: a hidden panel with the cancel button
// "取消" and a percentage gauge, shown while a long row-by-row job of the tab
// runs (deleting rows, and later maps and spreadsheet exports). Its visibility
// keeps a second long job of the tab from starting. A click on "取消" turns the
// caption into "正在取消...."; the job sees that at its next row and stops.

#include <QElapsedTimer>
#include <QObject>

class QAbstractButton;
class QProgressBar;
class QWidget;

class ProgressPanel : public QObject
{
    Q_OBJECT

public:
    // `cancellable` false: the cancel button does nothing (the driving-distance grid).
    ProgressPanel(QWidget* panel, QAbstractButton* cancel, QProgressBar* gauge, bool cancellable,
                  QObject* parent = nullptr);

    static QString cancelCaption() { return QStringLiteral("取消"); }
    static QString cancellingCaption() { return QStringLiteral("正在取消...."); }

    // A long job of this tab is running.
    bool isBusy() const;

    // Shows the panel with "取消" and the gauge at 0.
    void begin();
    // After item i of n: the gauge shows the whole part of 100 × i / n, then
    // pending input is handled (at most every 15 ms, so a million short items
    // are not slowed down by it). False once a cancel is pending (the gauge
    // then shows 100): the job stops.
    bool step(qint64 i, qint64 n);
    // The same without handling input: for jobs that go back to the event loop
    // between items anyway (one request per item).
    bool mark(qint64 i, qint64 n);
    // The gauge alone, e.g. 100 while a job saves what it has done.
    void setGauge(int percent);
    // Gauge 100, panel hidden, gauge 0.
    void end();

    void cancelClick();

private:
    QWidget* m_panel;
    QAbstractButton* m_cancel;
    QProgressBar* m_gauge;
    QElapsedTimer m_sinceEvents;
};
