/*
 * Turns an icon into a bitmap, either from its own artwork or, when that has no usable pixels, by
 * drawing a lit rounded square in its colour with cairo. Both routes look in a bounded cache first
 * and draw only on a miss, then add the result. The two caches are separate, so a run of new
 * artwork cannot push out coloured squares.
 */
#include "ui/icon_image.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "base/scheduler.h"
#include "ui/shape.h"

namespace ui {

namespace {

constexpr double kSide = 64;  // points, drawn at scale 2
constexpr double kScale = 2;

// Pictures kept by what they were made from, the least recently asked for let
// go past a bound.
template <class Key>
class Kept {
 public:
  explicit Kept(std::size_t bound) : bound_(bound) {}
  // Counts as a use, so a hit also postpones eviction. The pointer leads into the map and lasts
  // only until that entry is evicted or replaced; the callers here copy the bitmap at once.
  const Bitmap* find(const Key& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUse = ++uses_;
    return &it->second.bitmap;
  }
  void add(const Key& key, Bitmap bitmap) {
    // Makes room before inserting, so the count stays within the bound. The search is linear, but
    // runs only on a miss with a full cache.
    if (entries_.size() >= bound_) {
      const auto oldest = std::min_element(
          entries_.begin(), entries_.end(),
          [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
      entries_.erase(oldest);
    }
    entries_.insert_or_assign(key, Entry{std::move(bitmap), ++uses_});
  }

 private:
  struct Entry {
    Bitmap bitmap;
    std::uint64_t lastUse = 0;
  };
  std::map<Key, Entry> entries_;
  std::size_t bound_;
  std::uint64_t uses_ = 0;
};

struct IconImages {
  Kept<std::uint32_t> colours{kKeptIconImages};
  Kept<platform::ImageRef> artwork{kKeptIconImages};  // keeps the pictures it was made from
};

IconImages& cache() {
  return base::Scheduler::current().processShared<IconImages>();
}

// The sign checks come first because a negative side would turn into a huge size_t; the product is
// then taken in size_t, not int. A 16 by 16 image needs at least 256 pixel entries.
bool hasPixels(const platform::ImageRef& image) {
  return image && image->width > 0 && image->height > 0 &&
         image->pixels.size() >= static_cast<std::size_t>(image->width) * image->height;
}

Bitmap colouredSquare(std::uint32_t argb) {
  Bitmap bitmap =
      Bitmap::create(static_cast<int>(kSide * kScale), static_cast<int>(kSide * kScale), kScale);
  cairo_t* cr = cairo_create(bitmap.surface());
  cairo_scale(cr, kScale, kScale);
  drawAppIconBody(cr, argb);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap.surface());
  cairo_surface_mark_dirty(bitmap.surface());
  return bitmap;
}

// The picture of one size of an icon's artwork: a square of the icon's
// whole 64-point extent.
Bitmap artworkImage(const platform::ImageRef& image) {
  auto& artwork = cache().artwork;
  if (const Bitmap* kept = artwork.find(image)) return *kept;
  // The scale is pixels per point: artwork 128 pixels wide gets 2, and 32 pixels wide gets 0.5, so
  // both span 64 points.
  Bitmap bitmap = Bitmap::fromImage(image, image->width / kSide);
  artwork.add(image, bitmap);
  return bitmap;
}

}  // namespace

base::Rect drawAppIconBody(cairo_t* cr, std::uint32_t argb) {
  const double r = ((argb >> 16) & 0xFF) / 255.0;
  const double g = ((argb >> 8) & 0xFF) / 255.0;
  const double b = (argb & 0xFF) / 255.0;
  // The squircle of an app icon inside its standard margin, lit from the top.
  const base::Rect body{4, 4, kSide - 8, kSide - 8};
  addRoundedRect(cr, body, 0.225 * body.width(), CornerCurve::continuous);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, body.minY(), 0, body.maxY());
  // The top is lightened and the bottom darkened: a channel of 0.8 runs from 0.956 to 0.656. Full
  // channels would reach 1.18, hence the cap. The alpha byte of `argb` is ignored.
  cairo_pattern_add_color_stop_rgb(fill, 0, std::min(1.0, r * 1.12 + 0.06),
                                   std::min(1.0, g * 1.12 + 0.06), std::min(1.0, b * 1.12 + 0.06));
  cairo_pattern_add_color_stop_rgb(fill, 1, r * 0.82, g * 0.82, b * 0.82);
  cairo_set_source(cr, fill);
  // Keeps the path, so the faint edge below is stroked along the same outline.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
  cairo_set_line_width(cr, 0.75);
  cairo_stroke(cr);
  return body;
}

Bitmap iconImage(const platform::Icon& icon) {
  if (hasPixels(icon.image)) return artworkImage(icon.image);
  auto& colours = cache().colours;
  if (const Bitmap* kept = colours.find(icon.argb)) return *kept;
  Bitmap bitmap = colouredSquare(icon.argb);
  colours.add(icon.argb, bitmap);
  return bitmap;
}

std::vector<Bitmap> iconImages(const platform::Icon& icon) {
  std::vector<Bitmap> out{iconImage(icon)};
  // The main image is already first in the list, so it is skipped here.
  for (const platform::ImageRef& image : icon.representations)
    if (hasPixels(image) && image != icon.image) out.push_back(artworkImage(image));
  return out;
}

}  // namespace ui
