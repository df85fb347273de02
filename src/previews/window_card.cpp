/*
 * Draws a window card from its CardContent and sends what the user does to the preview controller.
 * body() wraps face() in a hover state and an observer, so a change of content or of the highlight
 * draws the face again. Clicks, the close button and hovering go straight to the controller, which
 * may be null; the card then still draws and highlights.
 */
#include "previews/window_card.h"

#include <string>
#include <utility>
#include <vector>

#include "base/main_thread.h"
#include "panelkit/glass.h"
#include "panelkit/hover_tracking.h"
#include "previews/card_content.h"
#include "previews/preview_cards.h"
#include "previews/preview_controller.h"
#include "ui/icon_image.h"

namespace strandle {

namespace {

// The app's icon, its picture stretched to fill `side` points.
ui::View iconView(const std::optional<platform::Icon>& icon, double side) {
  // An empty view of the same size holds the place, so the title does not shift when the icon
  // comes.
  if (!icon) return ui::ColorView(ui::Color::clear()).frame(side, side);
  return ui::Image(ui::iconImage(*icon)).resizable().frame(side, side);
}

ui::View face(const CardContent& content, PreviewController* controller,
              const ui::State<bool>& isHovered) {
  const ui::DynamicColor primary = ui::DynamicColor::primaryLabel();
  const auto& preview = content.preview();
  // True only with both an entry and its picture; the picture branch below relies on this when it
  // dereferences preview.
  const bool hasPicture = preview && preview->image;
  // A window on another Space gets no close button, even under the pointer.
  const bool showsClose = *isHovered && preview && !preview->window.isOnOtherSpace;
  // A single space stands in for a missing entry or an empty title, so the text line keeps its
  // height.
  const std::string title =
      preview && !preview->window.title.empty() ? preview->window.title : std::string(" ");

  std::vector<ui::View> line{
      iconView(content.icon(), 16),
      ui::Text(title).font(ui::Font::system(12)).lineLimit(1).truncationMode(ui::Truncation::tail),
      ui::Spacer()};
  if (showsClose) {
    // Copied, so the button closes the window it was drawn for even if the card's content changes
    // before the click.
    const AppWindow window = preview->window;
    line.push_back(ui::Button(
                       [controller, window] {
                         expectMainThread("WindowCard.close");
                         if (controller) controller->closeWindow(window);
                       },
                       ui::SymbolImage("xmark")
                           .font(ui::Font::system(9, ui::FontWeight::bold))
                           .frame(18, 18)
                           .background(ui::Circle().fill(primary.opacity(0.12))))
                       .buttonStyle(ui::PlainButtonStyle())
                       .help("Close Window")
                       .accessibilityLabel("Close Window"));
  }
  // The row is as high as the 18-point close button, so the picture below stays put when the
  // button comes and goes.
  const ui::View titleLine =
      ui::HStack({.spacing = 6, .alignment = ui::Alignment::center()}, std::move(line))
          .frame(std::nullopt, 18);

  ui::View picture;
  if (hasPicture) {
    picture = ui::View(ui::Image(content.picture()).resizable().aspectRatio(ui::ContentMode::fit))
                  .clipShape(ui::Shape::roundedRectangle(6))
                  .opacity(preview->window.isMinimized ? 0.6 : 1);
  } else {
    std::vector<ui::View> placeholder;
    // Both parts are optional: without an icon or a minimised window only the tinted rectangle
    // remains.
    if (content.icon()) placeholder.push_back(iconView(content.icon(), 40));
    if (preview && preview->window.isMinimized)
      placeholder.push_back(ui::Text("Minimized")
                                .font(ui::Font::system(11))
                                .foregroundColor(ui::DynamicColor::secondaryLabel()));
    picture = ui::ZStack(
        {ui::RoundedRectangle(6).fill(primary.opacity(0.06)),
         ui::VStack({.spacing = 6, .alignment = ui::Alignment::center()}, std::move(placeholder))});
  }
  // Picture and placeholder share one fixed frame, and the animation is tied to hasPicture, so it
  // runs when one replaces the other and not on other redraws.
  picture = picture.frame(WindowCard::kPictureWidth, WindowCard::kPictureHeight)
                .animation(ui::Animation::easeOut(0.2), hasPicture);

  const ui::Shape card = ui::Shape::roundedRectangle(16);
  // The sizes add up: 228 less two paddings of 10 leaves the picture's 208, and 174 less 20 of
  // padding, the 18-point row and the 6-point gap leaves its 130.
  return glassSurface(
             ui::VStack({.spacing = 6, .alignment = ui::Alignment::leading()}, {titleLine, picture})
                 .padding(10)
                 .frame(WindowCard::kWidth, WindowCard::kHeight)
                 .background(ui::ShapeView(card).fill(primary.opacity(*isHovered ? 0.08 : 0))),
             card)
      .contentShape(card)
      .accessibilityElement(ui::AccessibilityChildBehavior::combine)
      .accessibilityAddTraits(ui::AccessibilityTraits::button());
}

}  // namespace

ui::View WindowCard::body() const {
  // The closures share ownership of the content, so it lives as long as the view does. The
  // controller is a plain pointer and must outlive the view.
  const std::shared_ptr<CardContent> c = content;
  PreviewController* owner = controller;
  return ui::WithState<bool>(false, [c, owner](ui::State<bool> isHovered) {
    const ui::View drawn = ui::Observing(
        [c](std::function<void()> invalidate) -> std::shared_ptr<void> {
          return std::make_shared<base::Subscription>(c->observe(std::move(invalidate)));
        },
        [c, owner, isHovered] { return face(*c, owner, isHovered); });
    // The entry is looked up at the click, so the card raises the window it holds then, and a card
    // without an entry ignores the click.
    const ui::View clickable = drawn.onTapGesture([c, owner] {
      expectMainThread("WindowCard.click");
      if (owner && c->preview()) owner->focusWindow(c->preview()->window);
    });
    return onHoverTracked(clickable, [c, owner, isHovered](bool inside) {
      // The highlight follows the pointer on any card, before the checks that limit what the
      // controller hears.
      isHovered.set(inside);
      if (!owner || !c->key()) return;
      const auto& current = owner->cards().currentKey;
      // A card of another group, such as one still on its way out, must not report: its exit could
      // otherwise end the hover of the group now shown.
      if (current && *current == *c->key()) owner->previewHover(inside);
    });
  });
}

}  // namespace strandle
