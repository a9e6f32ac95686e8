#pragma once

// A service session of a test's own, for requests sent without a window: over
// a fresh program folder, so no other test's settings, pace or connections
// reach it. `dir` holds its db/service.ini.

#include "TempAppDir.h"
#include "core/DataDir.h"
#include "service/ServiceSession.h"

struct OwnSession
{
    TempAppDir dir{TempAppDir::WithoutStore};
    ServiceSession session{DataDir(dir.path())};
};
