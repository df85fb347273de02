/*
 * Lays out a menu in points, paints it with cairo at kMenuScale pixels a point, and collects the
 * ink of the item views on the way. drawMenu first finds the panel's width from titles and views,
 * takes the row tops from menuRowTops, then paints the panel and its rows from top to bottom on
 * one surface. That surface is shared state: viewInk copies rows out of it through rowPicture, so
 * what it measures depends on what has been painted so far.
 */
#include "sim/menu_pictures.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "sim/cairo_image.h"
#include "ui/bitmap.h"
#include "ui/color.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace sim {

namespace {

constexpr double kRow = 22, kSeparatorRow = 11;
constexpr double kImageLeft = 20;  // after the state column
constexpr double kTitleGap = 6;
constexpr double kTrailing = 28;  // room for the submenu chevron

// Tests in the same order as drawMenu's painting loop, so a separator that also has a view gets 11
// points and a line.
double rowHeight(const platform::MenuItem& item) {
  if (item.isSeparator) return kSeparatorRow;
  if (item.view) return item.view->size().height;
  return kRow;
}

ui::TextStyle titleStyle() {
  return {ui::Font::system(13), 1, ui::Truncation::tail, ui::TextAlignment::leading};
}

// Sets the source colour only; the caller's next cairo_fill or cairo_stroke does the painting.
void fill(cairo_t* cr, const ui::Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void drawPicture(cairo_t* cr, const platform::Image& image, const base::Rect& box) {
  // An empty image would make the scale below divide by zero.
  if (image.width <= 0 || image.height <= 0) return;
  cairo_surface_t* surface = surfaceOf(image);
  cairo_save(cr);
  cairo_translate(cr, box.minX(), box.minY());
  // A 32 pixel image in a 16 point box is scaled by 0.5, which the menu's own scale of 2 brings
  // back to one image pixel per picture pixel.
  cairo_scale(cr, box.width() / image.width, box.height() / image.height);
  cairo_set_source_surface(cr, surface, 0, 0);
  // The filter belongs to the current source pattern, so it has to be set after the source.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

// The menu's ground: a near opaque light panel, or a dark one in the dark appearance.
constexpr ui::DynamicColor kMenuBackground{ui::Color::white(0.96, 0.98),
                                           ui::Color::white(0.16, 0.98)};

// The row of the menu's picture at `top`, `height` points high, with `over`
// (a view's picture, when there is one) drawn on it.
ui::Bitmap rowPicture(cairo_surface_t* menu, double top, double width, double height,
                      const platform::ImageRef& over) {
  // Rounded up so that a fractional size keeps its last partial pixel: 200.3 points give 401
  // pixels.
  ui::Bitmap row = ui::Bitmap::create(static_cast<int>(std::ceil(width * kMenuScale)),
                                      static_cast<int>(std::ceil(height * kMenuScale)), kMenuScale);
  if (!row) return row;
  cairo_surface_flush(menu);
  cairo_t* cr = cairo_create(row.surface());
  // The context is still unscaled, so the offset is in pixels: a row at 27 points moves up by 54.
  cairo_set_source_surface(cr, menu, 0, -top * kMenuScale);
  cairo_paint(cr);
  if (over) {
    cairo_scale(cr, kMenuScale, kMenuScale);
    drawPicture(cr, *over, {0, 0, width, height});
  }
  cairo_destroy(cr);
  cairo_surface_flush(row.surface());
  cairo_surface_mark_dirty(row.surface());
  return row;
}

// The ink of the view drawn at `drawing` in the row at `top` of the menu's
// picture, which does not show the view yet: each element against the row
// with what the view draws before that element.
std::vector<ui::InkSample> viewInk(cairo_surface_t* menu, double top,
                                   const platform::MenuItemView& view,
                                   platform::MenuItemDrawing drawing) {
  std::vector<ui::InkSample> out;
  const base::Size size = drawing.size;
  const std::vector<platform::MenuItemInk> ink = view.ink(size, drawing.appearance);
  for (std::size_t i = 0; i < ink.size(); ++i) {
    // `drawing` is a by-value copy, so the count set here does not reach the drawing the caller
    // paints with.
    drawing.inkDrawn = i;
    const ui::Bitmap beneath = rowPicture(menu, top, size.width, size.height, view.draw(drawing));
    const platform::MenuItemInk& e = ink[i];
    // The view's space has y up; the picture's rows run down.
    const base::Rect at{e.frame.minX(), size.height - e.frame.maxY(), e.frame.width(),
                        e.frame.height()};
    auto sample =
        ui::inkSample(e.kind, e.content, at, ui::Color{e.red, e.green, e.blue, e.alpha}, beneath);
    // Elements without a sample are skipped, so positions in the result need not match those in
    // `ink`.
    if (!sample) continue;
    // The sample was measured within the row; adding `top` puts it in the whole picture's points.
    sample->frame = sample->frame.offsetBy(0, top);
    out.push_back(std::move(*sample));
  }
  return out;
}

}  // namespace

// Returns one entry more than there are items, the last being the bottom of the last row. A plain
// item, a separator and a plain item give 5, 27, 38, 60; no items give just 5.
std::vector<double> menuRowTops(const std::vector<const platform::MenuItem*>& items) {
  std::vector<double> tops;
  double y = kMenuInset;
  for (const platform::MenuItem* item : items) {
    tops.push_back(y);
    y += rowHeight(*item);
  }
  tops.push_back(y);
  return tops;
}

// The item pointers are used unchecked and must not be null. An empty list still gives a panel,
// 200 by 10 points.
MenuPicture drawMenu(const std::vector<const platform::MenuItem*>& items,
                     platform::Appearance appearance) {
  const ui::ColorScheme scheme = ui::colorScheme(appearance);
  const ui::Color separator = ui::DynamicColor::separator().resolve(scheme);
  MenuPicture out;
  const bool anyImage = std::any_of(items.begin(), items.end(), [](const auto* item) {
    return item->image || !item->symbolName.empty();
  });
  double imageWidth = 0;
  for (const auto* item : items)
    if (item->image || !item->symbolName.empty())
      imageWidth = std::max(imageWidth, item->image ? item->imageSize.width : 16.0);
  // One image column serves all rows, so titles line up even where an item has no image. With only
  // symbols titles start at 20 + 16 + 6 = 42, with no images at 20.
  const double titleLeft = kImageLeft + (anyImage ? imageWidth + kTitleGap : 0);
  double width = kMenuMinWidth;
  for (const auto* item : items) {
    if (item->view)
      width = std::max(width, item->view->size().width);
    else if (!item->isSeparator)
      width =
          std::max(width, titleLeft + ui::measureText(item->title, titleStyle()).width + kTrailing);
  }
  // Whole points make whole pixels, so the cast to int below cuts nothing off.
  width = std::ceil(width);
  const std::vector<double> tops = menuRowTops(items);
  const double height = tops.back() + kMenuInset;

  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * kMenuScale),
                                 static_cast<int>(std::ceil(height * kMenuScale)));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kMenuScale, kMenuScale);
  ui::addRoundedRect(cr, {0, 0, width, height}, 6, ui::CornerCurve::continuous);
  fill(cr, kMenuBackground.resolve(scheme));
  // Keeps the path, which the border's stroke needs.
  cairo_fill_preserve(cr);
  fill(cr, separator);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);

  for (std::size_t i = 0; i < items.size(); ++i) {
    const platform::MenuItem& item = *items[i];
    // The extra last entry of `tops` makes i + 1 valid for the last item too.
    const double top = tops[i], row = tops[i + 1] - top;
    if (item.isSeparator) {
      cairo_rectangle(cr, 10, top + row / 2 - 0.25, width - 20, 0.5);
      fill(cr, separator);
      cairo_fill(cr);
      continue;
    }
    if (item.view) {
      // The view stretches with the menu's width; it draws in its own space.
      const platform::MenuItemDrawing drawing{{width, row}, kMenuScale, appearance};
      // Has to come before the view is painted, or each element would be measured against itself.
      auto ink = viewInk(surface, top, *item.view, drawing);
      out.ink.insert(out.ink.end(), ink.begin(), ink.end());
      if (const auto picture = item.view->draw(drawing))
        drawPicture(cr, *picture, {0, top, width, row});
      continue;
    }
    const ui::Color text =
        (item.enabled ? ui::DynamicColor::primaryLabel() : ui::DynamicColor::tertiaryLabel())
            .resolve(scheme);
    // A mixed state shows the minus even when the item names its own on state symbol.
    if (item.state != platform::MenuItem::State::off) {
      // An on state drawn with the item's own image where it has one.
      const std::string mark = item.state == platform::MenuItem::State::mixed ? "minus"
                               : item.onStateSymbolName.empty()               ? "checkmark"
                                                                : item.onStateSymbolName;
      if (const auto glyph = ui::symbolCodepoint(mark))
        ui::drawSymbol(cr, *glyph, ui::Font::system(11), text, {5, top + 4, 14, 14});
    }
    // An image wins over a symbol name, as in the width measurement above.
    if (item.image) {
      const base::Size size = item.imageSize;
      drawPicture(cr, *item.image,
                  {kImageLeft, top + (row - size.height) / 2, size.width, size.height});
    } else if (!item.symbolName.empty()) {
      if (const auto symbol = ui::symbolCodepoint(item.symbolName))
        ui::drawSymbol(cr, *symbol, ui::Font::system(13), text, {kImageLeft, top + 3, 16, 16});
    }
    const base::Size measured = ui::measureText(item.title, titleStyle());
    // The panel was sized from this same sum, so the box is at least as wide as the measured
    // title.
    ui::drawText(cr, item.title, titleStyle(), text,
                 {titleLeft, top + (row - measured.height) / 2, width - titleLeft - kTrailing,
                  measured.height});
    if (item.submenu)
      if (const auto chevron = ui::symbolCodepoint("chevron.right"))
        ui::drawSymbol(cr, *chevron, ui::Font::system(11), text, {width - 20, top + 4, 14, 14});
  }
  cairo_destroy(cr);
  out.picture = imageOf(surface);
  cairo_surface_destroy(surface);
  return out;
}

}  // namespace sim
