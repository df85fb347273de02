// Pictures of other apps' windows as the window server hands them out: the
// body in the app's colour, a light title bar with the three buttons and the
// title, drawn at the pixel size asked for (the window's own size at its
// display's scale, for a capture), without a shadow.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "sim/mac.h"
#include "ui/color.h"
#include "ui/text.h"

namespace sim {

namespace {

constexpr double kTitleBar = 28;

void fill(cairo_t* cr, ui::Color c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_fill(cr);
}

}  // namespace

double SimulatedMac::windowScale(std::uint32_t number) const {
  if (displays_.empty()) return 1;
  const auto it = windows_.find(number);
  if (it == windows_.end()) return displays_.front().scale;
  const WindowState& w = it->second;
  for (auto space : w.spaces)
    if (const DisplayState* d = displayOfSpace(space)) return d->scale;
  const DisplayState* best = &displays_.front();
  double bestArea = -1;
  for (const auto& d : displays_) {
    const base::Rect overlap = d.frame.intersection(w.frame);
    const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
    if (area > bestArea) best = &d, bestArea = area;
  }
  return best->scale;
}

std::uint32_t SimulatedMac::windowColour(const WindowState& w) const {
  std::uint32_t argb = 0xFF808080;
  for (const auto& [bundle, a] : apps_)
    if (a.running && a.pid == w.pid) argb = a.icon;
  return argb;
}

std::optional<std::uint64_t> SimulatedMac::windowChangeCount(std::uint32_t number) {
  const auto it = windows_.find(number);
  if (it == windows_.end()) return std::nullopt;
  WindowState& w = it->second;
  // The picture is drawn from these alone: while they stay, so does the picture.
  WindowState::Look look{w.title, w.frame.size, windowScale(number), windowColour(w)};
  if (!w.drawnLook || !(*w.drawnLook == look)) {
    w.drawnLook = std::move(look);
    w.changeCount = ++lastChangeCount_;
  }
  return w.changeCount;
}

void SimulatedMac::redrawWindow(std::uint32_t number) {
  const auto it = windows_.find(number);
  if (it != windows_.end()) it->second.changeCount = ++lastChangeCount_;
}

platform::ImageRef SimulatedMac::windowPicture(std::uint32_t number, int pixelWidth,
                                               int pixelHeight) const {
  const auto it = windows_.find(number);
  if (it == windows_.end() || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
  const WindowState& w = it->second;
  const std::uint32_t argb = windowColour(w);

  // The body's colour fills the image as it is made (one pass over the
  // pixels); the title bar is drawn straight into it.
  auto image = std::make_shared<platform::Image>();
  image->width = pixelWidth;
  image->height = pixelHeight;
  image->pixels.assign(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight),
                       argb | 0xFF000000u);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image->pixels.data()), CAIRO_FORMAT_ARGB32, pixelWidth,
      pixelHeight, image->bytesPerRow());
  cairo_t* cr = cairo_create(surface);
  const double width = std::max(1.0, w.frame.width());
  const double height = std::max(1.0, w.frame.height());
  cairo_scale(cr, pixelWidth / width, pixelHeight / height);

  const double bar = std::min(kTitleBar, height);
  cairo_rectangle(cr, 0, 0, width, bar);
  fill(cr, ui::Color::white(0.9));
  const ui::Color lights[3] = {ui::Color::rgb(1, 0.37, 0.34), ui::Color::rgb(1, 0.74, 0.18),
                               ui::Color::rgb(0.16, 0.79, 0.25)};
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, 14 + 20 * i, bar / 2, std::min(6.0, bar / 2), 0, 2 * M_PI);
    fill(cr, lights[i]);
  }
  if (!w.title.empty() && width > 140) {
    const ui::TextStyle style{ui::Font::system(13, ui::FontWeight::semibold), 1,
                              ui::Truncation::tail, ui::TextAlignment::center};
    const double textWidth = width - 140;
    const base::Size size = ui::measureText(w.title, style, textWidth);
    ui::drawText(cr, w.title, style, ui::Color::black().opacity(0.75),
                 {70, (bar - size.height) / 2, textWidth, size.height});
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace sim
