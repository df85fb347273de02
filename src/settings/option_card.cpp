/*
 * Draws a picture over a title as one button, with an outline and a title weight that show the
 * selection. The selection comes from the caller and is not changed here: a click just runs the
 * caller's action inside an animation. Hover is the one state the card keeps.
 */
#include "settings/option_card.h"

#include "panelkit/hover_tracking.h"
#include "settings/kit_style.h"

namespace strandle {

using namespace ui;

View OptionCard::body() const {
  // Copied into locals because the builder below can run after this OptionCard is gone.
  const std::function<void()> act = action;
  const bool selected = isSelected;
  const std::string name = title;
  const View art = picture;
  return WithState<bool>(
             false,
             [act, selected, name, art](State<bool> hovered) {
               // Selection wins over hover, so a selected card looks the same under the pointer.
               const DynamicColor outline = selected ? DynamicColor::same(kit::kAccent)
                                                     : kit::primary(*hovered ? 0.22 : 0.10);
               // The 3 pt padding sets the outline off from the picture, and 9 + 3 = 12 keeps the
               // two corner radii concentric.
               View pictureArea =
                   art.frame({.maxWidth = infinity, .minHeight = 56, .maxHeight = 56})
                       .clipShape(Shape::roundedRectangle(9))
                       .padding(3)
                       .overlay(RoundedRectangle(12).strokeBorder(outline, selected ? 2 : 1));
               View label =
                   VStack({.spacing = 7},
                          {std::move(pictureArea),
                           Text(name)
                               .font(Font::system(
                                   12, selected ? FontWeight::semibold : FontWeight::regular))
                               .foregroundStyle(selected ? kit::kPrimary
                                                         : kit::primary(kit::kSecondaryText))})
                       .contentShape(Shape::rectangle());
               View button =
                   Button(
                       [act] { withAnimation(kit::optionSpring(), [&] { act ? act() : void(); }); },
                       std::move(label))
                       .buttonStyle(PlainButtonStyle());
               return onHoverTracked(std::move(button), [hovered](bool inside) {
                 if (*hovered != inside) hovered.set(inside);
               });
             })
      .accessibilityLabel(name)
      .accessibilityAddTraits({.isSelected = selected});
}

}  // namespace strandle
