#pragma once
// The rows of a settings card: the common row (a title, an optional caption
// that wraps, and a control at the trailing end), the row that is one big
// on/off button with its drawn switch, and the read-only title/value row.
// Values that draw what they are given and call back; none reads or writes a
// model. They read the environment's enabled flag (a pane disables a row
// with `.disabled(true)`): a disabled row is drawn at 45 % and a switch row
// then takes no clicks. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "ui/view.h"

namespace strandle {

struct SettingsRow {
  std::string title;
  std::optional<std::string> caption{};
  ui::View accessory{};

  ui::View body() const;
};

// The drawn switch: a 34 × 20 capsule, accent when on, with a white knob
// 2 pt from the trailing end when on and from the leading end when off.
struct SwitchMark {
  bool isOn = false;
  ui::View body() const;
};

struct SwitchRow {
  std::string title;
  std::optional<std::string> caption{};
  bool isOn = false;
  // Called once per click anywhere in the row, inside the switch spring;
  // the caller flips what it owns and passes the new value back.
  std::function<void()> toggle{};

  ui::View body() const;
};

struct InfoRow {
  std::string title;
  std::string value;
  bool isWarning = false;

  ui::View body() const;
};

}  // namespace strandle
