#pragma once

// The buttons of a result tab that open the distance windows with the rows
// selected in the tab's grid: "测距" fills "测距点" (TForm8), "行驶测距" fills
// "行驶距离计算" (TForm10). Each selected row, in the grid's order, gives its
// address, its coordinates (longitude "," latitude) and its id; fewer than two
// selected rows open nothing ("请至少选择两行记录").

#include <QObject>
#include <QString>

class DistancePointsWindow;
class QPushButton;
class ResultGridPanel;

struct DistanceButtonNames
{
    QString sourceFlag;   // "0" forward rows, "1" reverse rows
    QString straight;     // "sSpeedButton58"
    QString straightHint; // "两点距离测试"
    QString driving;      // the "行驶测距" button
};

class DistanceButtons : public QObject
{
    Q_OBJECT

public:
    // Puts both buttons at the end of the panel's button strip.
    DistanceButtons(ResultGridPanel* panel, const DistanceButtonNames& names, DistancePointsWindow* straight,
                    DistancePointsWindow* driving);

    // Fills `window` with the selected rows and shows it modally.
    void open(DistancePointsWindow* window);

private:
    ResultGridPanel* m_panel;
    QString m_sourceFlag;
};
