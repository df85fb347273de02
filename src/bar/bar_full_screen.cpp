// Bars and full screen: the three sources (the model's window reads, the
// focused-window watcher, the Space map after a Space change) update the
// controller's lists and time stamps, which `cover` reads; each reaction
// logs what it saw and lets the visibility rules apply.

#include <fmt/format.h>

#include <algorithm>

#include "bar/bar_controller.h"
#include "base/main_thread.h"
#include "system/space_map.h"
#include "system/switch_clock.h"

namespace strandle {

namespace {

using Kind = SwitchClock::Kind;

// Removes each entry whose screen matches `screen` within the 1 pt tolerance of sameScreen.
// Callers that push a new entry right after it therefore keep one entry for that screen, not a
// growing list.
template <class List>
void dropScreen(List& list, const base::Rect& screen) {
  std::erase_if(list, [&](const auto& e) { return BarController::sameScreen(e.screen, screen); });
}

}  // namespace

void BarController::fullScreenChanged(const FullScreenState& state) {
  expectMainThread("BarController.fullScreenChanged");
  auto labels = [this](const std::vector<base::Rect>& rects) {
    std::string out;
    for (const base::Rect& r : rects) out += (out.empty() ? "" : ", ") + label(r);
    return out;
  };
  SpaceSwitchLog::note("full screen",
                       "the window list now shows full-screen Spaces on [" + labels(state.spaces) +
                           "], screen-sized windows on [" + labels(state.windows) + "]",
                       Kind::open);
  fullScreen = state;

  // Guesses the list now confirms go; the others stay until their deadline.
  const auto listed = [&](const base::Rect& screen) {
    return std::any_of(state.spaces.begin(), state.spaces.end(),
                       [&](const base::Rect& r) { return sameScreen(r, screen); });
  };
  // A guess goes once the list agrees with it: `space` when the screen is listed, `none` when it
  // is not. After a swipe away from a full-screen Space, a `none` guess thus stays for as long as
  // the list still names that screen.
  std::erase_if(expected, [&](const Expectation& e) {
    return (e.cover == Cover::space && listed(e.screen)) ||
           (e.cover == Cover::none && !listed(e.screen));
  });

  if (state.windows.empty()) {
    windowCoverStart.clear();
  } else {
    const base::Date now = base::Date::now();
    // The list is built anew so that screens no longer reported drop out, while a screen reported
    // again keeps its first stamp. Its age therefore counts from when the cover was first seen,
    // not from the latest report.
    std::vector<ScreenStamp> next;
    for (const base::Rect& w : state.windows) {
      const auto old = std::find_if(windowCoverStart.begin(), windowCoverStart.end(),
                                    [&](const ScreenStamp& s) { return sameScreen(s.screen, w); });
      next.push_back(old != windowCoverStart.end() ? *old : ScreenStamp{w, now});
    }
    windowCoverStart = std::move(next);
    rerunVisibility(1.05);
  }
  // Runs after the lists above are updated, since isCovered has to judge by the new state. A mark
  // left on an uncovered bar would keep that bar up when something covers it later.
  std::erase_if(revealed, [this](PanelID id) { return !isCovered(id); });
  updateVisibility();
  updateEdgeMonitor();
}

void BarController::frontWindowFills(const base::Rect& screen) {
  expectMainThread("BarController.frontWindowFills");
  SpaceSwitchLog::note("full screen",
                       "the front app's window fills " + label(screen) + "; bars there slide away",
                       Kind::open);
  // All three lists lose this screen first, so the new stamp does not stand beside an older guess
  // or an opposite stamp for the same screen.
  dropScreen(expected, screen);
  dropScreen(leavingFullScreen, screen);
  dropScreen(enteringFullScreen, screen);
  enteringFullScreen.push_back({screen, base::Date::now()});
  updateVisibility();
  updateEdgeMonitor();
  rerunVisibility(2.05);
}

void BarController::frontWindowShrinks(const base::Rect& screen) {
  expectMainThread("BarController.frontWindowShrinks");
  // Resizes of ordinary windows end here.
  if (std::none_of(bars.begin(), bars.end(), [&](const Bar& b) {
        // Only a bar under a full-screen Space counts; one covered merely by a window does not.
        return sameScreen(b.screen, screen) && cover(b) == Cover::space;
      }))
    return;
  SpaceSwitchLog::note(
      "full screen",
      "the full-screen window on " + label(screen) + " shrinks; bars there slide back", Kind::open);
  dropScreen(expected, screen);
  dropScreen(enteringFullScreen, screen);
  dropScreen(leavingFullScreen, screen);
  leavingFullScreen.push_back({screen, base::Date::now()});
  // Clears the reveal marks on every screen, not just on the one whose window shrinks.
  revealed.clear();
  updateVisibility();
  updateEdgeMonitor();
  rerunVisibility(2.05);
}

void BarController::reconcileFullScreen(const SpaceMap& map) {
  expectMainThread("BarController.reconcileFullScreen");
  // 1.
  std::vector<base::Rect> screens;
  for (const Bar& bar : bars) {
    const auto list = map.spaces.find(bar.display);
    if (list == map.spaces.end()) continue;
    // A Space must be both shown and full screen. With Spaces 3 and 7 on a display, 7 full screen
    // but 3 shown, the screen is not listed.
    if (std::any_of(list->second.begin(), list->second.end(),
                    [&](std::uint64_t s) { return map.shown.count(s) && map.fullScreen.count(s); }))
      screens.push_back(bar.screen);
  }
  // 2, 3.
  const base::Date now = base::Date::now();
  std::vector<Expectation> recent;
  // The map may be older than a fresh guess, so a guess made 0.3 s ago survives it and one made
  // 0.6 s ago does not.
  for (const Expectation& e : expected)
    if (now.timeIntervalSince(e.since).count() < 0.5) recent.push_back(e);
  std::string labels;
  for (const base::Rect& r : screens) labels += (labels.empty() ? "" : ", ") + label(r);
  std::string text =
      "macOS shows full-screen Spaces on [" + labels + "]; the bar's guesses give way";
  if (!recent.empty()) text += fmt::format(", but for {} made since", recent.size());
  SpaceSwitchLog::note("bar", text, Kind::within);
  // 4-7.
  fullScreen.spaces = screens;
  expected = std::move(recent);
  // swipeEnded gives these entries 1.0 s to live, so more than 0.5 s left means less than 0.5 s
  // old, the same age limit as for the guesses above.
  std::erase_if(pendingSwipes, [&](const auto& entry) {
    return !(entry.second.until.timeIntervalSince(now).count() > 0.5);
  });
  std::erase_if(revealed, [this](PanelID id) { return !isCovered(id); });
  // 8.
  updateVisibility();
  updateEdgeMonitor();
}

}  // namespace strandle
