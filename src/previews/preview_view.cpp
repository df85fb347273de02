/*
 * Builds the bubble's content as a view that redraws itself: it subscribes to the model, and each
 * notice makes it read the title and mark afresh. Pointer entry and exit go to the controller.
 */
#include "previews/preview_view.h"

#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "panelkit/hover_tracking.h"
#include "previews/preview_controller.h"
#include "previews/preview_model.h"

namespace strandle {

namespace {

// The symbol of a mark, in its own font; nothing without a mark.
std::optional<ui::View> markSymbol(const std::optional<LabelMark>& mark) {
  if (!mark) return std::nullopt;
  const auto symbol = [](const char* name) {
    return ui::SymbolImage(name)
        .font(ui::Font::system(10, ui::FontWeight::semibold))
        .foregroundColor(ui::DynamicColor::secondaryLabel());
  };
  switch (*mark) {
    case LabelMark::pin:
      // The angle is in radians, so this is 45 degrees.
      return symbol("pin.fill").rotationEffect(std::numbers::pi / 4);
    case LabelMark::bookmark:
      return symbol("bookmark.fill");
    case LabelMark::noWindows:
      return symbol("rectangle.slash");
  }
  // Reached only if the mark holds a value outside the enumerators.
  return std::nullopt;
}

}  // namespace

ui::View PreviewView::body() const {
  // The closures capture these copies and not this, because the panel calls body() on a temporary
  // PreviewView that is gone before they run.
  PreviewModel* m = model;
  PreviewController* c = controller;
  const ui::View content = ui::Observing(
      [m](std::function<void()> invalidate) -> std::shared_ptr<void> {
        return std::make_shared<base::Subscription>(m->observe(std::move(invalidate)));
      },
      [m] {
        std::vector<ui::View> row{ui::Text(m->title())};
        // Without a mark the row holds just the title, so no gap is left for a symbol.
        if (auto symbol = markSymbol(m->mark())) row.push_back(std::move(*symbol));
        return ui::HStack({.spacing = 5, .alignment = ui::Alignment::center()}, std::move(row))
            .font(ui::Font::system(13, ui::FontWeight::medium))
            .padding({6, 12, 6, 12})
            .fixedSize();
      });
  return onHoverTracked(content, [c](bool inside) {
    if (c) c->previewHover(inside);
  });
}

}  // namespace strandle
