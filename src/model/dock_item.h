#pragma once
// The two values the bar draws apps from. A `DockItem` is one app tile: a
// pinned app, a running app with windows, or a running app without. Tiles
// are told apart by `id` alone (a bundle identifier, or "pid:" and the pid),
// never by whole values; copies share the running app. A `DisplayGroup` is
// the run of window-app tiles of one place of the bar: a display and, where
// the Space map knows it, one of its Spaces. Both are snapshots of one build
// of the sections: `app` may have quit since.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace.h"
#include "system/space_map.h"

namespace strandle {

struct DockItem {
  std::string id;
  std::string name;
  platform::Icon icon;
  std::optional<std::string> url;  // the app bundle's path
  bool isPinned = false;
  platform::RunningApplicationRef app;  // null for a pinned app that does not run
};

// Whether two tiles draw the same: every field alike, the running app by
// reference. What a new build of the sections, or a tile's inputs, is
// compared with to skip work; never whether two tiles are the same app,
// which their `id`s tell.
bool drawsAlike(const DockItem& a, const DockItem& b);

struct DisplayGroup {
  // Present only when two or more screens were connected at the build.
  std::optional<std::uint32_t> display;
  Slot slot;
  // Drawn inside a ring: a Space other than the display's first desktop.
  bool isRing = false;
  std::vector<DockItem> items;

  // "<display>:<space>", 0 for a slot without a Space: "1:5", "2:0".
  std::string id() const;
};

// Whether two groups draw the same: the same place and ring, and tiles that
// draw alike, in order.
bool drawsAlike(const DisplayGroup& a, const DisplayGroup& b);

}  // namespace strandle
