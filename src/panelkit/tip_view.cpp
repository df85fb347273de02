/*
 * Turns a tip kind into the view tree shown for it. body() looks up the title and sentence of its
 * kind, stacks them with the fixed note, and passes that column through WrappedColumn, whose
 * closures measure and place it. The badge stands outside the column, so the width limit does not
 * count it.
 */
#include "panelkit/tip_view.h"

#include <string>
#include <utility>

#include "ui/custom_layout.h"
#include "ui/format.h"

namespace strandle {

std::string_view title(BarTip tip) {
  // Without a default case, compilers can warn when a new BarTip is left out; a value outside the
  // enumerators falls through to an empty title.
  switch (tip) {
    case BarTip::pinnedApps:
      return "Pinned Apps";
    case BarTip::backgroundApps:
      return "Background Apps";
    case BarTip::favorites:
      return "Favorites";
    case BarTip::tools:
      return "Tools";
  }
  return {};
}

std::string_view text(BarTip tip) {
  switch (tip) {
    case BarTip::pinnedApps:
      return "The apps you pinned to the Dock.";
    case BarTip::backgroundApps:
      return "Apps running in the background, or open with no window.";
    case BarTip::favorites:
      return "Apps and folders to open quickly. Drag more in from Finder to add them.";
    case BarTip::tools:
      return "Small tools that help you get more done. Add or hide them in Settings.";
  }
  return {};
}

std::string_view tipNote() {
  // The program ships in English only; this is the note's localization key too.
  return "You can turn off tips in Settings";
}

ui::View WrappedColumn::operator()(ui::View child) const {
  // Copied so that the closures hold a plain number and not this object, which in body() is a
  // temporary that dies with its statement.
  const double limit = maxWidth;
  ui::Layout layout{
      .name = "WrappedColumn",
      .attributes = " maxWidth=" + ui::formatNumber(limit),
      .sizeThatFits = [limit](ui::ProposedSize, ui::LayoutSubviews& children) -> base::Size {
        if (children.empty()) return {};
        // The child is measured twice: unconstrained for its natural width, then at the capped
        // width with the height left open. With a limit of 230, a natural width of 400 is measured
        // again at 230, while one of 120 stays at 120.
        const base::Size ideal = children[0].sizeThatFits(ui::ProposedSize::unspecified());
        const double width = std::min(limit, ideal.width);
        return children[0].sizeThatFits({width, std::nullopt});
      },
      .placeSubviews =
          [](base::Rect bounds, ui::ProposedSize, ui::LayoutSubviews& children) {
            if (children.empty()) return;
            children[0].place(bounds.origin, ui::UnitPoint::topLeading(),
                              {bounds.width(), bounds.height()});
          },
  };
  return ui::CustomLayout(std::move(layout), {std::move(child)});
}

ui::View TipView::body() const {
  using ui::Font;
  using ui::FontWeight;
  const ui::DynamicColor primary = ui::DynamicColor::primaryLabel();
  const ui::View badge =
      ui::SymbolImage("lightbulb.fill")
          .font(Font::system(11.5, FontWeight::medium))
          .foregroundColor(primary.withAlpha(0.72))
          .frame(22, 22)
          .background(
              ui::RoundedRectangle(6, ui::CornerCurve::continuous).fill(primary.withAlpha(0.08)));
  const ui::View note = ui::HStack({.spacing = 4, .alignment = ui::Alignment::center()},
                                   {ui::Text(std::string(tipNote())), ui::SymbolImage("gearshape")})
                            .font(Font::system(10.5))
                            .foregroundColor(primary.withAlpha(0.5))
                            .padding({3, 0, 0, 0});
  const ui::View column =
      ui::VStack({.spacing = 2, .alignment = ui::Alignment::leading()},
                 {ui::Text(std::string(title(tip))).font(Font::system(12, FontWeight::semibold)),
                  ui::Text(std::string(text(tip)))
                      .font(Font::system(12))
                      .foregroundColor(primary.withAlpha(0.72)),
                  note});
  // A column at its full 230 points makes the row 22 + 9 + 230 = 261 wide before padding. The
  // background's radius of 16 equals TipPanel::kCornerRadius, so change both together.
  return ui::HStack({.spacing = 9, .alignment = ui::Alignment::top()},
                    {badge, WrappedColumn{kColumnWidth}(column)})
      .padding({10, 11, 10, 14})
      .background(ui::RoundedRectangle(16, ui::CornerCurve::circular)
                      .fill(ui::DynamicColor::windowBackground().opacity(0.35)));
}

}  // namespace strandle
