#pragma once

// The bottom bar of a lookup tab: the start/stop button, the busy label beside
// it, the pass's one-shot timer and the hidden button behind which the item
// step lives (the timer's hand-off), all under their fixed names, with the
// BatchPass that drives them.

#include <QString>
#include <QWidget>

class BatchPass;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

struct PassBarDescription
{
    QString startButton; // "sSpeedButton1"
    QString busyLabel;   // "sLabel3"
    QString timer;       // "Timer1"
    int intervalMs = 500;
    QString stepButton;    // "sSpeedButton7"
    QString stepCaption;   // "查经纬度"
    QString finishMessage; // "您好，经纬度已经查询完毕"
};

class PassBar : public QWidget
{
    Q_OBJECT

public:
    PassBar(const PassBarDescription& desc, QWidget* parent);

    BatchPass* pass() const { return m_pass; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* stepButton() const { return m_step; }
    // The pass's progress: done of all, failures, retries and the time left.
    QLabel* progressLabel() const { return m_progressLabel; }
    QProgressBar* progressBar() const { return m_progressBar; }

private:
    QLabel* m_busy = nullptr;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_step = nullptr;
    QTimer* m_timer = nullptr;
    BatchPass* m_pass = nullptr;
};
