#pragma once
// Drop shadows kept between draws. Blurring a shadow is most of what drawing
// a small shape with one costs, and the shapes that cast them (a running
// dot, a badge) look the same frame after frame: a shadow is blurred once
// for each look (its drawing's key, the shadow and the device scale) and
// then only put down. The key must tell every drawing apart that the
// content could make; the caller builds it.
//
// A hosting view's graph owns one; main thread only. Pictures not used for
// a while (kKeepDraws draws) are let go.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/canvas.h"

typedef struct _cairo cairo_t;

namespace ui {

class ShadowCache {
 public:
  static constexpr std::uint64_t kKeepDraws = 240;

  // Draws the shadow of what `draw` paints inside `bounds` (user space of
  // `cr`), from the picture kept under `key` or a new one. `draw` paints
  // into the context it is given, with the user space of `cr`. False when
  // the drawing is too large to keep (the caller composites it as usual).
  bool drawShadow(cairo_t* cr, const std::string& key, const base::Rect& bounds,
                  const DropShadow& shadow, const std::function<void(cairo_t*)>& draw);

  // A draw ended: pictures unused for kKeepDraws draws go.
  void endDraw();
  std::size_t size() const { return pictures_.size(); }

 private:
  struct Picture {
    Bitmap shadow;
    int x = 0, y = 0;  // its top left, in device pixels from the drawing's origin
    std::uint64_t lastDraw = 0;
  };
  std::unordered_map<std::string, Picture> pictures_;
  std::uint64_t draws_ = 0;
};

}  // namespace ui
