#pragma once
// A drag that a view started, as its dragging source sees it: the items that
// travel with the pointer, each with its frame and the image components that
// draw it, and whether the pictures slide back by themselves when the drop
// fails. The operations a source allows depend on where the drag is: inside
// the program or outside it.

#include <functional>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"

namespace ui {

// NSDragOperation bits.
namespace DragOperation {
inline constexpr unsigned none = 0;
inline constexpr unsigned copy = 1;
inline constexpr unsigned link = 2;
inline constexpr unsigned generic = 4;
inline constexpr unsigned privateOperation = 8;
inline constexpr unsigned move = 16;
inline constexpr unsigned deleteOperation = 32;
inline constexpr unsigned every = ~0u;
}  // namespace DragOperation

enum class DraggingContext { outsideApplication = 0, withinApplication = 1 };

struct DraggingImageComponent {
  base::Rect frame;  // relative to the item's dragging frame
  Bitmap contents;   // empty: no contents
};

struct DraggingItem {
  base::Rect draggingFrame;  // screen coordinates
  std::vector<DraggingImageComponent> imageComponents;
};

class DraggingSession {
 public:
  std::vector<DraggingItem> items;
  bool animatesToStartingPositionsOnCancelOrFail = true;

  // Calls `body` for each item in order until it sets `stop`.
  void enumerateDraggingItems(
      const std::function<void(const DraggingItem&, bool& stop)>& body) const {
    bool stop = false;
    for (const DraggingItem& item : items) {
      body(item, stop);
      if (stop) return;
    }
  }
};

}  // namespace ui
