// Bars through trackpad Space swipes: while the fingers move, each bar whose
// display the swipe concerns sinks towards (or rises from) the drop it will
// have on the neighbouring Space; when they lift, the bar slides to where the
// expected outcome puts it, the controller records that cover for 2 s and,
// 0.8 s later, reads the Space map to see whether the system switched. The
// model's window reads are held meanwhile.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "base/main_thread.h"
#include "base/task.h"
#include "dock/display.h"
#include "flights/icon_bouncer.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "system/space_map.h"
#include "system/space_swipe.h"
#include "system/switch_clock.h"
#include "ui/layer.h"

namespace strandle {

namespace {

using Kind = SwitchClock::Kind;

void note(const std::string& text, Kind kind) {
  SpaceSwitchLog::note("swipe", text, kind);
}

// An empty value means there is no Space on that side, which differs from a drop of 0 pt.
std::string points(std::optional<double> drop) {
  return drop ? formatDecimal(*drop, 1) + " pt" : std::string("nothing");
}

// The display under the pointer, the first screen that holds it.
std::optional<std::uint32_t> pointerDisplay() {
  auto& mac = platform::Platform::current();
  const base::Point p = mac.events().mouseLocation();
  for (const platform::Screen& s : mac.screens().screens()) {
    if (platform::mouseInRect(p, s.frame)) return displayID(s);
  }
  return std::nullopt;
}

// The layer's drop: its downward translation (presentation or model).
double drop(const ui::Layer& layer, bool presented) {
  // A translation of -30 is a drop of 30. Subtracting from 0.0 rather than negating keeps an
  // unmoved layer at 0 instead of -0, which would show in the log.
  return 0.0 -
         (presented ? layer.presentation().transform.translateY : layer.transform().translateY);
}

}  // namespace

void BarController::handleSwipe(const SpaceSwipeEvent& event) {
  expectMainThread("BarController.handleSwipe");
  // Events are ignored while the bars are down, but a timeout already pending calls swipeEnded
  // directly and does not pass this test.
  if (!isShown) return;
  switch (event.phase) {
    case SpaceSwipeEvent::Phase::began:
      swipeBegan(event.spaces);
      break;
    case SpaceSwipeEvent::Phase::changed:
      swipeChanged(event.progress);
      break;
    case SpaceSwipeEvent::Phase::ended:
      swipeEnded(false, event.progress, event.velocity);
      break;
    case SpaceSwipeEvent::Phase::cancelled:
      swipeEnded(true, event.progress, event.velocity);
      break;
  }
  if (!isSwiping) return;
  // A swipe whose samples stop coming ends as cancelled.
  if (swipeTimeout) swipeTimeout->cancel();
  // Each event replaces the timer, so it fires only after 4 s without one. A swipe that has just
  // ended returned above and starts no new timer.
  swipeTimeout.emplace([weak = weakFactory_.weak()] {
    if (BarController* c = weak.get()) c->swipeEnded(true, 0, 0);
  });
  base::DispatchQueue::main().asyncAfter(base::Seconds(kSwipeTimeout), *swipeTimeout);
}

// Fixes, for the whole swipe, where each bar starts and where it would rest on either side;
// swipeChanged and swipeEnded work from these parts alone. Without a map the swipe still counts
// and holds the window reads, but moves no bar.
void BarController::swipeBegan(const std::optional<SpaceMap>& map) {
  // 1, 2.
  isSwiping = true;
  // The new number makes the delayed outcome checks of earlier swipes give up.
  ++swipeCount;
  swipeParts.clear();
  swipeStarts.clear();
  swipeSpaces = map ? std::make_shared<const SpaceMap>(*map) : nullptr;
  holdWindowReads(3.0);
  // 3.
  if (!map) return;

  // 4, 5. With shared Spaces every display switches; else the one under the pointer.
  std::vector<std::uint32_t> concerned;
  if (map->owners.empty()) {
    for (const Bar& bar : bars) concerned.push_back(bar.display);
  } else if (const auto p = pointerDisplay()) {
    concerned.push_back(*p);
  }

  // 6.
  const base::Date now = base::Date::now();
  for (const std::uint32_t d : concerned) {
    const auto list = map->spaces.find(d);
    if (list == map->spaces.end()) continue;
    const auto shown = std::find_if(list->second.begin(), list->second.end(),
                                    [&](std::uint64_t s) { return map->shown.count(s) != 0; });
    if (shown == list->second.end()) continue;
    std::uint64_t start = *shown;
    // A swipe that chains onto one whose switch has not shown up yet goes on
    // from where that one was going.
    if (auto p = pendingSwipes.find(d);
        p != pendingSwipes.end() && p->second.until > now && p->second.shown == *shown)
      start = p->second.target;
    // With Spaces 1, 2, 3 and a swipe from 1 to 2 that the map does not show yet, this stores
    // shown 1 and start 2, so the neighbours below are 1 and 3.
    swipeStarts[d] = {*shown, start};
  }

  // 7.
  for (const Bar& bar : bars) {
    if (!wanted(bar)) continue;
    const auto start = swipeStarts.find(bar.display);
    const auto list = map->spaces.find(bar.display);
    if (start == swipeStarts.end() || list == map->spaces.end()) continue;
    const auto& spaces = list->second;
    const auto at = std::find(spaces.begin(), spaces.end(), start->second.start);
    const auto& content = bar.panel->contentView();
    if (at == spaces.end() || !content || !content->layer()) continue;
    const double H = bar.panel->frame().height();
    const auto i = static_cast<std::size_t>(at - spaces.begin());
    // Where the bar belongs if the swipe comes to nothing: 0 is fully up, H fully down.
    const double rest = bar.panel->isWanted ? 0 : H;
    // A full-screen Space hides the bar, any other shows it. For a 64 pt bar on the first Space
    // with a full-screen one to its right, left is empty and right is 64.
    const auto neighbour = [&](std::size_t j) {
      return map->fullScreen.count(spaces[j]) ? H : 0.0;
    };
    std::optional<double> left, right;
    if (i > 0) left = neighbour(i - 1);
    if (i + 1 < spaces.size()) right = neighbour(i + 1);
    if ((!left || *left == rest) && (!right || *right == rest)) continue;  // it would not move
    // The presentation value is where a bar caught in mid-slide is seen, so it does not jump when
    // the fingers take over. A panel that is off screen counts as fully down.
    const double from =
        bar.panel->isVisible() ? std::clamp(drop(*content->layer(), true), 0.0, H) : H;
    // Cancels the effect of a running slide's completion, which could otherwise act on the bar
    // while it follows the fingers.
    ++bar.panel->animationCount;
    setDrop(bar, from);
    swipeParts.push_back(
        {bar.panel.get(), bar.display, bar.screen, start->second.start, from, rest, left, right});
  }

  // 8.
  std::vector<std::string> texts;
  for (const auto& [d, s] : swipeStarts)
    if (s.start != s.shown)
      texts.push_back(fmt::format("display {} goes on from Space {}, where the last swipe is going",
                                  d, s.start));
  for (const SwipePart& part : swipeParts)
    texts.push_back(fmt::format(
        "display {} follows from {} pt down, {} to the left, {} to the right", part.display,
        formatDecimal(part.start, 1), points(part.left), points(part.right)));
  if (swipeParts.empty()) texts.push_back("moves no bar");
  std::string text;
  for (const std::string& t : texts) text += (text.empty() ? "" : "; ") + t;
  note(text, Kind::open);
}

void BarController::swipeChanged(double progress) {
  if (!isSwiping || swipeParts.empty()) return;
  // The bar moves slower than the fingers: at progress 0.5, f is 0.38, so a bar going from 0 to 64
  // pt is about 24.3 pt down. The full drop is reached at a progress of about 1.32.
  const double f = std::min(std::abs(progress) * kSwipeFollow, 1.0);
  for (const SwipePart& part : swipeParts) {
    // The id does not own its panel, so a bar that was taken away during the swipe is looked up
    // and skipped.
    const Bar* b = bar(part.id);
    if (!b) continue;
    const std::optional<double> side = progress > 0 ? part.right : part.left;
    // With no Space on that side the bar heads back to its rest.
    const double target = side.value_or(part.rest);
    setDrop(*b, part.start + (target - part.start) * f);
  }
}

// Ends a swipe once, whether by lift, cancel or timeout; a second call returns at the first test.
// A switch is expected from half a Space on, or for a flick of at least 1.0 per second in the
// swipe's own direction: progress 0.3 at velocity 1.2 counts, at -1.2 it does not.
void BarController::swipeEnded(bool cancelled, double progress, double velocity) {
  if (!isSwiping) return;
  // 1.
  isSwiping = false;
  if (swipeTimeout) swipeTimeout->cancel();
  swipeTimeout.reset();
  const base::Date now = base::Date::now();
  swipeEnd = now;
  const std::vector<SwipePart> parts = std::move(swipeParts);
  swipeParts.clear();
  holdWindowReads(1.2);

  // 2, 3.
  const bool expectSwitch = !cancelled && (std::abs(progress) >= 0.5 ||
                                           (progress * velocity > 0 && std::abs(velocity) >= 1.0));
  note(
      fmt::format("fingers lifted at {}, {} per second: expecting {}", formatDecimal(progress, 2),
                  formatDecimal(velocity, 2),
                  expectSwitch ? std::string("a switch to the ") + (progress > 0 ? "right" : "left")
                               : std::string("no switch")),
      Kind::open);

  // 4.
  if (expectSwitch && swipeSpaces) {
    for (const auto& [d, s] : swipeStarts) {
      const auto list = swipeSpaces->spaces.find(d);
      if (list == swipeSpaces->spaces.end()) continue;
      const auto& spaces = list->second;
      const auto at = std::find(spaces.begin(), spaces.end(), s.start);
      if (at == spaces.end()) continue;
      // With Spaces 4, 7, 9 and a start at 7, a swipe to the right gives index 2, Space 9. From 9
      // it gives 3, past the end, and nothing is recorded.
      const long i = static_cast<long>(at - spaces.begin()) + (progress > 0 ? 1 : -1);
      if (i < 0 || i >= static_cast<long>(spaces.size())) continue;
      // Keeps the Space the map showed, not the swipe's start: swipeBegan chains only while the
      // map still shows that one, and for 1 s at most.
      pendingSwipes[d] = {s.shown, spaces[static_cast<std::size_t>(i)],
                          now.adding(base::Seconds(1.0))};
    }
  }

  // 5.
  bool anyDown = false;
  for (const SwipePart& part : parts) {
    const Bar* b = bar(part.id);
    if (!b) continue;
    const std::optional<double> side = progress > 0 ? part.right : part.left;
    // Stays at rest when no switch is expected or there is no Space on that side; then no guess is
    // recorded either.
    double final = part.rest;
    if (expectSwitch && side) {
      final = *side;
      revealed.erase(part.id);
      lastCover[part.id] = final > 0 ? Cover::space : Cover::none;
      // One guess per screen: the new one replaces the old, which may say the opposite.
      std::erase_if(expected,
                    [&](const Expectation& e) { return sameScreen(e.screen, b->screen); });
      expected.push_back(
          {b->screen, final > 0 ? Cover::space : Cover::none, now, now.adding(base::Seconds(2.0))});
    }
    if (final > 0) anyDown = true;
    const auto& content = b->panel->contentView();
    // Reads the layer's own value, not the presentation, to see whether the bar already stands
    // within 0.5 pt of its goal and needs no slide.
    const std::optional<double> D = content && content->layer()
                                        ? std::optional<double>(drop(*content->layer(), false))
                                        : std::nullopt;
    if (final == 0) {
      if (!b->panel->isWanted || !D || std::abs(*D) >= 0.5) slide(*b, true, Motion::dock);
    } else if (!b->panel->isVisible()) {
      // The panel is already off screen, so there is nothing to slide; only the wish is recorded
      // and the icon bouncing stopped.
      b->panel->isWanted = false;
      b->bouncer->isActive.set(false);
    } else if (b->panel->isWanted || !D || std::abs(*D - final) >= 0.5) {
      slide(*b, false, Motion::dock);
    }
  }

  // 6.
  if (anyDown) dismissPanels();
  updateEdgeMonitor();

  // 7, 8.
  const base::WeakPtr<BarController> weak = weakFactory_.weak();
  const int count = swipeCount;
  // The check waits for the system to finish its switch and holds the controller weakly. It is
  // dropped if another swipe has begun, which will make its own check, or if no bar took part.
  base::DispatchQueue::main().asyncAfter(base::Seconds(0.8), [weak, count, parts, expectSwitch] {
    BarController* c = weak.get();
    if (!c || c->swipeCount != count || c->isSwiping || parts.empty()) return;
    c->checkSwipeOutcome(count, parts, expectSwitch);
  });
  // Comes 0.05 s after the 2 s guesses made above run out, so the bars are judged again without
  // them.
  rerunVisibility(2.05);
}

void BarController::checkSwipeOutcome(int count, std::vector<SwipePart> parts, bool expectSwitch) {
  // The values come in as parameters, not captures: the coroutine keeps its parameters, while the
  // lambda is gone when this method returns.
  auto task = [](base::WeakPtr<BarController> weak, int count, std::vector<SwipePart> parts,
                 bool expectSwitch) -> base::Task<void> {
    auto reading = []() -> base::Task<std::optional<SpaceMap>> { co_return SpaceMap::read({}); };
    // The map is read off the main thread; the controller is touched only after the return to it.
    const std::optional<SpaceMap> map =
        co_await base::detached(base::QoS::userInitiated, reading()).value();
    co_await base::resumeOnMain();
    BarController* c = weak.get();
    // Tested again because a new swipe may have begun, or the controller gone, during the read.
    if (!c || c->swipeCount != count || c->isSwiping || !map) co_return;
    std::vector<const SwipePart*> stuck;
    for (const SwipePart& part : parts)
      if (map->shownSpace(part.display) == std::optional<std::uint64_t>(part.space))
        stuck.push_back(&part);
    // One display that moved is enough: with two parts and one stuck, 1 < 2 counts as switched.
    const bool switched = stuck.size() < parts.size();
    const bool asExpected = switched == expectSwitch;
    note(fmt::format("macOS {}, {}", switched ? "switched" : "stayed",
                     asExpected ? "as expected" : "not as expected"),
         asExpected ? Kind::within : Kind::open);
    if (!expectSwitch || stuck.empty()) co_return;
    // The switch did not happen on these screens, so their guesses go now instead of running out
    // after 2 s, and the bars return to what the other sources say.
    std::erase_if(c->expected, [&](const Expectation& e) {
      return std::any_of(stuck.begin(), stuck.end(),
                         [&](const SwipePart* p) { return sameScreen(e.screen, p->screen); });
    });
    c->updateVisibility();
    c->updateEdgeMonitor();
  };
  base::runOnMain(task(weakFactory_.weak(), count, std::move(parts), expectSwitch));
}

void BarController::rerunVisibility(double delay) {
  // Each call adds a pass of its own and cancels none before it. The weak pointer lets a late pass
  // do nothing once the controller is gone.
  base::DispatchQueue::main().asyncAfter(base::Seconds(delay), [weak = weakFactory_.weak()] {
    if (BarController* c = weak.get()) {
      c->updateVisibility();
      c->updateEdgeMonitor();
    }
  });
}

}  // namespace strandle
