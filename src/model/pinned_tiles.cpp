// The tile of one pinned app, running or not, and the icon cache: an app's
// icon is fetched once for as long as a tile with its id stays on the bar.

#include <algorithm>

#include "model/dock_store.h"
#include "platform/platform.h"

namespace strandle {

std::optional<DockItem> DockStore::pinnedItem(const std::string& bundleID) {
  platform::RunningApplicationRef app;
  for (const auto& candidate : running) {
    if (candidate->bundleIdentifier() == std::optional<std::string>(bundleID)) {
      app = candidate;
      break;
    }
  }
  return pinnedItem(bundleID, app);
}

std::optional<DockItem> DockStore::pinnedItem(const std::string& bundleID,
                                              const platform::RunningApplicationRef& app) {
  std::optional<std::string> location = app ? app->bundleURL() : std::nullopt;
  if (!location) location = platform::Platform::current().workspace().urlForApplication(bundleID);
  if (!location) return std::nullopt;

  DockItem item;
  item.id = bundleID;
  const auto localized = app ? app->localizedName() : std::nullopt;
  item.name = localized ? *localized : bundleDisplayName(*location);
  item.icon = cachedIcon(bundleID, location, app);
  item.url = std::move(location);
  item.isPinned = bundleID == kFinder ||
                  std::find(pinnedIDs.begin(), pinnedIDs.end(), bundleID) != pinnedIDs.end();
  item.app = app;
  return item;
}

platform::Icon DockStore::icon(const std::string& id, const std::optional<std::string>& location,
                               const platform::RunningApplicationRef& app) {
  return cachedIcon(id, location, app);
}

const platform::Icon& DockStore::cachedIcon(const std::string& id,
                                            const std::optional<std::string>& location,
                                            const platform::RunningApplicationRef& app) {
  if (auto it = icons.find(id); it != icons.end()) return it->second;
  platform::Icon image;
  if (location) {
    image = platform::Platform::current().workspace().iconForFile(*location);
  } else if (auto own = app ? app->icon() : std::nullopt) {
    image = *own;
  } else {
    image = platform::Icon{0xFF808080, "NSImageNameApplicationIcon"};
  }
  // Kept while a tile has this id: each build of the sections drops the
  // icons of the ids that left the bar.
  return icons[id] = std::move(image);
}

}  // namespace strandle
