// App icons as the workspace hands them out: the rounded square in the app's
// colour, lit from the top, with a mark that tells apps of like colours apart
// (the symbol the scenario chose, else the first letter of the app's name).

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "base/scheduler.h"

#include "sim/cairo_image.h"
#include "sim/mac.h"
#include "sim/program_icon.h"
#include "ui/color.h"
#include "ui/icon_image.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace sim {

namespace {

constexpr double kSide = 64;  // points
constexpr double kScale = 2;  // pixels per point

// The first character of `name` (a whole UTF-8 sequence), upper case when ASCII.
std::string initialOf(const std::string& name) {
  if (name.empty()) return "?";
  const auto lead = static_cast<unsigned char>(name[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  std::string initial = name.substr(0, std::min(length, name.size()));
  if (length == 1 && initial[0] >= 'a' && initial[0] <= 'z')
    initial[0] = static_cast<char>(initial[0] - 'a' + 'A');
  return initial;
}

void drawIcon(cairo_t* cr, std::uint32_t argb, const std::string& symbol, const std::string& name) {
  const double r = ((argb >> 16) & 0xFF) / 255.0;
  const double g = ((argb >> 8) & 0xFF) / 255.0;
  const double b = (argb & 0xFF) / 255.0;
  const base::Rect body = ui::drawAppIconBody(cr, argb);

  // Light marks on dark tiles, dark ones on light tiles.
  const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const ui::Color ink = luminance > 0.62 ? ui::Color::black().opacity(0.78) : ui::Color::white();
  const base::Rect mark = body.insetBy(body.width() * 0.2, body.height() * 0.2);
  if (const auto codepoint = symbol.empty() ? std::nullopt : ui::symbolCodepoint(symbol)) {
    ui::drawSymbol(cr, *codepoint, ui::Font::system(mark.height()), ink, mark);
    return;
  }
  const ui::TextStyle style{ui::Font::system(30, ui::FontWeight::bold, ui::FontDesign::rounded), 1,
                            ui::Truncation::tail, ui::TextAlignment::center};
  const std::string letter = initialOf(name);
  const base::Size size = ui::measureText(letter, style);
  ui::drawText(cr, letter, style, ink,
               {body.minX(), body.midY() - size.height / 2, body.width(), size.height});
}

}  // namespace

platform::ImageRef SimulatedMac::appIcon(const std::string& bundle) const {
  const auto app = apps_.find(bundle);
  if (app == apps_.end()) return nullptr;
  const AppState& a = app->second;
  // Drawn once per look; the same picture is handed out until the look changes.
  const std::string key = std::to_string(a.icon) + "|" + a.iconSymbol + "|" + a.name;
  auto& cached = appIcons_[bundle];
  if (cached.first == key && cached.second) return cached.second;

  const int pixels = static_cast<int>(kSide * kScale);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kScale, kScale);
  drawIcon(cr, a.icon, a.iconSymbol, a.name);
  cairo_destroy(cr);
  auto image = imageOf(surface);
  cairo_surface_destroy(surface);
  cached = {key, image};
  return image;
}

// The icon a Mac app ships: 16, 32, 128, 256 and 512 points at 1× and 2×,
// each size drawn for itself.
platform::Icon programIcon() {
  struct Drawn {
    std::vector<platform::ImageRef> sizes;
  };
  static constexpr int kPixels[] = {16, 32, 64, 128, 256, 512, 1024};
  static constexpr int kUsual = 128;  // the 64 points at 2× that `image` holds
  auto& drawn = base::Scheduler::current().processShared<Drawn>();
  if (drawn.sizes.empty()) {
    for (const int pixels : kPixels) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
      cairo_t* cr = cairo_create(surface);
      cairo_scale(cr, pixels / kSide, pixels / kSide);
      drawIcon(cr, kProgramIconColour, "dock.rectangle", "Strandle");
      cairo_destroy(cr);
      drawn.sizes.push_back(imageOf(surface));
      cairo_surface_destroy(surface);
    }
  }
  platform::Icon icon{kProgramIconColour, kProgramBundlePath, nullptr, drawn.sizes};
  for (const auto& image : drawn.sizes)
    if (image->width == kUsual) icon.image = image;
  return icon;
}

}  // namespace sim
