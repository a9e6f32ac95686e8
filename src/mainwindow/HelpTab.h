#pragma once

// The tab "查询说明": short usage notes and the access-key selector sComboBox2
// with its three preset keys; "获取新密钥" opens the page where keys are issued.
// The key is never saved: every start begins with the first preset. Beside it,
// "接口版本" chooses the generation of the address lookups (db/service.ini "api").

#include "core/DataDir.h"

#include <QWidget>

class QComboBox;
class QPushButton;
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

private:
    DataDir m_dataDir;
    ServiceSession* m_session;
    QComboBox* keySelector = nullptr;        // sComboBox2
    QPushButton* keyConsoleButton = nullptr; // sSpeedButton6 "获取新密钥"
    QComboBox* apiSelector = nullptr;        // "接口版本": v2 or v3
};
