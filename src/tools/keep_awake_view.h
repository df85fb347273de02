#pragma once
// The keep-awake panel's content: a header that says whether the Mac is
// kept awake, the idle and lid tiles with their length chips and time-left
// bars, the screen-saver button and the battery-floor row. It reads the
// model and calls into it, the panel controller and the screen-saver
// starter; it keeps no state but hover flags. Built by KeepAwakePanel as its
// panel's root. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/time.h"
#include "platform/calendar.h"
#include "tools/keep_awake.h"
#include "tools/screen_saver.h"
#include "ui/color.h"
#include "ui/view.h"

namespace strandle {

class KeepAwakePanel;

struct ModeTile {
  std::string symbol;
  std::string title;
  std::string detail;
  KeepAwake::Mode mode;
  std::vector<std::int64_t> choices;
  ui::Color tint;
  std::function<void()> toggle;
  std::function<void(std::int64_t)> pick;

  // The line under the title: `detail` while off, else when the mode ends.
  static std::string detailLine(const KeepAwake::Mode& mode, const std::string& detail);
  // Dimmed and inert where the environment's enabled flag is off.
  ui::View body() const;
};

struct TimeLeftBar {
  base::Date start;
  base::Date end;

  // How much of the time is left at `at`, from 1 at the start to 0 at the end.
  static double fraction(base::Date start, base::Date end, base::Date at);
  ui::View body() const;
};

struct ScreenSaverButton {
  std::function<void()> action;
  ui::View body() const;
};

struct KeepAwakeView {
  static constexpr const char* kIdleSymbolOn = "cup.and.heat.waves.fill";
  static constexpr const char* kIdleSymbolOff = "cup.and.saucer";

  KeepAwake* keepAwake = nullptr;
  ScreenSaver* screenSaver = nullptr;
  KeepAwakePanel* panel = nullptr;
  ui::Color tint;

  static std::string headerLine(const KeepAwake& keepAwake);
  // The two tiles, left to right, as the model stands now (the lid tile's
  // detail says whether the grant file is there).
  std::vector<ModeTile> tiles(bool lidEnabled = isLidTileEnabled()) const;
  // The lid tile acts only with the grant file that lets it switch sleep off.
  static bool isLidTileEnabled() { return KeepAwake::hasSudoersGrant(); }
  ui::View body() const;
};

// The time of `date` in the calendar's zone and the short style of its
// locale, hours and minutes ("15:00", "3:00 PM").
std::string shortTime(base::Date date,
                      const platform::Calendar& calendar = platform::Calendar::current());

}  // namespace strandle
