#include "sim/menu_pictures.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "sim/cairo_image.h"
#include "ui/color.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace sim {

namespace {

constexpr double kRow = 22, kSeparatorRow = 11;
constexpr double kImageLeft = 20;  // after the state column
constexpr double kTitleGap = 6;
constexpr double kTrailing = 28;  // room for the submenu chevron

double rowHeight(const platform::MenuItem& item) {
  if (item.isSeparator) return kSeparatorRow;
  if (item.view) return item.view->size().height;
  return kRow;
}

ui::TextStyle titleStyle() {
  return {ui::Font::system(13), 1, ui::Truncation::tail, ui::TextAlignment::leading};
}

void fill(cairo_t* cr, const ui::Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void drawPicture(cairo_t* cr, const platform::Image& image, const base::Rect& box) {
  if (image.width <= 0 || image.height <= 0) return;
  cairo_surface_t* surface = surfaceOf(image);
  cairo_save(cr);
  cairo_translate(cr, box.minX(), box.minY());
  cairo_scale(cr, box.width() / image.width, box.height() / image.height);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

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

platform::ImageRef drawMenu(const std::vector<const platform::MenuItem*>& items) {
  const bool anyImage = std::any_of(items.begin(), items.end(), [](const auto* item) {
    return item->image || !item->symbolName.empty();
  });
  double imageWidth = 0;
  for (const auto* item : items)
    if (item->image || !item->symbolName.empty())
      imageWidth = std::max(imageWidth, item->image ? item->imageSize.width : 16.0);
  const double titleLeft = kImageLeft + (anyImage ? imageWidth + kTitleGap : 0);
  double width = kMenuMinWidth;
  for (const auto* item : items) {
    if (item->view)
      width = std::max(width, item->view->size().width);
    else if (!item->isSeparator)
      width =
          std::max(width, titleLeft + ui::measureText(item->title, titleStyle()).width + kTrailing);
  }
  width = std::ceil(width);
  const std::vector<double> tops = menuRowTops(items);
  const double height = tops.back() + kMenuInset;

  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * kMenuScale),
                                 static_cast<int>(std::ceil(height * kMenuScale)));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kMenuScale, kMenuScale);
  ui::addRoundedRect(cr, {0, 0, width, height}, 6, ui::CornerCurve::continuous);
  fill(cr, ui::Color::white(0.96, 0.98));
  cairo_fill_preserve(cr);
  fill(cr, ui::Color::separator());
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);

  for (std::size_t i = 0; i < items.size(); ++i) {
    const platform::MenuItem& item = *items[i];
    const double top = tops[i], row = tops[i + 1] - top;
    if (item.isSeparator) {
      cairo_rectangle(cr, 10, top + row / 2 - 0.25, width - 20, 0.5);
      fill(cr, ui::Color::separator());
      cairo_fill(cr);
      continue;
    }
    if (item.view) {
      // The view stretches with the menu's width; it draws in its own space.
      if (const auto picture = item.view->draw({width, row}, kMenuScale))
        drawPicture(cr, *picture, {0, top, width, row});
      continue;
    }
    const ui::Color text = item.enabled ? ui::Color::primaryLabel() : ui::Color::tertiaryLabel();
    if (item.state != platform::MenuItem::State::off) {
      // An on state drawn with the item's own image where it has one.
      const std::string mark = item.state == platform::MenuItem::State::mixed ? "minus"
                               : item.onStateSymbolName.empty()               ? "checkmark"
                                                                : item.onStateSymbolName;
      if (const auto glyph = ui::symbolCodepoint(mark))
        ui::drawSymbol(cr, *glyph, ui::Font::system(11), text, {5, top + 4, 14, 14});
    }
    if (item.image) {
      const base::Size size = item.imageSize;
      drawPicture(cr, *item.image,
                  {kImageLeft, top + (row - size.height) / 2, size.width, size.height});
    } else if (!item.symbolName.empty()) {
      if (const auto symbol = ui::symbolCodepoint(item.symbolName))
        ui::drawSymbol(cr, *symbol, ui::Font::system(13), text, {kImageLeft, top + 3, 16, 16});
    }
    const base::Size measured = ui::measureText(item.title, titleStyle());
    ui::drawText(cr, item.title, titleStyle(), text,
                 {titleLeft, top + (row - measured.height) / 2, width - titleLeft - kTrailing,
                  measured.height});
    if (item.submenu)
      if (const auto chevron = ui::symbolCodepoint("chevron.right"))
        ui::drawSymbol(cr, *chevron, ui::Font::system(11), text, {width - 20, top + 4, 14, 14});
  }
  cairo_destroy(cr);
  auto image = imageOf(surface);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace sim
