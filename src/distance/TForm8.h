#pragma once

// "测距点": the points of a straight-line distance measurement. The "测距"
// buttons of the forward and reverse tabs fill it; each step measures the next
// pair through the service's distance request and stores one t_distance row
// with both points (read back by id from their result rows) and the distance.
//
// A pair that got no answer is tried again after a growing pause shown on the
// window; a refusal of the key or quota stops the pass with the service's
// status and message, and a row the store refuses stops it with the store's
// failure: either way the pair stays next.

#include "DistancePointsWindow.h"

class TForm8 : public DistancePointsWindow
{
    Q_OBJECT

public:
    explicit TForm8(const AppContext& context, QWidget* parent = nullptr);

protected:
    void measure(PassRun* run) override;
};
