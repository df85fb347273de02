#pragma once
// Drawings kept between draws, as pictures in device pixels. Blurring a
// shadow is most of what drawing a small shape with one costs, and
// resampling an icon most of what drawing it costs; both look the same frame
// after frame. Each is drawn once for each look (a key the caller builds
// from everything that changes the pixels: the drawing, the device scale and
// the fraction of a pixel it lands on) and then only put down at whole
// pixels.
//
// A hosting view's graph owns one; main thread only. Pictures not used for
// kKeepDraws draws are let go.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/canvas.h"

typedef struct _cairo cairo_t;

namespace ui {

class PictureCache {
 public:
  static constexpr std::uint64_t kKeepDraws = 240;
  // Larger drawings are not kept (pixels a side).
  static constexpr int kLargestSide = 2048;

  // Draws what `draw` paints inside `bounds` (user space of `cr`), from the
  // picture kept under `key` or a new one. `draw` paints into the context it
  // is given, in the user space of `cr`. False when the drawing is too large
  // to keep or not drawn on whole device pixels' axes (nothing was drawn).
  // `source`, when given, is held while the picture is kept (so a key made
  // from its address stays its own).
  bool drawKept(cairo_t* cr, const std::string& key, const base::Rect& bounds,
                const std::function<void(cairo_t*)>& draw, const Bitmap& source = {});

  // Draws the shadow of what `draw` paints inside `bounds`, kept as above.
  bool drawShadow(cairo_t* cr, const std::string& key, const base::Rect& bounds,
                  const DropShadow& shadow, const std::function<void(cairo_t*)>& draw);

  // A draw ended: pictures unused for kKeepDraws draws go.
  void endDraw();
  std::size_t size() const { return pictures_.size(); }

 private:
  struct Picture {
    Bitmap pixels;  // what is not clear of the drawing (none when nothing is)
    Bitmap source;
    int x = 0, y = 0;  // its top left, in device pixels from the drawing's origin
    std::uint64_t lastDraw = 0;
  };
  // The kept picture for `key` (with the look of `bounds` under `cr` added),
  // made by `make` (given the device box to fill) when missing.
  const Picture* find(cairo_t* cr, const std::string& drawingKey, const base::Rect& bounds,
                      double grow, const std::function<Bitmap(const base::Rect& box)>& make,
                      const Bitmap& source);
  void put(cairo_t* cr, const Picture& picture, const base::Rect& bounds, base::Size offset);

  std::unordered_map<std::string, Picture> pictures_;
  std::uint64_t draws_ = 0;
  // The keys being looked up, kept so that a look-up allocates nothing.
  std::string key_, shadowKey_;
};

}  // namespace ui
