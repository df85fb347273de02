#pragma once
// The two mouse-down monitors that close a tool's floating panel on a click
// outside it (one for clicks in other applications, one for the program's
// own windows), and the short guard that keeps the click which closed a
// panel from opening it again through the tile it landed on. Each panel's
// controller owns one and decides what a click means for its panel; the
// monitors live from `install` to `remove` (or the closer's end). Main
// thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/time.h"
#include "platform/events.h"

namespace strandle {

class FloatingPanel;

class OutsideClickCloser {
 public:
  // How long after a click outside closed the panel a toggle is ignored.
  static constexpr base::Seconds kReopenGuard{0.3};

  struct Handlers {
    // A left or right mouse-down in another application.
    std::function<void()> elsewhere;
    // A left or right mouse-down in one of the program's own windows; the
    // event always goes on to the window it was aimed at.
    std::function<void(const platform::Event&)> own;
  };

  // Installs both monitors, unless they are installed already.
  void install(Handlers handlers);
  void remove() { monitors_.clear(); }
  bool isInstalled() const { return !monitors_.empty(); }
  std::size_t count() const { return monitors_.size(); }

  // Whether a click outside closed the panel less than kReopenGuard ago.
  static bool holdsBack(const std::optional<base::Date>& closedByClick) {
    return base::isLessThanAgo(closedByClick, kReopenGuard);
  }
  // Whether `event` landed in `panel` (never when there is no panel yet).
  static bool isIn(const FloatingPanel* panel, const platform::Event& event);

 private:
  std::vector<std::unique_ptr<platform::EventMonitor>> monitors_;
};

}  // namespace strandle
