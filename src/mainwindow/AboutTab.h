#pragma once

// The tab "联系我们": the program's name and version, what it is for, the data
// folder in use (with a button that opens it), where the settings live, and
// the licence.

#include "core/DataDir.h"

#include <QWidget>

class QLabel;
class QPushButton;

class AboutTab : public QWidget
{
    Q_OBJECT

public:
    AboutTab(const DataDir& dataDir, const QString& caption, QWidget* parent = nullptr);

    // "打开数据文件夹": the data folder in the desktop's file browser.
    void openDataFolderClick();

private:
    DataDir m_dataDir;
    QPushButton* m_openButton = nullptr;
};
