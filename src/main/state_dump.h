#pragma once
// The state dump of a run: one JSON object with what the simulated Mac knows
// (its windows, Spaces, the system Dock, the front app, the menus, alerts and
// processes it was shown or asked to run, the home folder) and what the
// program shows (its mode, its bars and other panels, its status item's
// menu). Frames of the program's windows are in screen coordinates.

#include <nlohmann/json.hpp>

#include "base/time.h"
#include "main/host_platform.h"

namespace strandle {

class AppController;

// `controller` is absent when the program has not been made (or is gone);
// `elapsed` is the time since the run started.
nlohmann::json stateDump(const HostPlatform& host, AppController* controller,
                         base::Seconds elapsed);

}  // namespace strandle
