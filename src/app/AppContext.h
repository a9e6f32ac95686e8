#pragma once

// What every tab needs from the main window: the data folder, the result store,
// and the access key as the key selector holds it (untrimmed).

#include "DataDir.h"

#include <functional>

class ResultStore;

struct AppContext
{
    DataDir dataDir;
    ResultStore* store = nullptr;
    std::function<QString()> keyText;
};
