#include "app/dock_restore.h"

#include <optional>
#include <string>

#include "base/scheduler.h"
#include "dock/dock_profile.h"
#include "platform/dock.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "stores/bar_settings.h"
#include "system/diagnostics.h"

namespace strandle {

namespace {

// The system brings a quit Dock back within about a second.
constexpr base::Seconds kDockRestartWait{3.0};

bool dockRuns() {
  const std::optional<std::string> dock(platform::dock::kBundleIdentifier);
  for (const auto& app : platform::Platform::current().workspace().runningApplications())
    if (app && app->bundleIdentifier() == dock) return true;
  return false;
}

}  // namespace

bool giveDockBack() {
  const auto saved = BarSettings::savedDockProfile();
  if (!saved) return true;
  if (!dockRuns()) {
    auto& scheduler = base::Scheduler::current();
    scheduler.blockCurrentUntil(dockRuns, scheduler.now() + kDockRestartWait);
  }
  DockProfile::apply(*saved);
  if (!DockProfile::holds(*saved)) {
    Diagnostics::log(
        "The Dock did not take the saved settings back; they stay saved for the next try");
    return false;
  }
  // The running Dock alone is no record: with its preferences file broken it
  // forgets the settings at its next start.
  if (!DockProfile::isStored(*saved)) {
    Diagnostics::log(
        "The Dock took the saved settings back but its preferences do not hold them; they stay "
        "saved for the next try");
    return false;
  }
  BarSettings::removeSavedDockProfile();
  return true;
}

}  // namespace strandle
