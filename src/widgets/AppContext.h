#pragma once

// What every tab needs from the main window: the data folder, the result store,
// the service session its requests go out in, the access key as the key
// selector holds it (untrimmed), the grids' shared sort toggles, and the check
// a pass makes before it starts.

#include "core/DataDir.h"

#include <functional>

class QWidget;

class ResultStore;
class ServiceSession;
struct SortToggles;

struct AppContext
{
    DataDir dataDir;
    ResultStore* store = nullptr;
    ServiceSession* session = nullptr; // owned by the main window
    std::function<QString()> keyText;
    SortToggles* sortToggles = nullptr; // shared by the grids of the main window
    // The store is open (opened now if it was not); otherwise the user has been
    // told why, over `asking`, and nothing may be stored.
    std::function<bool(QWidget* asking)> storeReady;

    // The checks of a pass the user starts: the store is ready (else the user
    // has been told why, over `asking`). Keys the service called spent today
    // are tried again: the user may have mended the quota.
    bool passMayStart(QWidget* asking) const;
};
