#pragma once
// The drop delegates of the bar: one per app tile (it marks the tile as the
// drag's target through the bar view's `dropTarget`), one per desktop place
// and one for the whole bar (drags of app icons between desktops, files
// dropped on the bar), and one for the Trash (it marks the Trash while a
// drag is over it, and takes a pinned app dragged onto it off the bar).
// The model's file drops and desktop moves are not there yet; until they
// are, those drops are refused.

#include <optional>
#include <string>

#include "barview/binding.h"
#include "model/dock_item.h"
#include "ui/view.h"

namespace strandle {

class DockStore;

// The pasteboard types the bar's drop targets name.
namespace droptype {
inline constexpr const char* kItem = "public.item";
inline constexpr const char* kFileURL = "public.file-url";
inline constexpr const char* kText = "public.utf8-plain-text";
inline constexpr const char* kIcon = "com.tarnell.morvane.icon";
}  // namespace droptype

// The app id and group id an app tile's drag carries; none for other drags.
struct IconPayload {
  std::string itemID;
  std::string groupID;  // empty for pinned and background tiles
};
std::optional<IconPayload> iconPayload(const ui::DragItem& item);

struct AppDropDelegate {
  DockItem item;
  DockStore* store = nullptr;
  bool pins = false;
  std::string key;
  std::optional<DisplayGroup> group;
  Binding<std::optional<std::string>> target;

  ui::DropDelegate delegate() const;
};

struct SpaceDropDelegate {
  DockStore* store = nullptr;
  bool takesFiles = false;

  ui::DropDelegate delegate() const;
};

struct TrashDropDelegate {
  DockStore* store = nullptr;
  Binding<bool> isTargeted;

  ui::DropDelegate delegate() const;
};

}  // namespace strandle
