#pragma once
// The title bubble and the window cards above a hovered app. For now it
// keeps what it is made with, the anchors of the window-app tiles, and what
// the pointer rests on (a tile's title or an app's windows), and offers the
// calls the shell and the bars make: preparing for the tile near the
// pointer, the hover entries, folding and dismissing.

#include <map>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "base/task.h"

namespace strandle {

class DockStore;
class ThumbnailService;
class TipController;
struct DockItem;
struct DisplayGroup;
enum class BarTip : int;

// The small mark drawn beside a title.
enum class LabelMark { pin };

// The fan of window cards over a hovered app. For now only whether it was
// folded back since it was last dealt.
struct PreviewCards {
  bool isFolded = true;
  // Folds every card back.
  void foldAll() { isFolded = true; }
};

// The title bubble. For now only whether it was folded away since it was
// last shown.
struct PreviewPanel {
  bool isFolded = true;
  // Folds the bubble away.
  void fold() { isFolded = true; }
};

class PreviewController {
 public:
  // A window-app tile: its app and its frame on screen.
  struct IconAnchor {
    std::string itemID;
    base::Rect frame;
  };
  // What the pointer rests on: a tile's title, or an app's windows.
  struct Hover {
    std::string title;  // the title, or the app's id for an app tile
    std::optional<LabelMark> mark;
    std::optional<BarTip> tip;
    base::Rect anchor;
    bool isApp = false;
    std::optional<std::string> group;  // the group id of an app tile
  };

  PreviewController(DockStore& store, ThumbnailService& thumbnails, TipController& tips);
  PreviewController(const PreviewController&) = delete;
  PreviewController& operator=(const PreviewController&) = delete;

  // Prepares for the app tile near `location` (screen coordinates).
  void prepareNearPointer(base::Point location);
  // Closes the title bubble and the window cards at once.
  void dismiss();
  // The pointer came over a tile with a title (screen frame `anchor`).
  void labelHovered(base::Rect anchor, std::string title, std::optional<LabelMark> mark,
                    std::optional<BarTip> tip);
  // The pointer came over an app tile of a group (none: a background app).
  void iconHovered(base::Rect anchor, const DockItem& item, const DisplayGroup* group,
                   std::optional<BarTip> tip);
  // The pointer left a tile.
  void iconLeft();
  // Cancels the pending fold and removes the leave monitors.
  void removeLeaveMonitors();

  PreviewCards& cards() { return cards_; }
  PreviewPanel& panel() { return panel_; }

  // The anchors of the window-app tiles, by group id, ":" and app id.
  std::map<std::string, IconAnchor> icons;
  // What the pointer rests on now; none once it left or after a dismissal.
  std::optional<Hover> hovered;
  // The pointer is over a tile (or the tools) that the previews serve.
  bool isIconHovered = false;
  // The running capture of window pictures; cancelling it stops the capture.
  std::optional<base::TaskHandle<void>> capturing;
  // Where the pointer last came near a bar (screen coordinates).
  std::optional<base::Point> preparedNear;

 private:
  DockStore& store_;
  ThumbnailService& thumbnails_;
  TipController& tips_;
  PreviewCards cards_;
  PreviewPanel panel_;
};

}  // namespace strandle
