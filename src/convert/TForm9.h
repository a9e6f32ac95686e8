#pragma once

// The coordinate conversion window "经纬度转换": points from a satellite
// receiver (WGS-84) or from other maps (GCJ-02) converted into the service's
// own system, through the service or offline by the public formulas. The list
// is loaded from a text file or from the reverse tab's waiting list, shown
// beside its results, saved as CSV, text or .xlsx, and the converted points can
// be appended to the reverse tab's waiting list. With an empty list, "开始转换"
// only asks the service about its one fixed point and shows nothing.

#include "ListConversion.h"
#include "core/DataDir.h"
#include "core/PassProgress.h"
#include "widgets/SecondaryWindow.h"

#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStringListModel;
class ServiceRequest;
class ServiceSession;
class TextListModel;

class TForm9 : public SecondaryWindow
{
    Q_OBJECT

public:
    TForm9(const DataDir& dataDir, ServiceSession* session, QWidget* parent = nullptr);

    // The reverse tab's waiting list and how its lines are read (latitude first or not).
    void setReverseList(TextListModel* list, std::function<bool()> latFirst);
    // The access key as the key selector holds it (the current generation sends it).
    void setKeyText(std::function<QString()> keyText);

    void sSpeedButton1Click(); // "载入经纬度": a text file
    void sSpeedButton2Click(); // "开始转换" / "停止转换"
    void sSpeedButton3Click(); // "保存结果"
    void sSpeedButton4Click(); // "送到反查"
    void sSpeedButton5Click(); // "清空"
    void sSpeedButton6Click(); // "载入反查列表"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setLines(const QStringList& lines);
    void showResults();
    void conversionFinished(bool stopped);
    void showCount();
    bool latFirst() const;
    int sourceCode() const;
    void setBusy(bool busy);
    void showState();

    DataDir m_dataDir;
    ServiceSession* m_session;
    TextListModel* m_reverseList = nullptr;
    std::function<bool()> m_latFirst;
    std::function<QString()> m_keyText;
    ListConversion* m_conversion = nullptr;
    QPointer<ServiceRequest> m_fixedRequest;
    int m_saveFilter = 1;

    QRadioButton* sRadioButton1 = nullptr;
    QRadioButton* sRadioButton2 = nullptr;
    QComboBox* sComboBox1 = nullptr; // the method
    QListView* sListBox1 = nullptr;  // the points
    QListView* sListBox2 = nullptr;  // their results
    QStringListModel* m_lines = nullptr;
    QStringListModel* m_results = nullptr;
    QPushButton* sSpeedButton1 = nullptr;
    QPushButton* sSpeedButton2 = nullptr;
    QPushButton* sSpeedButton3 = nullptr;
    QPushButton* sSpeedButton4 = nullptr;
    QPushButton* sSpeedButton5 = nullptr;
    QPushButton* sSpeedButton6 = nullptr;
    QLabel* sLabel1 = nullptr;       // progress and counts
    QProgressBar* sGauge1 = nullptr; // the same as a bar
    PassProgress m_progress;
    QElapsedTimer m_clock;
};
