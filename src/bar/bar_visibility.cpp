// Which bars are on screen: a bar is wanted while its screen has a Dock strip
// or the pointer is on its display, and shown while it is wanted and nothing
// covers it (or the pointer revealed it). Bars slide down out of sight and
// back up with a layer animation that starts where the bar is drawn, follow
// the system Dock's own slides, and keep an edge monitor while one is covered.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "barview/bar_services.h"
#include "base/main_thread.h"
#include "flights/icon_bouncer.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "previews/preview_controller.h"
#include "stacks/stack_controller.h"
#include "system/full_screen_watcher.h"
#include "system/pointer_watcher.h"
#include "system/switch_clock.h"
#include "ui/layer.h"

namespace strandle {

namespace {

using Kind = SwitchClock::Kind;

// In slide, Motion::dock uses kDockCurve in both directions, while any other motion picks the show
// or hide curve by direction.
constexpr ui::TimingFunction kQuickShow{0.2, 0.8, 0.3, 1.0};
constexpr ui::TimingFunction kQuickHide{0.5, 0.0, 0.9, 0.4};
constexpr ui::TimingFunction kDockCurve{0.0, 0.05, 0.4, 1.0};

std::string seconds(double value) {
  return fmt::format("{}", value);
}

base::Date now() {
  return base::Date::now();
}

// A stamp exactly that many seconds old no longer counts, while one ahead of the clock does,
// because its age is negative.
bool before(const base::Date& stamp, double seconds) {
  return now().timeIntervalSince(stamp).count() < seconds;
}

}  // namespace

bool BarController::wanted(const Bar& bar) const {
  for (const base::Rect& strip : bandScreens)
    if (sameScreen(strip, bar.screen)) return true;
  // A pointer display that is not known matches no bar, so then only the Dock strips can keep a
  // bar wanted.
  const auto& display = services_.pointer.display.get();
  return display && *display == bar.display;
}

// The first test that matches decides, so their order matters. A guess left by dockSlid outranks
// the rest until it lapses. A screen stamped as leaving full screen counts as uncovered for 2 s
// even while fullScreen.spaces still lists it, and one stamped as entering counts as covered for 2
// s before it is listed.
BarController::Cover BarController::cover(const Bar& bar) const {
  const base::Date t = now();
  for (const Expectation& e : expected)
    if (sameScreen(e.screen, bar.screen) && e.until > t) return e.cover;
  for (const ScreenStamp& s : leavingFullScreen)
    if (sameScreen(s.screen, bar.screen) && before(s.date, 2.0)) return Cover::none;
  for (const base::Rect& r : fullScreen.spaces)
    if (sameScreen(r, bar.screen)) return Cover::space;
  for (const ScreenStamp& s : enteringFullScreen)
    if (sameScreen(s.screen, bar.screen) && before(s.date, 2.0)) return Cover::space;
  // A window counts as cover only after a full second: 0.4 s after the stamp the answer is none,
  // after 1.2 s it is window. The first stamp for the screen settles it.
  for (const ScreenStamp& s : windowCoverStart)
    if (sameScreen(s.screen, bar.screen)) return before(s.date, 1.0) ? Cover::none : Cover::window;
  return Cover::none;
}

// Works out a goal for each bar and leaves it to setShown to act on differences, so a repeated
// call with nothing changed starts no slide. A wanted bar with cover space goes down, unless its
// panel is in revealed.
void BarController::updateVisibility() {
  expectMainThread("BarController.updateVisibility");
  for (const Bar& bar : bars) {
    const PanelID id = bar.panel.get();
    // A bar taking part in a swipe gets no slide from here. Its lastCover stays untouched too, so
    // a change of cover is noted on the first pass after it has left swipeParts.
    if (std::any_of(swipeParts.begin(), swipeParts.end(),
                    [&](const SwipePart& p) { return p.id == id; }))
      continue;
    const Cover c = cover(bar);
    const bool r = revealed.count(id) > 0;
    const auto found = lastCover.find(id);
    const Cover o = found == lastCover.end() ? Cover::none : found->second;
    lastCover[id] = c;
    const bool w = wanted(bar);
    if (c != o)
      SpaceSwitchLog::note("bar",
                           fmt::format("display {} cover {} → {}, revealed {}, wanted {}",
                                       bar.display, name(o), name(c), r, w),
                           Kind::open);
    setShown(bar, w && (c == Cover::none || r), Motion::quick);
  }
  // One wanted bar that is covered and not revealed is enough to close the panels, which belong to
  // the shared services and not to a single bar, so the loop stops there.
  for (const Bar& bar : bars) {
    if (wanted(bar) && cover(bar) != Cover::none && !revealed.count(bar.panel.get())) {
      dismissPanels();
      break;
    }
  }
}

void BarController::setShown(const Bar& bar, bool show, Motion motion) {
  // isWanted is the goal set when a slide starts, not what is on screen, so asking for the same
  // goal in mid-slide does not restart the animation.
  if (show == bar.panel->isWanted) return;
  slide(bar, show, motion);
  if (!show) return;
  // The block runs after this call has returned, so it takes a copy of the screen and a weak
  // controller instead of relying on the bar.
  base::DispatchQueue::main().async([weak = weakFactory_.weak(), screen = bar.screen] {
    if (BarController* c = weak.get()) c->services_.fullScreenWatcher.liftWindows(screen);
  });
}

void BarController::slide(const Bar& bar, bool show, Motion motion) {
  const auto& content = bar.panel->contentView();
  // Leaving before isWanted changes lets a later setShown try again once the content has a layer.
  if (!content || !content->layer()) return;
  const std::shared_ptr<ui::Layer> layer = content->layer();
  BarPanel& panel = *bar.panel;
  panel.isWanted = show;
  bar.bouncer->isActive.set(show);
  panel.setFrame(barFrame(bar.screen), false);

  // The height must come from the frame just set. With a height of 80 the hidden transform is -80,
  // and identity is fully up.
  const ui::Transform hidden = ui::Transform::translation(0, -panel.frame().height());
  const bool visible = panel.isVisible();
  // A visible panel starts from the transform being drawn: a hide reversed at -40 runs from -40 to
  // 0 without a jump. A panel that is not on screen starts from hidden.
  const ui::Transform from = visible ? layer->presentation().transform : hidden;
  const ui::Transform to = show ? ui::Transform::identity() : hidden;

  // Subtracting from 0.0 turns -40 into 40 and keeps zero a plain 0, where a unary minus would
  // make it negative zero.
  std::string text =
      fmt::format("display {} {} by a {} slide in {} s, from {} pt down to {}", bar.display,
                  show ? "shows" : "hides", name(motion), seconds(duration(motion)),
                  formatDecimal(0.0 - from.translateY, 1), formatDecimal(0.0 - to.translateY, 1));
  if (show && !visible) text += ", panel ordered in first";
  SpaceSwitchLog::note("bar", text, Kind::open);

  // Raised before the old animations are removed, so the completion of a slide that ends there
  // finds a newer count and cannot order out a panel that is being shown again.
  const int n = ++panel.animationCount;
  const ui::TimingFunction curve =
      motion == Motion::dock ? kDockCurve : (show ? kQuickShow : kQuickHide);
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    // The block keeps what it ends: a bar closed or replaced while it slides
    // still finishes its hide. The layer lets the block go once it has run
    // or can no longer run, so holding the layer makes no cycle.
    tx.setCompletionBlock(
        [panel = bar.panel, n, bar, show, layer] { slideDone(panel, n, bar, show, layer); });
    layer->removeAllAnimations();
    // The layer takes its final value at once and the animation only covers the way there, so the
    // bar stays in place when the animation is gone.
    layer->setTransform(to);
    layer->setOpacity(1);
    layer->add(ui::BasicAnimation("transform", from, to, duration(motion), curve), "slide");
  }
  // Ordered in only after the transaction has closed with the slide in place, so the bar does not
  // appear at its resting position first.
  if (show && !visible) panel.orderFrontRegardless();
}

void BarController::slideDone(const std::shared_ptr<BarPanel>& panel, int count, const Bar& bar,
                              bool show, const std::shared_ptr<ui::Layer>& layer) {
  if (panel->animationCount != count) return;
  SpaceSwitchLog::note("bar",
                       fmt::format("display {} {} slide done{}", bar.display,
                                   show ? "show" : "hide", show ? "" : ", panel ordered out"),
                       Kind::extend);
  if (show) return;
  // The panel leaves the screen before the transform returns to identity; the other way round, the
  // hidden bar would flash up in its full position.
  panel->orderOut();
  ui::Transaction tx;
  tx.setDisableActions(true);
  layer->removeAllAnimations();
  layer->setTransform(ui::Transform::identity());
}

void BarController::dismissPanels() {
  services_.previews.dismiss();
  services_.stacks.close();
  services_.settings.close();
}

// Moves a bar with the Dock on the guess that a full-screen Space is coming or going, ahead of
// what the watcher reports. Reports during a swipe, or within 0.8 s of its end, are ignored.
void BarController::dockSlid(bool down, std::uint32_t display) {
  expectMainThread("BarController.dockSlid");
  if (!isShown || isSwiping || now().timeIntervalSince(swipeEnd).count() <= 0.8) return;
  const auto it =
      std::find_if(bars.begin(), bars.end(), [&](const Bar& b) { return b.display == display; });
  if (it == bars.end()) return;
  const Bar bar = *it;
  if (!wanted(bar)) return;
  // A slide down needs a bar whose goal is up, and a slide up one whose goal is down; otherwise
  // the bar is already where the Dock is heading.
  if (down != bar.panel->isWanted) return;
  if (revealed.count(bar.panel.get())) return;
  const base::Point p = platform::Platform::current().events().mouseLocation();
  if (atBottomEdge(bar.screen, p, 2)) return;

  SpaceSwitchLog::note(
      "bar", fmt::format("display {} goes {} with the Dock", bar.display, down ? "down" : "up"),
      Kind::open);
  lastCover[bar.panel.get()] = down ? Cover::space : Cover::none;
  // cover takes the first entry for a screen, so an older guess left in the list would win over
  // the new one.
  std::erase_if(expected, [&](const Expectation& e) { return sameScreen(e.screen, bar.screen); });
  const base::Date t = now();
  expected.push_back(
      {bar.screen, down ? Cover::space : Cover::none, t, t.adding(base::Seconds(2.0))});
  // Nothing else may look at the bar when the guess lapses (the pointer may
  // already be back on its display): look again then.
  rerunVisibility(2.05);
  holdWindowReads(1.5);
  // Going straight to slide skips the liftWindows request that setShown makes. It also sets
  // isWanted, so the updateVisibility call below finds the goal met and does not slide the bar a
  // second time.
  slide(bar, !down, Motion::dock);
  if (down) dismissPanels();
  updateEdgeMonitor();
  base::DispatchQueue::main().asyncAfter(base::Seconds(0.05), [weak = weakFactory_.weak()] {
    if (BarController* c = weak.get()) {
      c->updateVisibility();
      c->updateEdgeMonitor();
    }
  });
}

// Keeps at most one monitor for all bars and drops it once no bar is covered, so it has to be
// called again after isShown or a cover changes.
void BarController::updateEdgeMonitor() {
  const bool needed = isShown && std::any_of(bars.begin(), bars.end(),
                                             [&](const Bar& b) { return cover(b) != Cover::none; });
  if (needed && !edgeMonitor) {
    constexpr platform::EventMask kMask =
        platform::eventMask(platform::EventType::mouseMoved) |
        platform::eventMask(platform::EventType::leftMouseDragged);
    edgeMonitor = platform::Platform::current().events().addGlobalMonitor(
        kMask, [weak = weakFactory_.weak()](const platform::Event&) {
          auto reveal = [weak] {
            if (BarController* c = weak.get()) c->revealAtEdge();
          };
          // An event that arrives off the main thread is passed on to it, because revealAtEdge
          // works on controller state.
          if (base::Scheduler::current().isMainThread())
            reveal();
          else
            base::DispatchQueue::main().async(reveal);
        });
  } else if (!needed && edgeMonitor) {
    edgeMonitor.reset();
  }
}

// The y axis points up, so minY is the bottom edge. With minY 0 and within 2, y from 0 to 2
// matches, both ends included, and 2.5 does not.
bool BarController::atBottomEdge(const base::Rect& screen, base::Point p, double within) {
  return p.y >= screen.minY() && p.y <= screen.minY() + within && p.x >= screen.minX() &&
         p.x <= screen.maxX();
}

bool BarController::isCovered(PanelID id) const {
  const Bar* b = bar(id);
  return b && cover(*b) != Cover::none;
}

// Places the bar directly, without animation: drop 0 is fully up, and a drop of the panel's height
// is out of sight. With a height of 80, a drop of 79 orders the panel in and 80 does not. isWanted
// stays as it was.
void BarController::setDrop(const Bar& bar, double drop) {
  const auto& content = bar.panel->contentView();
  if (!content || !content->layer()) return;
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    content->layer()->removeAllAnimations();
    content->layer()->setTransform(ui::Transform::translation(0, -drop));
    content->layer()->setOpacity(1);
  }
  if (bar.panel->frame().height() > drop && !bar.panel->isVisible()) {
    bar.panel->setFrame(barFrame(bar.screen), false);
    bar.panel->orderFrontRegardless();
  }
}

// Overlapping holds extend each other. After a hold of 1.5 s at time 0 and another at 1 s, the
// first timer finds holdCount at 2 and does nothing, and the second one releases at 2.5 s.
void BarController::holdWindowReads(double seconds) {
  store_->isSwitchingSpaces = true;
  const int n = ++holdCount;
  base::DispatchQueue::main().asyncAfter(base::Seconds(seconds), [weak = weakFactory_.weak(), n] {
    if (BarController* c = weak.get()) c->releaseWindowReads(n);
  });
}

void BarController::releaseWindowReads(int count) {
  if (holdCount != count || isSwiping) return;
  const bool wasHolding = store_->isSwitchingSpaces;
  store_->isSwitchingSpaces = false;
  // However many reads were held back, one request makes up for them, and only if this call really
  // ended a hold.
  if (wasHolding && store_->hasHeldRead) {
    store_->hasHeldRead = false;
    store_->requestWindowRead(false);
  }
}

}  // namespace strandle
