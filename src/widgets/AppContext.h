#pragma once

// What every tab needs from the main window: the data folder, the result store,
// the access key as the key selector holds it (untrimmed), and the grids' shared
// sort toggles.

#include "core/DataDir.h"

#include <functional>

class ResultStore;
struct SortToggles;

struct AppContext
{
    DataDir dataDir;
    ResultStore* store = nullptr;
    std::function<QString()> keyText;
    SortToggles* sortToggles = nullptr; // shared by the grids of the main window
};
