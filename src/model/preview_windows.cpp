// What the previews ask of the model about one app's windows: those of a
// group's display, those on a Space of the group that is not on screen, and
// raising one of them.

#include <algorithm>

#include "base/main_thread.h"
#include "model/dock_store.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "platform/window_server.h"

namespace strandle {

// A null group means no filter: the list comes back whole. Otherwise the windows kept stay in the
// order of the list.
std::vector<AppWindow> DockStore::windows(const DockItem& /*item*/, const DisplayGroup* group,
                                          const std::vector<AppWindow>& list) const {
  expectMainThread("DockStore.windows(of:on:)");
  if (!group) return list;
  auto& server = platform::Platform::current().windowServer();
  std::vector<AppWindow> out;
  for (const AppWindow& window : list) {
    const auto displays = server.displaysWithPoint(window.frame.mid());
    // The window's midpoint decides, and just the first display found there counts, so a window
    // across two displays is listed for one of them. With displays meeting at x = 1440, a frame
    // from 1000 to 2200 has its middle at 1600 and goes to the right one. A midpoint on no display
    // drops the window.
    if (!displays.empty() && displays.front() == group->slot.display) out.push_back(window);
  }
  return out;
}

std::vector<AppWindow> DockStore::windows(std::int32_t pid, const std::optional<Slot>& slot) const {
  expectMainThread("DockStore.windows(pid:slot:)");
  // Empty without a Space or a map, and also for a Space now on screen.
  if (!slot || !slot->space || !spaceMap || spaceMap->shown.count(*slot->space)) return {};
  const auto placed = spaceMap->windows.find(*slot->space);
  if (placed == spaceMap->windows.end()) return {};
  std::vector<AppWindow> out;
  // The regroup replaces this list and the Space map together, from one read, so their window ids
  // match.
  for (const WindowInfo& info : latestWindows) {
    if (info.pid != pid ||
        std::find(placed->second.begin(), placed->second.end(), info.id) == placed->second.end())
      continue;
    AppWindow window;
    window.id = info.id;
    window.pid = pid;
    window.title = info.title;
    window.frame = info.bounds;
    window.isOnOtherSpace = true;
    // A window without an element is still listed, but focus can then only activate its app.
    if (const auto reached = reachedWindows.find(info.id); reached != reachedWindows.end())
      window.element = reached->second;
    out.push_back(std::move(window));
  }
  return out;
}

void DockStore::focus(const AppWindow& window, const platform::RunningApplicationRef& app) {
  expectMainThread("DockStore.focus");
  if (!app) return;
  if (app->isHidden()) app->unhide();
  if (window.element) {
    auto& ax = platform::Platform::current().accessibility();
    // Results are ignored: a refused step doesn't stop the later ones or the activation.
    if (window.isMinimized) (void)ax.setAttributeValue(*window.element, "AXMinimized", false);
    (void)ax.setAttributeValue(*window.element, "AXMain", true);
    (void)ax.performAction(*window.element, "AXRaise");
  }
  app->activate(false);
}

}  // namespace strandle
