// Pictures of other apps' windows as the window server hands them out: the
// window's face as the screen shows it (sim/window_face.h), drawn at the
// pixel size asked for (the window's own size at its display's scale, for a
// capture), without a shadow. Each window keeps the picture last composited
// for it, so a capture of a window that did not change costs no drawing.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "sim/mac.h"
#include "sim/window_face.h"

namespace sim {

namespace {
// The largest side an image surface may have is 32767 pixels.
constexpr int kTileSide = 16384;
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

void SimulatedMac::redrawWindow(std::uint32_t number) {
  const auto it = windows_.find(number);
  if (it != windows_.end()) ++it->second.changeCount;
}

platform::ImageRef SimulatedMac::windowPicture(std::uint32_t number, int pixelWidth,
                                               int pixelHeight) {
  const auto it = windows_.find(number);
  if (it == windows_.end() || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
  WindowState& w = it->second;
  const std::uint32_t argb = windowColour(w);
  // The picture is drawn from these alone: while they stay, so does the picture.
  WindowState::Look look{w.title, w.frame.size, argb, w.changeCount, pixelWidth, pixelHeight};
  if (w.composited && w.composited->look == look) return w.composited->picture;

  auto image = std::make_shared<platform::Image>();
  image->width = pixelWidth;
  image->height = pixelHeight;
  image->pixels.resize(static_cast<std::size_t>(pixelWidth) *
                       static_cast<std::size_t>(pixelHeight));
  const double width = std::max(1.0, w.frame.width());
  const double height = std::max(1.0, w.frame.height());
  // In tiles that an image surface holds, each over its part of the rows: a
  // window many screens long at 2x or 3x is wider than one surface may be.
  for (int top = 0; top < pixelHeight; top += kTileSide)
    for (int left = 0; left < pixelWidth; left += kTileSide) {
      cairo_surface_t* surface = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(image->pixels.data() +
                                           static_cast<std::size_t>(top) * pixelWidth + left),
          CAIRO_FORMAT_ARGB32, std::min(kTileSide, pixelWidth - left),
          std::min(kTileSide, pixelHeight - top), image->bytesPerRow());
      cairo_t* cr = cairo_create(surface);
      cairo_translate(cr, -left, -top);
      cairo_scale(cr, pixelWidth / width, pixelHeight / height);
      // As the screen shows it.
      drawWindowFace(cr, {0, 0, width, height}, w.title, argb);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      cairo_surface_destroy(surface);
    }
  w.composited = WindowState::Composited{std::move(look), image};
  return image;
}

}  // namespace sim
