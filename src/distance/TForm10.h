#pragma once

// "行驶距离计算": the points of a road distance measurement, filled like
// "测距点" by the "行驶测距" buttons of the forward and reverse tabs, with the
// same lists, centre and pairing modes, plus the travel mode (驾车 / 骑行 /
// 步行, sComboBox1) and, for driving, the route preference (sComboBox2). Each
// step asks the service's route matrix for the distance and travel time of the
// next pair, or, with a fixed centre, of the centre to the next destinations
// (up to 50 in one request), and stores one t_rm row per pair with the travel
// mode and route preference it was measured with. A pair whose point has no
// coordinates is not sent and is stored as a failure with why; a reply that
// refuses the request fails its pairs with the service's message.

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
    void load(const QVector<ChosenPoint>& points, const QString& sourceFlag) override;

protected:
    void measure(PassRun* run) override;

private:
    // Stores one row per pair (a failed pair with why) and advances past them.
    PassStep store(const RouteMatrix::End& origin, const QVector<RouteMatrix::End>& destinations,
                   const QVector<RouteMatrix::Route>& routes, const RouteMatrix::Measure& measure);

    int m_oneByOne = 0;   // pairs still to send one per request
    QComboBox* modeBox;   // sComboBox1
    QComboBox* tacticBox; // sComboBox2
};
