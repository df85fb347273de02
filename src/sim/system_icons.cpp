// The system's folder icons in CoreTypes.bundle: a blue folder with the
// place's mark, one per known name.

#include <cairo.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "base/scheduler.h"
#include "sim/cairo_image.h"
#include "sim/program_icon.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace sim {

namespace {

constexpr double kSide = 64;         // points
constexpr double kLargestScale = 4;  // pixels per point of the largest member

std::optional<std::string_view> folderMark(std::string_view name) {
  static const std::map<std::string_view, std::string_view> kMarks{
      {"DownloadsFolder", "arrow.down.circle"},
      {"DesktopFolderIcon", "display"},
      {"DocumentsFolderIcon", "doc"},
      {"ApplicationsFolderIcon", "square.grid.2x2"},
      {"HomeFolderIcon", "house"}};
  const auto it = kMarks.find(name);
  if (it == kMarks.end()) return std::nullopt;
  return it->second;
}

void drawFolder(cairo_t* cr, std::string_view mark) {
  // The tab, then the front with the mark pressed into it.
  const base::Rect tab{6, 12, 22, 10};
  ui::addRoundedRect(cr, tab, 3, ui::CornerCurve::continuous);
  cairo_set_source_rgb(cr, 0.30, 0.62, 0.90);
  cairo_fill(cr);
  const base::Rect back{6, 16, 52, 38};
  ui::addRoundedRect(cr, back, 4, ui::CornerCurve::continuous);
  cairo_set_source_rgb(cr, 0.30, 0.62, 0.90);
  cairo_fill(cr);
  const base::Rect front{6, 21, 52, 33};
  ui::addRoundedRect(cr, front, 4, ui::CornerCurve::continuous);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, front.minY(), 0, front.maxY());
  cairo_pattern_add_color_stop_rgb(fill, 0, 0.45, 0.74, 0.98);
  cairo_pattern_add_color_stop_rgb(fill, 1, 0.33, 0.64, 0.93);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  if (const auto codepoint = ui::symbolCodepoint(mark))
    ui::drawSymbol(cr, *codepoint, ui::Font::system(16), ui::Color::rgb(0.16, 0.42, 0.70),
                   {22, 29, 20, 20});
}

platform::ImageRef folderIcon(std::string_view mark, int pixels) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, pixels / kSide, pixels / kSide);
  drawFolder(cr, mark);
  cairo_destroy(cr);
  auto image = imageOf(surface);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace

platform::ImageRef systemIconFile(const std::string& path, int maxPixelSize) {
  const std::string_view folder = kSystemIconFolder;
  const std::string_view suffix = ".icns";
  if (!path.starts_with(folder) || !path.ends_with(suffix)) return nullptr;
  const std::string_view name =
      std::string_view(path).substr(folder.size(), path.size() - folder.size() - suffix.size());
  const auto mark = folderMark(name);
  if (!mark) return nullptr;
  const int pixels = std::clamp(maxPixelSize, 1, static_cast<int>(kSide * kLargestScale));
  // Drawn once per size: the files never change.
  struct Drawn {
    std::map<std::pair<std::string, int>, platform::ImageRef> icons;
  };
  auto& icon = base::Scheduler::current().processShared<Drawn>().icons[{path, pixels}];
  if (!icon) icon = folderIcon(*mark, pixels);
  return icon;
}

}  // namespace sim
