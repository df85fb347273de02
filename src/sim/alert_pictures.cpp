/*
 * Measures an alert top to bottom, then paints it with cairo at the places just found. drawAlert
 * needs both passes because the surface can only be created once the wrapped texts, the field and
 * the buttons have given the height. The alert supplies the fixed parts, while the face supplies
 * what the field holds at the moment of drawing. Token places come back relative to the field and
 * are matched to their strings by index, so both lists must keep the same order.
 */
#include "sim/alert_pictures.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/binary_plist_strings.h"
#include "sim/cairo_image.h"
#include "ui/color.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace sim {

namespace {

constexpr double kPadding = 20;
constexpr double kMinContentWidth = 240;
constexpr double kFocusRing = 3;  // the width of the ring around a field being edited
// The inset is both the margin at the field's edge and the space between rows, so rows start 21
// points apart: at 3, 24, 45. The gap only separates chips within a row.
constexpr double kTokenHeight = 18, kTokenGap = 4, kTokenInset = 3, kTokenPadding = 7;
constexpr double kButtonHeight = 22, kButtonGap = 12, kButtonMinWidth = 72;

ui::TextStyle style(double size, ui::FontWeight weight = ui::FontWeight::regular,
                    ui::TextAlignment alignment = ui::TextAlignment::leading, int lines = 0) {
  return {ui::Font::system(size, weight), lines, ui::Truncation::tail, alignment};
}

void source(cairo_t* cr, const ui::Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// The byte offset in valid UTF-8 text of a place counted in UTF-16 units.
std::size_t byteOffset(const std::string& text, int units) {
  // In "a😀b", 3 units give byte 5: one for the letter, then two units and four bytes for the
  // emoji. Zero units give 0, and a count past the end gives the text's size.
  std::size_t at = 0;
  while (at < text.size() && units > 0) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Four bytes in UTF-8 are a surrogate pair in UTF-16. A count that ends between the two halves
    // drops to -1 here, so the offset lands after the whole character and never inside it.
    units -= length == 4 ? 2 : 1;
    at = std::min(text.size(), at + length);
  }
  return at;
}

// One token: its chip's frame in the field's rows.
struct TokenPlace {
  base::Rect chip;
  double textWidth = 0;
};

// The tokens in sight, laid out from the field's top left, a row after
// another; the rows that start below the field are out of sight.
std::vector<TokenPlace> placeTokens(const std::vector<std::string>& tokens, base::Size field) {
  std::vector<TokenPlace> places;
  const double left = kTokenInset, right = field.width - kTokenInset;
  double x = left, y = kTokenInset;
  for (const std::string& token : tokens) {
    // A name too long for a row is narrowed to fit one: in a field 200 wide the row runs from 3 to
    // 197, so the text gets at most 180 and the chip 194. The outer max keeps a very narrow field
    // from giving a negative width.
    const double textWidth = std::max(
        0.0, std::min(ui::measureText(token, style(13)).width, right - left - 2 * kTokenPadding));
    const double width = textWidth + 2 * kTokenPadding;
    // The first chip of a row stays there even when it is too wide, since a fresh row would have
    // no more room and would only leave an empty one behind.
    if (x > left && x + width > right) {
      x = left;
      y += kTokenHeight + kTokenInset;
    }
    // Later tokens can only be on this row or lower, so stopping loses nothing in sight and the
    // places match the first tokens one for one. In a field 22 high the second row, at 24, is
    // dropped.
    if (y >= field.height) break;
    places.push_back({{x, y, width, kTokenHeight}, textWidth});
    x += width + kTokenGap;
  }
  return places;
}

}  // namespace

std::vector<std::string> alertButtons(const platform::Alert& alert) {
  // The result is never empty, so drawAlert always has a first button to fill as the default.
  if (alert.buttons.empty()) return {"OK"};
  return alert.buttons;
}

bool hasField(const platform::Alert& alert) {
  // This holds even for a field whose frame has no size, which drawAlert leaves out because it
  // goes by the face and the frame.
  return alert.textField || alert.tokenField;
}

std::optional<std::pair<int, int>> openingSelection(const platform::Alert& alert) {
  // A token field gets no selection, even as the first responder.
  if (!alert.textField || !alert.fieldIsInitialFirstResponder) return std::nullopt;
  return alert.selection;
}

platform::ImageRef drawAlert(const platform::Alert& alert, const AlertFace& face) {
  const auto scheme = face.dark ? ui::ColorScheme::dark : ui::ColorScheme::light;
  const ui::Color label = ui::DynamicColor::primaryLabel().resolve(scheme);
  const ui::Color separator = ui::DynamicColor::separator().resolve(scheme);
  // A token's string may hold a lone surrogate, which text shows as U+FFFD.
  std::vector<std::string> shownTokens;
  for (const std::string& token : face.tokens.value_or(std::vector<std::string>{}))
    shownTokens.push_back(platform::withLoneSurrogatesReplaced(token));

  const std::vector<std::string> buttons = alertButtons(alert);
  std::vector<double> buttonWidths;
  double buttonsWidth = 0;
  for (const std::string& title : buttons) {
    // The title gets 14 points on each side: one 50.3 wide makes a button of 79, one 30 wide is
    // raised to the minimum of 72.
    buttonWidths.push_back(
        std::max(kButtonMinWidth, std::ceil(ui::measureText(title, style(13)).width) + 28));
    // The gap counts from the second button on, so two of 72 need 156.
    buttonsWidth += buttonWidths.back() + (buttonWidths.size() > 1 ? kButtonGap : 0);
  }
  // The field at its frame's size; one made without a frame takes no room.
  base::Size fieldSize;
  if (face.text || face.tokens)
    fieldSize = {std::max(0.0, alert.fieldFrame.width()), std::max(0.0, alert.fieldFrame.height())};
  const bool showsField = fieldSize.width > 0 && fieldSize.height > 0;
  // The texts don't widen the panel; they are measured within this width and add height instead.
  const double content = std::max({kMinContentWidth, fieldSize.width, buttonsWidth});
  const double width = content + 2 * kPadding;

  const ui::TextStyle message = style(13, ui::FontWeight::bold, ui::TextAlignment::center);
  const ui::TextStyle informative = style(11, ui::FontWeight::regular, ui::TextAlignment::center);
  double y = kPadding;
  const double messageTop = y;
  const double messageHeight = ui::measureText(alert.messageText, message, content).height;
  y += messageHeight;
  const double informativeTop = y + 6;
  double informativeHeight = 0;
  // y moves only when there is text, so a missing one leaves no gap above what follows.
  if (!alert.informativeText.empty()) {
    informativeHeight = ui::measureText(alert.informativeText, informative, content).height;
    y = informativeTop + informativeHeight;
  }
  std::vector<TokenPlace> tokens;
  if (face.tokens && showsField) tokens = placeTokens(shownTokens, fieldSize);
  const double accessoryTop = y + 12;
  if (showsField) y = accessoryTop + fieldSize.height;
  const double buttonsTop = y + 20;
  // With a message 16 high and nothing else, the buttons start at 56 and the panel is 98 high,
  // which makes 196 pixels.
  const double height = std::ceil(buttonsTop + kButtonHeight + kPadding);

  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * kAlertScale),
                                 static_cast<int>(height * kAlertScale));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kAlertScale, kAlertScale);
  ui::addRoundedRect(cr, {0, 0, width, height}, 10, ui::CornerCurve::continuous);
  source(cr, ui::DynamicColor::windowBackground().resolve(scheme));
  // The path is kept so that the stroke follows the same outline; a plain fill would clear it.
  cairo_fill_preserve(cr);
  source(cr, separator);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);

  ui::drawText(cr, alert.messageText, message, label,
               {kPadding, messageTop, content, messageHeight});
  if (informativeHeight > 0)
    ui::drawText(cr, alert.informativeText, informative, label,
                 {kPadding, informativeTop, content, informativeHeight});

  if (showsField) {
    const base::Rect field{{kPadding, accessoryTop}, fieldSize};
    if (alert.fieldIsInitialFirstResponder) {
      // The focus ring, outside the field's edge.
      const double out = kFocusRing / 2;
      // A stroke is centred on its path, so the path lies half the ring's width outside the field
      // and the ring covers the 3 points beyond the edge. The radius grows by the same 1.5 to keep
      // the corners parallel.
      ui::addRoundedRect(cr,
                         {field.minX() - out, field.minY() - out, field.width() + 2 * out,
                          field.height() + 2 * out},
                         4 + out, ui::CornerCurve::circular);
      source(cr, ui::Color::accent().opacity(face.dark ? 0.6 : 0.5));
      cairo_set_line_width(cr, kFocusRing);
      cairo_stroke(cr);
      // The outlines of the field, the chips and the plain buttons rely on this thin width.
      cairo_set_line_width(cr, 0.5);
    }
    ui::addRoundedRect(cr, field, 4, ui::CornerCurve::circular);
    source(cr, face.dark ? ui::Color::white(1, 0.06) : ui::Color::white());
    cairo_fill_preserve(cr);
    source(cr, face.dark ? ui::Color::white(1, 0.2) : ui::Color{0, 0, 0, 0.2});
    cairo_stroke(cr);
    // What the field holds beyond its frame is out of sight.
    cairo_save(cr);
    // The clip comes after the ring and the edge, which reach outside the frame and would be cut
    // by it.
    cairo_rectangle(cr, field.minX(), field.minY(), field.width(), field.height());
    cairo_clip(cr);
    if (face.text) {
      const std::string text = ui::shownText(*face.text);
      const ui::TextStyle line = style(13, ui::FontWeight::regular, ui::TextAlignment::leading, 1);
      const double textHeight = ui::measureText(text, line).height;
      const double textTop = field.minY() + (field.height() - textHeight) / 2;
      const double textLeft = field.minX() + 4, textWidth = field.width() - 8;
      if (face.selection) {
        // The selected text's background, behind the text.
        const auto at = [&](int units) {
          // A place's x is the width of the text before it, measured in the style the text is
          // drawn in, so the highlight lines up with the letters.
          return ui::measureText(text.substr(0, byteOffset(text, units)), line).width;
        };
        const double from = at(face.selection->first);
        const double to = at(face.selection->first + face.selection->second);
        // The right end stops at the text's width, so a selection running past it doesn't colour
        // the margin.
        cairo_rectangle(cr, textLeft + from, textTop, std::min(to, textWidth) - from, textHeight);
        source(cr, ui::Color::accent().opacity(face.dark ? 0.5 : 0.3));
        cairo_fill(cr);
      }
      ui::drawText(cr, text, line, label, {textLeft, textTop, textWidth, textHeight});
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const TokenPlace& place = tokens[i];
      const base::Rect chip{field.minX() + place.chip.minX(), field.minY() + place.chip.minY(),
                            place.chip.width(), place.chip.height()};
      ui::addRoundedRect(cr, chip, 4, ui::CornerCurve::circular);
      source(cr, ui::Color::accent().opacity(face.dark ? 0.35 : 0.18));
      cairo_fill_preserve(cr);
      source(cr, ui::Color::accent().opacity(face.dark ? 0.6 : 0.4));
      cairo_stroke(cr);
      const ui::TextStyle name = style(13, ui::FontWeight::regular, ui::TextAlignment::leading, 1);
      const double nameHeight = ui::measureText(shownTokens[i], name).height;
      ui::drawText(cr, shownTokens[i], name, label,
                   {chip.minX() + kTokenPadding, chip.minY() + (kTokenHeight - nameHeight) / 2,
                    place.textWidth, nameHeight});
    }
    // This lifts the clip; the buttons lie below the field and would otherwise not show.
    cairo_restore(cr);
  }

  // The first button is the rightmost, then each to the left of the one before.
  double right = kPadding + content;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // With content 240 wide and two buttons of 72, the first spans 188 to 260 and the second 104
    // to 176.
    const base::Rect button{right - buttonWidths[i], buttonsTop, buttonWidths[i], kButtonHeight};
    right = button.minX() - kButtonGap;
    ui::addRoundedRect(cr, button, 6, ui::CornerCurve::continuous);
    if (i == 0) {
      source(cr, ui::Color::accent());
      cairo_fill(cr);
    } else {
      source(cr, face.dark ? ui::Color::white(1, 0.25) : ui::Color::white());
      cairo_fill_preserve(cr);
      source(cr, face.dark ? ui::Color::white(1, 0.1) : ui::Color{0, 0, 0, 0.15});
      cairo_stroke(cr);
    }
    const ui::TextStyle title = style(13, ui::FontWeight::regular, ui::TextAlignment::center, 1);
    const double titleHeight = ui::measureText(buttons[i], title).height;
    ui::drawText(cr, buttons[i], title, i == 0 ? ui::Color::white() : label,
                 {button.minX(), button.minY() + (kButtonHeight - titleHeight) / 2, button.width(),
                  titleHeight});
  }

  cairo_destroy(cr);
  // imageOf reads the surface, so the surface is released only afterwards.
  auto image = imageOf(surface);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace sim
