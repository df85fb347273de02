#include "barview/app_icons.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "base/scheduler.h"
#include "ui/shape.h"

namespace strandle {

namespace {

constexpr double kSide = 64;  // points, drawn at scale 2
constexpr double kScale = 2;

// Pictures kept by what they were made from, the least recently asked for
// let go past a bound (re-rendered artwork would otherwise pile up: each new
// picture of an icon is a new key).
template <class Key>
class Kept {
 public:
  explicit Kept(std::size_t bound) : bound_(bound) {}
  const ui::Bitmap* find(const Key& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUse = ++uses_;
    return &it->second.bitmap;
  }
  void add(const Key& key, ui::Bitmap bitmap) {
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
    ui::Bitmap bitmap;
    std::uint64_t lastUse = 0;
  };
  std::map<Key, Entry> entries_;
  std::size_t bound_;
  std::uint64_t uses_ = 0;
};

struct IconCache {
  Kept<std::uint32_t> apps{kKeptAppIcons};
  Kept<platform::ImageRef> artwork{kKeptAppIcons};  // keeps the pictures it was made from
  std::map<bool, ui::Bitmap> trash;
};

IconCache& cache() {
  return base::Scheduler::current().processShared<IconCache>();
}

ui::Bitmap draw(const std::function<void(cairo_t*)>& paint) {
  ui::Bitmap bitmap = ui::Bitmap::create(static_cast<int>(kSide * kScale),
                                         static_cast<int>(kSide * kScale), kScale);
  cairo_t* cr = cairo_create(bitmap.surface());
  cairo_scale(cr, kScale, kScale);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap.surface());
  cairo_surface_mark_dirty(bitmap.surface());
  return bitmap;
}

// The system's artwork as a picture of the icon's size in points.
ui::Bitmap artworkBitmap(const platform::ImageRef& image) {
  auto& artwork = cache().artwork;
  if (const ui::Bitmap* kept = artwork.find(image)) return *kept;
  ui::Bitmap bitmap = ui::Bitmap::fromImage(image, image->width / kSide);
  artwork.add(image, bitmap);
  return bitmap;
}

}  // namespace

ui::Bitmap appIconBitmap(const platform::Icon& icon) {
  const auto& image = icon.image;
  if (image && image->width > 0 && image->height > 0 &&
      image->pixels.size() >= static_cast<std::size_t>(image->width) * image->height)
    return artworkBitmap(image);
  auto& apps = cache().apps;
  if (const ui::Bitmap* kept = apps.find(icon.argb)) return *kept;
  const double r = ((icon.argb >> 16) & 0xFF) / 255.0;
  const double g = ((icon.argb >> 8) & 0xFF) / 255.0;
  const double b = (icon.argb & 0xFF) / 255.0;
  ui::Bitmap bitmap = draw([&](cairo_t* cr) {
    // The squircle of an app icon, lit from the top.
    const base::Rect body{4, 4, kSide - 8, kSide - 8};
    ui::addRoundedRect(cr, body, 0.225 * body.width(), ui::CornerCurve::continuous);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, body.minY(), 0, body.maxY());
    cairo_pattern_add_color_stop_rgb(fill, 0, std::min(1.0, r * 1.12 + 0.06),
                                     std::min(1.0, g * 1.12 + 0.06),
                                     std::min(1.0, b * 1.12 + 0.06));
    cairo_pattern_add_color_stop_rgb(fill, 1, r * 0.82, g * 0.82, b * 0.82);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_set_line_width(cr, 0.75);
    cairo_stroke(cr);
  });
  apps.add(icon.argb, bitmap);
  return bitmap;
}

ui::Bitmap trashBitmap(bool isEmpty) {
  auto& trash = cache().trash;
  if (auto it = trash.find(isEmpty); it != trash.end()) return it->second;
  ui::Bitmap bitmap = draw([&](cairo_t* cr) {
    // A wire bin seen from the front, with crumpled paper when full.
    const double top = 14, bottom = 58, left = 14, right = 50;
    if (!isEmpty) {
      cairo_set_source_rgb(cr, 0.96, 0.96, 0.94);
      for (const auto& [x, y, rad] :
           {std::tuple{24.0, 14.0, 8.0}, {36.0, 11.0, 9.0}, {44.0, 16.0, 6.0}}) {
        cairo_arc(cr, x, y, rad, 0, 6.2832);
        cairo_fill(cr);
      }
    }
    cairo_move_to(cr, left, top);
    cairo_line_to(cr, right, top);
    cairo_line_to(cr, right - 4, bottom);
    cairo_line_to(cr, left + 4, bottom);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(left, 0, right, 0);
    cairo_pattern_add_color_stop_rgba(fill, 0, 0.78, 0.80, 0.83, 0.9);
    cairo_pattern_add_color_stop_rgba(fill, 0.5, 0.93, 0.94, 0.95, 0.9);
    cairo_pattern_add_color_stop_rgba(fill, 1, 0.74, 0.76, 0.79, 0.9);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_source_rgba(cr, 0.35, 0.37, 0.40, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (double x = left + 8; x < right - 4; x += 6) {
      cairo_move_to(cr, x, top + 4);
      cairo_line_to(cr, x + (x < 32 ? 1 : -1) * 1.5, bottom - 4);
    }
    cairo_set_source_rgba(cr, 0.45, 0.47, 0.50, 0.45);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_rectangle(cr, left - 2, top - 3, right - left + 4, 4);
    cairo_set_source_rgba(cr, 0.55, 0.57, 0.60, 0.95);
    cairo_fill(cr);
  });
  trash.emplace(isEmpty, bitmap);
  return bitmap;
}

}  // namespace strandle
