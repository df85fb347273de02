/*
 * Paints a title bar with cairo in layers: the bar's fill, the hairline, the three buttons, then
 * the title on top. The overload taking a Window only gathers the size, title, colour scheme and
 * style mask, and passes them to the other, which does the painting. Measuring and drawing share
 * one text style, so the title is drawn in the frame it was measured for.
 */
#include "ui/title_bar.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/outline.h"
#include "ui/window.h"

namespace ui {

namespace {

void fill(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_fill(cr);
}

// The title keeps clear of the buttons on either side.
constexpr double kTitleInset = 70;

}  // namespace

TitleBarLook TitleBarLook::of(ColorScheme scheme) {
  if (scheme == ColorScheme::dark)
    return {Color::white(0.22), Color::black().opacity(0.5), Color::white(1, 0.85),
            Color::white(1, 0.15)};
  return {Color::white(0.92), Color::black().opacity(0.15), Color::black().opacity(0.85),
          Color::black().opacity(0.12)};
}

TextStyle titleStyle() {
  return {Font::system(13, FontWeight::semibold), 1, Truncation::tail, TextAlignment::center};
}

base::Rect titleFrame(const base::Rect& bar, const std::string& title) {
  // The inset comes off both sides to keep the title centred on the bar: a 400-point bar leaves
  // 260. Below 140 points the width is held at 0.
  const double width = std::max(0.0, bar.width() - 2 * kTitleInset);
  const base::Size size = measureText(title, titleStyle(), width);
  return {bar.midX() - size.width / 2, bar.minY() + (bar.height() - size.height) / 2, size.width,
          size.height};
}

void drawTitleBar(cairo_t* cr, const base::Rect& bar, const std::string& title, ColorScheme scheme,
                  std::array<bool, 3> buttons) {
  const TitleBarLook look = TitleBarLook::of(scheme);
  cairo_save(cr);
  // cairo_save does not cover the current path, so one left by the caller would be filled along
  // with the bar.
  cairo_new_path(cr);
  addRect(cr, bar);
  fill(cr, look.fill);
  addRect(cr, {bar.minX(), bar.maxY() - 0.5, bar.width(), 0.5});
  fill(cr, look.hairline);
  const Color lights[3] = {Color::rgb(1, 0.37, 0.34), Color::rgb(1, 0.74, 0.18),
                           Color::rgb(0.16, 0.79, 0.25)};
  for (int i = 0; i < 3; ++i) {
    // The close button's place is the one Window::closeButtonFrame gives.
    cairo_new_path(cr);
    // Centres fall 14, 34 and 54 points from the left; with radius 6 the last button ends at 60,
    // short of the title's inset of 70.
    cairo_arc(cr, bar.minX() + 14 + 20 * i, bar.midY(), std::min(6.0, bar.height() / 2), 0,
              2 * M_PI);
    fill(cr, buttons[i] ? lights[i] : look.idleButton);
  }
  if (!title.empty() && bar.width() > 2 * kTitleInset)
    drawText(cr, title, titleStyle(), look.title, titleFrame(bar, title));
  cairo_restore(cr);
}

void drawTitleBar(cairo_t* cr, const Window& window) {
  if (!window.isTitled()) return;
  const base::Rect f = window.frame();
  const unsigned mask = window.styleMask();
  drawTitleBar(cr, {0, 0, f.width(), std::min(Window::kTitleBarHeight, f.height())}, window.title(),
               window.effectiveColorScheme(),
               {(mask & StyleMask::closable) != 0, (mask & StyleMask::miniaturizable) != 0,
                (mask & StyleMask::resizable) != 0});
}

}  // namespace ui
