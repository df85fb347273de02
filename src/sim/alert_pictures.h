#pragma once
// How the simulated Mac draws an alert it runs: a rounded panel in the
// window background of the Mac's appearance, the message in bold and the
// informative text under it, centred; the accessory field in the frame its
// maker gave it, ringed with the accent colour while it is being edited: a
// text field with its text and selection, or a token field whose tokens are
// rounded tinted chips with their names, on further rows when a row is
// full, the rows below the field's height out of sight; and the buttons in
// a row at the bottom right, the default one (the first) rightmost and
// filled with the accent colour. Free functions, main thread.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/alerts.h"
#include "platform/image.h"

namespace sim {

inline constexpr double kAlertScale = 2;  // pixels a point of an alert's picture

// What the alert shows when the user presses its button.
struct AlertFace {
  std::optional<std::string> text;                 // the text field's text
  std::optional<std::pair<int, int>> selection;    // in it, UTF-16 offset and length
  std::optional<std::vector<std::string>> tokens;  // the token field's tokens
  bool dark = false;                               // the dark appearance
};

platform::ImageRef drawAlert(const platform::Alert& alert, const AlertFace& face);

// The buttons the alert shows: its own, else the system's single "OK".
std::vector<std::string> alertButtons(const platform::Alert& alert);

// Whether the alert has an accessory field.
bool hasField(const platform::Alert& alert);
// The selection its text field shows as it comes up: the one the program
// makes through the field editor, which only a field being edited (the
// window's initial first responder) has.
std::optional<std::pair<int, int>> openingSelection(const platform::Alert& alert);

}  // namespace sim
