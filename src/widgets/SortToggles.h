#pragma once

// The sort direction of the next title click, one toggle per group of grids:
// the forward and distance grids share one, the reverse and place grids the
// other, so a click in one grid decides the direction of the next click in its
// partner. Both start so that the next click sorts descending.

struct SortToggles
{
    bool nextDescending[3] = {true, true, true}; // index = the grid's sort group
};
