#pragma once

// "重新查询失败行" of a lookup grid (a button beside "删除" and a menu item):
// the failure rows of the selection, or of the whole grid when nothing is
// selected, go back to the waiting lists as the lines they were made from, and
// leave the table. The lines reach their list files before the rows are
// deleted (in one transaction), so at every moment, also after a crash, each
// line is a waiting line or a row; at worst, between the two, both.

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

class LookupTab;
class QPushButton;

class RetryFailures : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString buttonName;
        // The fields read from each row, after its map address.
        QStringList fields;
        // Appends the rows' lines to the tab's lists; gives a way to take them out again.
        std::function<std::function<void()>(const QVector<QStringList>& rows)> putBack;
    };

    RetryFailures(LookupTab* tab, Setup setup);

    void click();

private:
    LookupTab* m_tab;
    Setup m_setup;
    QPushButton* m_button = nullptr;
};
