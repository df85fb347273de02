/*
 * Draws the two rows for choosing the running dots' colours and the header buttons that copy or
 * reset them. The colours sit in the BarLook as optionals, where no value stands for the standard
 * colour. Swatches and the colour panel write there, and both views observe the two colours, so
 * the write itself causes the redraw. Colours are matched with a tolerance, which decides the
 * selected swatch and whether a pick is stored or cleared.
 */
#include "settings/indicators_pane.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "panelkit/hover_tracking.h"
#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "settings/bar_preview.h"
#include "settings/color_panel.h"
#include "settings/kit_style.h"
#include "settings/pill_button_style.h"
#include "settings/settings_card.h"
#include "settings/whole_number_text.h"

namespace strandle {

using namespace ui;

namespace {

// The colour components are given in 0…255 but the opacity in 0…1, which is why the translucent
// white below passes 153.0 / 255, that is 0.6.
RGBA rgb255(double r, double g, double b, double a = 1) {
  return {r / 255, g / 255, b / 255, a};
}

// Halves away from zero.
long long nearest(double v) {
  return static_cast<long long>(std::round(v));
}

Color colorOf(const RGBA& c) {
  return Color::rgb(c[0], c[1], c[2], c[3]);
}

enum class Row { thisDisplay, otherDisplays };

// Cheap to copy: the texts are literals and the swatches point at a list that lasts as long as the
// process.
struct RowInfo {
  const char* title;
  const char* caption;
  RGBA standard;
  const std::vector<RGBA>* swatches;
  const char* pickIdentifier;
};

RowInfo info(Row row) {
  if (row == Row::thisDisplay)
    return {"This display", "Under apps on the display the pointer is on.", kStandardDotColor,
            &thisDisplaySwatches(), "pickThisDisplay"};
  return {"Other displays", "Under apps on your other displays.", kStandardDotGray,
          &otherDisplaysSwatches(), "pickOtherDisplays"};
}

// Hands out the look's own observable, not a copy, so a set() on the result stores the colour and
// notifies the views. Reading and writing of a row both go through here, which keeps the two rows
// from mixing up their colours.
base::Observable<std::optional<RGBA>>& property(BarLook& look, Row row) {
  return row == Row::thisDisplay ? look.dotColor : look.dotGray;
}

// One swatch: a circle of the colour with the accent ring when selected.
View colorPick(const RGBA& rgba, bool isSelected, std::function<void()> action) {
  const Color fill = colorOf(rgba);
  return WithState<bool>(
             false,
             [fill, isSelected, action, rgba](State<bool> hovered) {
               // The ring is part of the view even when unselected and just changes its opacity,
               // so selecting moves nothing: the 18 pt circle with 3 pt padding on each side fills
               // the same 24 pt frame. A selected swatch does not grow under the pointer.
               View label =
                   ZStack({Circle()
                               .fill(fill)
                               .overlay(Circle().strokeBorder(kit::primary(0.18), 0.5))
                               .frame(18, 18)
                               .padding(3),
                           Circle().strokeBorder(kit::kAccent, 2).opacity(isSelected ? 1 : 0)})
                       .frame(24, 24)
                       .scaleEffect(*hovered && !isSelected ? 1.1 : 1)
                       .animation(Animation::spring(0.15, 0.85, 0), Key(*hovered))
                       .contentShape(Shape::circle());
               View button = Button(action, std::move(label)).buttonStyle(PlainButtonStyle());
               // Setting the state only on a real change spares a redraw for repeated reports of
               // the same hover.
               return onHoverTracked(std::move(button), [hovered](bool inside) {
                 if (*hovered != inside) hovered.set(inside);
               });
             })
      .accessibilityLabel(colorDescription(rgba, true));
}

View colorRow(BarLook* look, Row row, State<std::optional<Row>> editing) {
  const RowInfo r = info(row);
  // With nothing stored the standard colour stands in, so the well, the text, the selected swatch
  // and the panel's starting colour agree.
  const RGBA current = property(*look, row).get().value_or(r.standard);
  const bool isEdited = editing->has_value() && **editing == row;
  View pick =
      Button(
          [look, row, current, editing] {
            // The panel's picks go straight into the look, and its closing callback takes the
            // accent ring off the row. The closures hold the look and the row, so the look must
            // outlive the panel's session.
            ColorPanel::shared().show(
                current, [look, row](RGBA c) { property(*look, row).set(c); },
                [editing] { editing.set(std::nullopt); });
            // Marked after show(): should the panel report the end of an earlier session while it
            // opens, the ring still ends up on this row.
            editing.set(row);
          },
          ZStack({RoundedRectangle(6)
                      .fill(colorOf(current))
                      .overlay(RoundedRectangle(6).strokeBorder(kit::primary(0.2), 0.5))
                      .frame(44, 22)
                      .padding(2),
                  RoundedRectangle(8).strokeBorder(kit::kAccent, 2).opacity(isEdited ? 1 : 0)})
              .frame(48, 26)
              .contentShape(Shape::rectangle()))
          .buttonStyle(PlainButtonStyle())
          .help("Pick any color")
          .accessibilityIdentifier(r.pickIdentifier);
  View header =
      HStack({.spacing = 12},
             {kit::rowText(VStack({.spacing = 2, .alignment = Alignment::leading()},
                                  {Text(r.title).font(Font::system(13, FontWeight::medium)),
                                   Text(r.caption)
                                       .font(Font::system(11.5))
                                       .foregroundStyle(kit::primary(kit::kSecondaryText))})),
              Text(colorDescription(current, true))
                  .font(Font::system(11.5).monospacedDigit())
                  .foregroundStyle(kit::primary(kit::kSecondaryText))
                  .accessibilityIdentifier(std::string(r.pickIdentifier) + "Value"),
              pick});
  std::vector<View> swatches;
  for (std::size_t i = 0; i < r.swatches->size(); ++i) {
    const RGBA swatch = (*r.swatches)[i];
    const RGBA standard = r.standard;
    // A colour picked freely in the panel may match no swatch, and then none has the ring. The
    // index serves as a stable identity for each swatch across rebuilds, so the order of the list
    // matters.
    swatches.push_back(colorPick(swatch, sameColor(current, swatch), [look, row, swatch, standard] {
                         // The standard colour is kept as no colour at all.
                         if (sameColor(swatch, standard))
                           property(*look, row).set(std::nullopt);
                         else
                           property(*look, row).set(swatch);
                       }).id(static_cast<long long>(i)));
  }
  return VStack({.spacing = 10, .alignment = Alignment::leading()},
                {header, HStack({.spacing = 8}, std::move(swatches))})
      .padding(12);
}

// "Copied" turns back after a moment, or at once when the wait is cut short.
base::Task<void> uncopyLater(State<bool> copied) {
  // The task is keyed by this flag, so it also starts when the flag is false and has nothing to
  // wait for. Clearing the flag below changes the key again and leads back to this early return.
  if (!*copied) co_return;
  co_await base::sleep(base::Seconds(DotColorActions::kCopiedSeconds));
  if (*copied) copied.set(false);
}

// What redraws a view when either dot colour changes.
auto observingDots(BarLook* l) {
  // Both subscriptions live in one list behind the returned pointer. Each row and each button
  // depends on either colour, so one change of either redraws the whole view.
  return [l](std::function<void()> invalidate) -> std::shared_ptr<void> {
    auto subs = std::make_shared<std::vector<base::Subscription>>();
    auto any = [invalidate](const auto&) { invalidate(); };
    subs->push_back(l->dotColor.observe(any));
    subs->push_back(l->dotGray.observe(any));
    return subs;
  };
}

}  // namespace

const std::vector<RGBA>& thisDisplaySwatches() {
  // Built on the first call and kept, so the reference, and the pointer that RowInfo takes from
  // it, stay valid.
  static const std::vector<RGBA> swatches{
      rgb255(0, 155, 254), rgb255(48, 209, 88),   rgb255(255, 159, 10),
      rgb255(255, 69, 58), rgb255(255, 55, 95),   rgb255(191, 90, 242),
      rgb255(94, 92, 230), rgb255(100, 210, 255), rgb255(255, 255, 255)};
  return swatches;
}

const std::vector<RGBA>& otherDisplaysSwatches() {
  static const std::vector<RGBA> swatches{
      rgb255(129, 133, 142), rgb255(199, 199, 204), rgb255(174, 174, 178),
      rgb255(99, 99, 102),   rgb255(58, 58, 60),    rgb255(255, 255, 255, 153.0 / 255)};
  return swatches;
}

std::string hexText(const RGBA& rgba) {
  // Values outside 0…1 are limited first, so each component fits two hex digits. For example 0.5
  // becomes 127.5, rounds to 128 and prints as 80. The opacity is not part of the text.
  auto component = [](double c) { return c <= 0 ? 0LL : nearest(std::min(c, 1.0) * 255); };
  return fmt::format("#{:02X}{:02X}{:02X}", component(rgba[0]), component(rgba[1]),
                     component(rgba[2]));
}

std::string colorDescription(const RGBA& rgba, bool isShort) {
  // These are the components as stored, not limited as in hexText: a red of 1.2 prints as 1.200
  // here and as FF in the hex part.
  const std::string list = fmt::format("{:.3f} {:.3f} {:.3f}", rgba[0], rgba[1], rgba[2]);
  const double a = rgba[3];
  // White at 0.6 gives "#FFFFFF · 60%" in short and "#FFFFFF, opacity 60%, sRGB 1.000 1.000 1.000"
  // in full. At an opacity of 1 the percentage is left out.
  if (a < 1) {
    // The nearest whole number, halves away from zero, written from the real.
    const std::string p = wholeNumberText(std::round(a * 100));
    return isShort ? fmt::format("{} · {}%", hexText(rgba), p)
                   : fmt::format("{}, opacity {}%, sRGB {}", hexText(rgba), p, list);
  }
  return isShort ? hexText(rgba) : fmt::format("{}, sRGB {}", hexText(rgba), list);
}

// Half a step is about 0.00196, so 0.500 and 0.501 match while 0.500 and 0.502 do not. Opacity is
// compared too, which keeps a translucent white apart from a solid one.
bool sameColor(const RGBA& a, const RGBA& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) >= 0.5 / 255) return false;
  return true;
}

std::string dotColorsCopyText(const BarLook& look) {
  // Writes the colours in effect, with the standard ones filled in, so the text is complete even
  // when nothing is stored.
  return fmt::format("Strandle running dot colors:\nColor: {}\nGray: {}",
                     colorDescription(look.dotColor->value_or(kStandardDotColor), false),
                     colorDescription(look.dotGray->value_or(kStandardDotGray), false));
}

View IndicatorsPane::body() const {
  BarLook* l = look;
  return Observing(observingDots(l), [l] {
    // Both rows share this one state, so at most one of them has the ring.
    return WithState<std::optional<Row>>(std::nullopt, [l](State<std::optional<Row>> editing) {
      View card = SettingsCard{"Dot colors",
                               "The app in front gets a longer dot. With one display, every dot "
                               "takes the first color.",
                               {colorRow(l, Row::thisDisplay, editing),
                                colorRow(l, Row::otherDisplays, editing)}}
                      .body();
      return VStack({.spacing = 18, .alignment = Alignment::leading()}, {card})
          .onDisappear([editing] {
            // The panel is shared and not part of the pane, so it is closed here; left open, it
            // could go on changing a colour whose row is gone.
            editing.set(std::nullopt);
            ColorPanel::shared().close();
          });
    });
  });
}

View DotColorActions::body() const {
  BarLook* l = look;
  return Observing(observingDots(l), [l] {
    return WithState<bool>(false, [l](State<bool> copied) {
      std::vector<View> buttons{
          pillButton(*copied ? "Copied" : "Copy as Text", PillButtonStyle::Kind::normal,
                     [l, copied] {
                       // Leaves before the flag is set, so the button does not claim a copy that
                       // was not made.
                       if (!platform::Platform::isInstalled()) return;
                       auto& pasteboard = platform::Platform::current().pasteboards().general();
                       pasteboard.clearContents();
                       pasteboard.setString(dotColorsCopyText(*l));
                       // A second click during the wait copies again but does not restart it, as
                       // the key stays the same: with clicks at 0 s and 1 s the label turns back
                       // at 1.5 s.
                       if (!*copied) copied.set(true);
                     })
              .accessibilityIdentifier("copyDotColors")};
      // Picking the standard swatch clears the stored colour, so doing that in both rows also
      // removes this button.
      if (l->dotColor->has_value() || l->dotGray->has_value())
        buttons.push_back(pillButton("Reset", PillButtonStyle::Kind::normal, [l] {
                            // Clearing both values brings the standard colours back. The panel is
                            // closed as well, since it was opened with a colour that may no longer
                            // apply.
                            l->dotColor.set(std::nullopt);
                            l->dotGray.set(std::nullopt);
                            ColorPanel::shared().close();
                          }).accessibilityIdentifier("resetDotColors"));
      return HStack({.spacing = 6}, std::move(buttons)).task(Key(*copied), [copied] {
        return uncopyLater(copied);
      });
    });
  });
}

}  // namespace strandle
