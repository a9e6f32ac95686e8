#pragma once

// "行驶距离计算": the points of a road distance measurement, filled like
// "测距点" by the "行驶测距" buttons of the forward and reverse tabs, with the
// same lists, centre and pairing modes, plus the travel mode (驾车 / 骑行 /
// 步行, sComboBox1) and, for driving, the route preference (sComboBox2). Each
// step asks the service's route matrix for the distance and travel time of the
// next pair, or, with a fixed centre, of the centre to the next destinations
// (up to 50 in one request), and stores one t_rm row per pair.

#include "DistancePointsWindow.h"
#include "RouteMatrix.h"

class QComboBox;

class TForm10 : public DistancePointsWindow
{
    Q_OBJECT

public:
    explicit TForm10(const AppContext& context, QWidget* parent = nullptr);

    RouteMatrix::Mode mode() const;
    int tactic() const;

protected:
    void measure(PassRun* run) override;

private:
    QComboBox* modeBox;   // sComboBox1
    QComboBox* tacticBox; // sComboBox2
};
