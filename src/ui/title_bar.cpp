#include "ui/title_bar.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/text.h"
#include "ui/window.h"

namespace ui {

namespace {

void fill(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_fill(cr);
}

}  // namespace

void drawTitleBar(cairo_t* cr, const Window& window) {
  if (!window.isTitled()) return;
  const base::Rect f = window.frame();
  const double bar = std::min(Window::kTitleBarHeight, f.height());
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, f.width(), bar);
  fill(cr, Color::white(0.92));
  cairo_rectangle(cr, 0, bar - 0.5, f.width(), 0.5);
  fill(cr, Color::black().opacity(0.15));
  const unsigned mask = window.styleMask();
  const bool enabled[3] = {(mask & StyleMask::closable) != 0,
                           (mask & StyleMask::miniaturizable) != 0,
                           (mask & StyleMask::resizable) != 0};
  const Color lights[3] = {Color::rgb(1, 0.37, 0.34), Color::rgb(1, 0.74, 0.18),
                           Color::rgb(0.16, 0.79, 0.25)};
  for (int i = 0; i < 3; ++i) {
    // The close button's place is the one Window::closeButtonFrame gives.
    cairo_new_path(cr);
    cairo_arc(cr, 14 + 20 * i, bar / 2, 6, 0, 2 * M_PI);
    fill(cr, enabled[i] ? lights[i] : Color::black().opacity(0.12));
  }
  if (!window.title().empty() && f.width() > 140) {
    const TextStyle style{Font::system(13, FontWeight::semibold), 1, Truncation::tail,
                          TextAlignment::center};
    const double width = f.width() - 140;
    const base::Size size = measureText(window.title(), style, width);
    drawText(cr, window.title(), style, Color::black().opacity(0.85),
             {70, (bar - size.height) / 2, width, size.height});
  }
  cairo_restore(cr);
}

}  // namespace ui
