#include "settings/icon_bitmaps.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <map>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "ui/shape.h"

namespace strandle {

namespace {

constexpr double kSide = 64;  // points, drawn at scale 2
constexpr double kScale = 2;

struct IconCache {
  std::map<std::uint32_t, ui::Bitmap> colours;
  std::map<platform::ImageRef, ui::Bitmap> artwork;  // keeps the pictures it was made from
  std::optional<std::vector<ui::Bitmap>> samples;
};

IconCache& cache() {
  return base::Scheduler::current().processShared<IconCache>();
}

constexpr std::array<const char*, 10> kSampleApps{
    "com.apple.finder",  "com.apple.Safari",   "com.apple.mail",
    "com.apple.Notes",   "com.apple.iCal",     "com.apple.Music",
    "com.apple.Photos",  "com.apple.Terminal", "com.apple.systempreferences",
    "com.apple.AppStore"};

}  // namespace

ui::Bitmap iconBitmap(const platform::Icon& icon) {
  const auto& image = icon.image;
  if (image && image->width > 0 && image->height > 0 &&
      image->pixels.size() >= static_cast<std::size_t>(image->width) * image->height) {
    auto& artwork = cache().artwork;
    if (auto it = artwork.find(image); it != artwork.end()) return it->second;
    ui::Bitmap bitmap = ui::Bitmap::fromImage(image, image->width / kSide);
    artwork.emplace(image, bitmap);
    return bitmap;
  }
  auto& colours = cache().colours;
  if (auto it = colours.find(icon.argb); it != colours.end()) return it->second;
  ui::Bitmap bitmap = ui::Bitmap::create(static_cast<int>(kSide * kScale),
                                         static_cast<int>(kSide * kScale), kScale);
  cairo_t* cr = cairo_create(bitmap.surface());
  cairo_scale(cr, kScale, kScale);
  const base::Rect body{4, 4, kSide - 8, kSide - 8};
  ui::addRoundedRect(cr, body, 0.225 * body.width(), ui::CornerCurve::continuous);
  cairo_set_source_rgb(cr, ((icon.argb >> 16) & 0xFF) / 255.0, ((icon.argb >> 8) & 0xFF) / 255.0,
                       (icon.argb & 0xFF) / 255.0);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap.surface());
  cairo_surface_mark_dirty(bitmap.surface());
  colours.emplace(icon.argb, bitmap);
  return bitmap;
}

ui::Bitmap fileIconBitmap(const std::string& path) {
  if (!platform::Platform::isInstalled()) return iconBitmap({});
  return iconBitmap(platform::Platform::current().workspace().iconForFile(path));
}

const std::vector<ui::Bitmap>& sampleIcons() {
  auto& samples = cache().samples;
  if (samples) return *samples;
  samples.emplace();
  if (!platform::Platform::isInstalled()) return *samples;
  auto& workspace = platform::Platform::current().workspace();
  for (const char* bundle : kSampleApps)
    if (const auto path = workspace.urlForApplication(bundle))
      samples->push_back(iconBitmap(workspace.iconForFile(*path)));
  return *samples;
}

}  // namespace strandle
