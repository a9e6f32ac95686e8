#pragma once

// The progress panel of a tab: a hidden panel with the cancel button "取消"
// and a percentage gauge, the view of the tab's long job (deleting rows, maps,
// pages, spreadsheet exports, the import). It is shown while the job it was
// given runs, its gauge follows the job's progress, and a click on "取消" asks
// the job to cancel; the caption then says "正在取消...." until the job has
// stopped. The caption only shows the job's state. While a job holds the
// panel no second long job of the tab starts.

#include "core/Job.h"

#include <QObject>
#include <QPointer>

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

    // A long job of this tab holds the panel.
    bool isBusy() const;
    // The job the panel shows, while it runs.
    Job* job() const { return isBusy() ? m_job.data() : nullptr; }

    // Shows `job` until it ends: the panel with "取消" and the gauge at the
    // job's progress. False (and nothing shown) while another job holds the
    // panel or when `job` has ended already.
    bool show(Job* job);

    // "取消": asks the shown job to cancel.
    void cancelClick();

private:
    void showState(Job::State state);
    void showProgress();

    QWidget* m_panel;
    QAbstractButton* m_cancel;
    QProgressBar* m_gauge;
    QPointer<Job> m_job;
};
