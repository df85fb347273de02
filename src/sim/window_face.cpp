/*
 * Paints a window's face with cairo from back to front: the tinted body, the bar, three dots, then
 * a centred title if there is room. The body colour is mixed separately from the packed app
 * colour, whose alpha byte is ignored.
 */
#include "sim/window_face.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/text.h"

namespace sim {

namespace {

constexpr double kTitleBar = 28;
// How much of its app's colour a window's body takes.
constexpr double kTint = 0.18;

// cairo_fill clears the path, so the next shape starts from an empty one.
void fill(cairo_t* cr, ui::Color c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_fill(cr);
}

}  // namespace

ui::Color windowBodyColour(std::uint32_t appColour) {
  const ui::Color app =
      ui::Color::rgb(((appColour >> 16) & 0xFF) / 255.0, ((appColour >> 8) & 0xFF) / 255.0,
                     (appColour & 0xFF) / 255.0);
  return ui::mix(ui::Color::white(0.97), app, kTint);
}

void drawWindowFace(cairo_t* cr, const base::Rect& at, std::string_view title,
                    std::uint32_t appColour) {
  cairo_save(cr);
  // cairo_save does not cover the path, so one left by the caller would be filled along with the
  // body.
  cairo_new_path(cr);
  cairo_rectangle(cr, at.minX(), at.minY(), at.width(), at.height());
  fill(cr, windowBodyColour(appColour));
  // A window 10 points high is all bar, and its dots shrink to radius 5.
  const double bar = std::min(kTitleBar, at.height());
  cairo_rectangle(cr, at.minX(), at.minY(), at.width(), bar);
  fill(cr, ui::Color::white(0.9));
  const ui::Color lights[3] = {ui::Color::rgb(1, 0.37, 0.34), ui::Color::rgb(1, 0.74, 0.18),
                               ui::Color::rgb(0.16, 0.79, 0.25)};
  for (int i = 0; i < 3; ++i) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, at.minX() + 14 + 20 * i, at.minY() + bar / 2, std::min(6.0, bar / 2), 0,
              2 * M_PI);
    fill(cr, lights[i]);
  }
  if (!title.empty() && at.width() > 140) {
    const ui::TextStyle style{ui::Font::system(13, ui::FontWeight::semibold), 1,
                              ui::Truncation::tail, ui::TextAlignment::center};
    // Keeps 70 points free on each side; the last dot ends at 14 + 40 + 6 = 60.
    const double width = at.width() - 140;
    const std::string text(title);
    const base::Size size = ui::measureText(text, style, width);
    ui::drawText(cr, text, style, ui::Color::black().opacity(0.75),
                 {at.minX() + 70, at.minY() + (bar - size.height) / 2, width, size.height});
  }
  cairo_restore(cr);
}

}  // namespace sim
