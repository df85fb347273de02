#pragma once
// The drop delegates of the bar: one per app tile, one per desktop place
// and one for the whole bar, and one for the Trash. They keep no state of
// their own (the tile and Trash highlights live in the bar view, the rest
// in the model) and tell drags apart by one rule: a drag carrying a file
// URL is a file drag; else one whose payload the model reads from the drag
// pasteboard is an app icon of the bar; anything else counts as a file drag
// too. A favourite of the bar being dragged is a kind of its own.
//
// - An app tile: an icon over the pinned section reorders it live; an icon
//   over another tile aims at the desktop under the pointer; files dropped
//   open with the tile's app, or apps dropped on the pinned section are
//   pinned there; a file drag resting on a tile starts the model's drag record.
// - A desktop place or the whole bar: an icon dropped moves its app's
//   windows to the desktop aimed at; files dropped on the bar pin apps or
//   become favourites.
// - The Trash: takes only what it can act on (a pinned app's icon, a
//   favourite, files and volumes) and refuses the rest.
//
// A file drop on a tile or on the bar is taken at once: a task on the main
// thread waits for the drag's item providers to hand over their locations
// and then acts on them. The Trash alone reads the locations the drag put
// on its pasteboard, before it answers, so that it can refuse a drop it
// cannot act on.
//
// Made anew by the bar view each time it draws; main thread only.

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
inline constexpr const char* kFavorite = "com.tarnell.morvane.favorite";
}  // namespace droptype

// What a drag over the bar is.
enum class DragKind { file, icon, favorite };
DragKind dragKind(DockStore& store, const ui::DragItem& item);

struct AppDropDelegate {
  DockItem item;
  DockStore* store = nullptr;
  bool pins = false;
  std::string key;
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

  // Whether the Trash can act on the drag.
  static bool takes(DockStore& store, const ui::DragItem& item);
  ui::DropDelegate delegate() const;
};

}  // namespace strandle
