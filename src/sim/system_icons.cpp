// The system's folder icons in CoreTypes.bundle: a blue folder with the
// place's mark, one per known name; and the system's named pictures of the
// Trash, a wire bin, empty or with crumpled paper.

#include <cairo.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

#include "base/scheduler.h"
#include "sim/cairo_image.h"
#include "sim/mac.h"
#include "sim/program_icon.h"
#include "sim/services.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace sim {

namespace {

// Draws two families of icons with cairo on a 64-point grid and hands them out as image
// references. SimWorkspace::imageNamed serves the two Trash pictures by name, and systemIconFile
// serves the folder icons by file path. Both end in iconImage, which scales the grid to the wanted
// pixel size and passes the context to a draw function. Finished images stay in maps reached
// through the scheduler's processShared, so a picture is drawn at the first request and reused
// later. An unknown name or path gives an empty result, not a substitute picture.
constexpr double kSide = 64;         // points
// Together with kSide this sets the upper limit in systemIconFile: 64 * 4 = 256 pixels.
constexpr double kLargestScale = 4;  // pixels per point of the largest member

// An unknown name gives nullopt, which systemIconFile turns into a null image. The returned view
// points at a string literal, so it stays valid after the call.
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
  // Painted over the tab, which spans y 12 to 22, so just the tab's top 4 points stay visible. The
  // front starts at 21 and leaves a 5-point band of this back showing.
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
  // The context holds its own reference to the pattern, so this gives up just the one taken at
  // creation.
  cairo_pattern_destroy(fill);
  // A mark without a code point leaves a plain folder.
  if (const auto codepoint = ui::symbolCodepoint(mark))
    ui::drawSymbol(cr, *codepoint, ui::Font::system(16), ui::Color::rgb(0.16, 0.42, 0.70),
                   {22, 29, 20, 20});
}

// An icon drawn on the 64-point grid at `pixels` a side.
template <typename Draw>
platform::ImageRef iconImage(int pixels, Draw&& draw) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
  cairo_t* cr = cairo_create(surface);
  // At 128 pixels the scale is 2, so the draw functions can keep to 64-point coordinates at any
  // size.
  cairo_scale(cr, pixels / kSide, pixels / kSide);
  draw(cr);
  cairo_destroy(cr);
  // Reads the surface, so it has to come before the surface is destroyed.
  auto image = imageOf(surface);
  cairo_surface_destroy(surface);
  return image;
}

platform::ImageRef folderIcon(std::string_view mark, int pixels) {
  return iconImage(pixels, [&](cairo_t* cr) { drawFolder(cr, mark); });
}

void drawTrash(cairo_t* cr, bool isFull) {
  // A wire bin seen from the front, with crumpled paper when full.
  const double top = 14, bottom = 58, left = 14, right = 50;
  // The paper goes first so that the bin, at 0.9 opacity, covers its lower part and the rest
  // sticks out above the rim.
  if (isFull) {
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.94);
    for (const auto& [x, y, rad] :
         {std::tuple{24.0, 14.0, 8.0}, {36.0, 11.0, 9.0}, {44.0, 16.0, 6.0}}) {
      cairo_arc(cr, x, y, rad, 0, 6.2832);
      // Filling clears the path; without it the next arc would be joined to this one by a line.
      cairo_fill(cr);
    }
  }
  cairo_move_to(cr, left, top);
  // The sides taper: 36 points wide at the top, 28 at the bottom.
  cairo_line_to(cr, right, top);
  cairo_line_to(cr, right - 4, bottom);
  cairo_line_to(cr, left + 4, bottom);
  cairo_close_path(cr);
  cairo_pattern_t* fill = cairo_pattern_create_linear(left, 0, right, 0);
  cairo_pattern_add_color_stop_rgba(fill, 0, 0.78, 0.80, 0.83, 0.9);
  cairo_pattern_add_color_stop_rgba(fill, 0.5, 0.93, 0.94, 0.95, 0.9);
  cairo_pattern_add_color_stop_rgba(fill, 1, 0.74, 0.76, 0.79, 0.9);
  cairo_set_source(cr, fill);
  // Keeps the path, which the stroke below needs for the outline.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  cairo_set_source_rgba(cr, 0.35, 0.37, 0.40, 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Wires at x 22, 28, 34 and 40. The lower ends lean 1.5 points towards the middle, following the
  // taper.
  for (double x = left + 8; x < right - 4; x += 6) {
    cairo_move_to(cr, x, top + 4);
    cairo_line_to(cr, x + (x < 32 ? 1 : -1) * 1.5, bottom - 4);
  }
  cairo_set_source_rgba(cr, 0.45, 0.47, 0.50, 0.45);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // The rim comes last to cover the bin's top edge; it overhangs by 2 points on both sides.
  cairo_rectangle(cr, left - 2, top - 3, right - left + 4, 4);
  cairo_set_source_rgba(cr, 0.55, 0.57, 0.60, 0.95);
  cairo_fill(cr);
}

platform::ImageRef trashImage(bool isFull) {
  return iconImage(static_cast<int>(kSide * 2), [&](cairo_t* cr) { drawTrash(cr, isFull); });
}

}  // namespace

std::optional<platform::Icon> SimWorkspace::imageNamed(const std::string& name) {
  const bool empty = name == platform::kImageNameTrashEmpty;
  if (!empty && name != platform::kImageNameTrashFull) return std::nullopt;
  // Tested before the cache, so a picture marked missing stays missing even if it was drawn
  // earlier.
  if (mac_.system().missingImages.count(name)) return std::nullopt;
  // Drawn once: the system's pictures never change.
  struct Drawn {
    std::map<bool, platform::ImageRef> trash;
  };
  // The key is true for the empty bin, while trashImage takes the opposite flag. A first lookup
  // inserts a null reference, which the next line fills in place.
  auto& image = base::Scheduler::current().processShared<Drawn>().trash[empty];
  if (!image) image = trashImage(!empty);
  return platform::Icon{0xFFC8CCD2, name, image};
}

platform::ImageRef systemIconFile(const std::string& path, int maxPixelSize) {
  const std::string_view folder = kSystemIconFolder;
  const std::string_view suffix = ".icns";
  if (!path.starts_with(folder) || !path.ends_with(suffix)) return nullptr;
  const std::string_view name =
      std::string_view(path).substr(folder.size(), path.size() - folder.size() - suffix.size());
  const auto mark = folderMark(name);
  if (!mark) return nullptr;
  // A request for 1000 gives 256 and one for 0 gives 1. Clamping before the lookup lets oversized
  // requests share one cached image.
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
