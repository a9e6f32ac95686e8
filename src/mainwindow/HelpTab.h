#pragma once

// The tab "查询说明": short usage notes and the access-key selector sComboBox2
// with its three preset keys; "获取新密钥" opens the page where keys are issued.
// The key is never saved: every start begins with the keys of db/service.ini
// ("keys", several separated by commas) or else the first preset. Beside it,
// "接口版本" chooses the generation of the address lookups (db/service.ini "api").
// Below: the pace ("每秒请求数", "qps"), the kept answers ("重复地址不再查询",
// "清除缓存"), the wait for a spent quota, and what each key has used today.
// Each setting is written to db/service.ini as it changes.

#include "core/DataDir.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class ServiceSession;

class HelpTab : public QWidget
{
    Q_OBJECT

public:
    HelpTab(const DataDir& dataDir, ServiceSession* session, QWidget* parent = nullptr);

    // The selector's text as typed, untrimmed.
    QString keyText() const;

    static QStringList presetKeys();

    void sSpeedButton6Click();
    // The generation of the address lookups, written to db/service.ini at once.
    void apiChanged(int index);
    void qpsChanged(int perSecond);
    void cacheToggled(bool on);
    void waitToggled(bool on);
    void clearCacheClick();
    // "今日已用": the requests of each key of the selector today.
    void showUsedToday();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void saveSetting(const QString& key, const QString& value);

    DataDir m_dataDir;
    ServiceSession* m_session;
    QComboBox* keySelector = nullptr;        // sComboBox2
    QPushButton* keyConsoleButton = nullptr; // sSpeedButton6 "获取新密钥"
    QComboBox* apiSelector = nullptr;        // "接口版本": v2 or v3
    QSpinBox* qpsBox = nullptr;              // "每秒请求数"
    QCheckBox* cacheCheck = nullptr;         // "重复地址不再查询"
    QPushButton* clearCacheButton = nullptr; // "清除缓存"
    QCheckBox* waitQuotaCheck = nullptr;     // "配额用完后，次日 0 点自动继续"
    QLabel* usedTodayLabel = nullptr;        // "今日已用：…"
    QTimer* usedTodayTimer = nullptr;
};
