#pragma once
// The title bubble and the window cards above a hovered app. For now it
// keeps what it is made with and offers the two calls the shell and the
// bars make: preparing for the tile near the pointer, and dismissing.

#include "base/geometry.h"

namespace strandle {

class DockStore;
class ThumbnailService;
class TipController;

class PreviewController {
 public:
  PreviewController(DockStore& store, ThumbnailService& thumbnails, TipController& tips);
  PreviewController(const PreviewController&) = delete;
  PreviewController& operator=(const PreviewController&) = delete;

  // Prepares for the app tile near `location` (screen coordinates).
  void prepareNearPointer(base::Point location);
  // Closes the title bubble and the window cards at once.
  void dismiss();

 private:
  DockStore& store_;
  ThumbnailService& thumbnails_;
  TipController& tips_;
};

}  // namespace strandle
