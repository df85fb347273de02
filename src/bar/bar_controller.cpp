/*
 * Keeps one bar panel per screen and rebuilds, moves or closes them as screens, Dock settings and
 * the bar height change. `rebuild` is the centre: it finds the screens with a Dock strip, decides
 * whether the layout differs, then makes or moves bars, publishes their frames to the store and
 * brings visibility up to date. If a Space of the bars' own could be made, the panels live there,
 * and a change of the active Space starts a check off the main thread that moves strayed ones
 * back. Outside events arrive through weak pointers on the main thread.
 */
#include "bar/bar_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "bar/bar_background.h"
#include "bar/bar_hosting_view.h"
#include "bar/bar_panel.h"
#include "barview/app_icons.h"
#include "barview/bar_services.h"
#include "barview/bar_view.h"
#include "base/main_thread.h"
#include "base/main_thread_release.h"
#include "dock/display.h"
#include "dock/dock_geometry.h"
#include "dock/dock_profile.h"
#include "flights/icon_bouncer.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "platform/workspace.h"
#include "stores/bar_look.h"
#include "system/dock_slide_watcher.h"
#include "system/space_map.h"
#include "system/space_swipe.h"
#include "system/spaces.h"
#include "system/switch_clock.h"

namespace strandle {

namespace {

using Kind = SwitchClock::Kind;

void note(const std::string& tag, const std::string& text, Kind kind) {
  SpaceSwitchLog::note(tag, text, kind);
}

std::string joinedLabels(const BarController& controller, const std::vector<base::Rect>& rects) {
  std::string out;
  for (const base::Rect& r : rects) {
    if (!out.empty()) out += ", ";
    out += controller.label(r);
  }
  return out;
}

// Rounded half away from zero to `step`.
double roundTo(double value, double step) {
  return std::round(value / step) * step;
}

}  // namespace

// The own Space is made before any bar, since `makeBar` places each panel by it. When none can be
// made, `stillSpace` stays empty and the panels keep their behaviour of joining all desktops.
BarController::BarController(DockStore& store, const BarServices& services)
    : store_(store.shared_from_this()), services_(services) {
  expectMainThread("BarController.init");
  dockSlides = std::make_unique<DockSlideWatcher>();
  stillSpace = Spaces::makeSpace();

  auto& mac = platform::Platform::current();
  // Each handler below gets this weak pointer, so an event that comes after the controller is gone
  // finds nothing to call.
  const base::WeakPtr<BarController> weak = weakFactory_.weak();
  screensObserver_ = mac.screens().screenParametersChanged().observe(
      base::weakCallback(weak, [](BarController& c) { c.screensChanged(); }));
  workspaceObserver_ =
      mac.workspace().notifications().observe([weak](const platform::WorkspaceNotification& n) {
        if (n.name != platform::wsnote::kActiveSpaceDidChange) return;
        if (BarController* c = weak.get()) c->spaceChanged();
      });

  SpaceSwitchLog::shared().start([weak] {
    if (const BarController* c = weak.get()) return c->barStates();
    return std::vector<SpaceSwitchLog::BarState>{};
  });
  note("layout",
       stillSpace ? fmt::format("bars live in Space {} of their own", *stillSpace)
                  : std::string("no Space of their own; bars stay on every desktop"),
       Kind::open);

  SpaceSwipe::start([weak](const SpaceSwipeEvent& event) {
    if (BarController* c = weak.get()) c->handleSwipe(event);
  });

  dockSlides->onSlide = [weak](bool down, std::uint32_t display) {
    if (BarController* c = weak.get()) c->dockSlid(down, display);
  };
  // Started after `onSlide` is set, so that no slide is reported without a handler.
  dockSlides->start();
}

BarController::~BarController() {
  for (const Bar& bar : bars) closeBar(bar);
}

// One point of slack on each edge and size: widths of 1440 and 1440.6 match, 1440 and 1442 do not.
bool BarController::sameScreen(const base::Rect& a, const base::Rect& b) {
  return std::abs(a.minX() - b.minX()) <= 1 && std::abs(a.minY() - b.minY()) <= 1 &&
         std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
}

const char* BarController::name(Cover cover) {
  switch (cover) {
    case Cover::none:
      return "none";
    case Cover::space:
      return "space";
    case Cover::window:
      return "window";
  }
  return "none";
}

const char* BarController::name(Motion motion) {
  return motion == Motion::quick ? "quick" : "dock";
}

double BarController::duration(Motion motion) {
  return motion == Motion::quick ? kQuickDuration : kDockDuration;
}

// The inner maximum keeps the upper bound from falling below the lower one, for which `std::clamp`
// is undefined. A height of 2000 on a screen 900 high gives 900, and a height of -5 gives 0.
base::Rect BarController::barFrame(const base::Rect& screen) const {
  // A stored height is taken as it is; a panel is never taller than its
  // screen nor of a negative height, as a window the system constrains.
  return {screen.minX(), screen.minY(), screen.width(),
          std::clamp(height, 0.0, std::max(screen.height(), 0.0))};
}

// Can be called again at will: an unchanged layout only has its visibility checked. Otherwise the
// per-bar state is reset, the bars are remade or moved, and the store learns the new frames.
void BarController::rebuild() {
  expectMainThread("BarController.rebuild");
  auto& screensService = platform::Platform::current().screens();
  std::vector<base::Rect> strips;
  for (const DockBand& band : DockGeometry::bands()) strips.push_back(band.screen.frame);

  std::optional<std::string> newWarning;
  // With no strip found there are two ways on. Bars that are up, with a Dock that gives no cause
  // for a warning, stay untouched. If there are no bars yet, or the Dock's settings are the cause,
  // the main screen stands in for the strip and the warning, if any, goes to the bars.
  if (strips.empty()) {
    const std::optional<std::string> w = dockWarning();
    if (!bars.empty() && !w) {
      // A strip missing for a moment while the Dock is set up right: the
      // bars stay as they are.
      note("layout", "no screen has a Dock strip; bars stay as they are", Kind::open);
      return;
    }
    if (const auto main = screensService.mainScreen()) {
      strips = {main->frame};
      newWarning = dockWarning();
    }
  }
  bandScreens = strips;

  const std::vector<platform::Screen> screens = screensService.screens();
  std::vector<base::Rect> frames;
  for (const auto& s : screens) frames.push_back(s.frame);

  // Screens and bars are compared by position in their lists, so a mere change of order counts as
  // a new layout. The frames must be equal exactly, without the slack of `sameScreen`, and a
  // changed warning or bar height is enough to go on.
  bool same = frames.size() == bars.size() && newWarning == warning;
  for (std::size_t i = 0; same && i < bars.size(); ++i)
    same = frames[i] == bars[i].screen &&
           bars[i].panel->frame().height() == barFrame(frames[i]).height();
  if (same) {
    note("layout",
         "same screens; Dock strip on [" + joinedLabels(*this, bandScreens) +
             "]; only visibility checked",
         Kind::open);
    updateVisibility();
    return;
  }

  note("layout",
       (screens.size() != bars.size()
            ? fmt::format("bars built again for {} screens", screens.size())
            : std::string("bars moved to the new screen frames")) +
           "; Dock strip on [" + joinedLabels(*this, bandScreens) + "]",
       Kind::open);

  warning = newWarning;
  // These describe the bars of the old layout, so they are dropped before new bars are made and
  // their visibility is worked out.
  revealed.clear();
  lastCover.clear();
  expected.clear();
  swipeParts.clear();

  std::vector<Bar> next;
  // A different number of screens leaves no pairing of old bars to screens, so all are closed and
  // made anew. With the same number, bar i goes to screen i and keeps its panel.
  if (screens.size() != bars.size()) {
    for (const Bar& bar : bars) closeBar(bar);
    bars.clear();
    for (const auto& screen : screens)
      next.push_back(makeBar(screen, barFrame(screen.frame), warning));
  } else {
    for (std::size_t i = 0; i < screens.size(); ++i)
      next.push_back(moveBar(bars[i], screens[i], warning));
  }
  bars = std::move(next);
  // Read back from the panels, not from the frames asked for, so the store holds what is really
  // there.
  std::vector<base::Rect> panelFrames;
  for (const Bar& bar : bars) panelFrames.push_back(bar.panel->frame());
  store_->barFrames = std::move(panelFrames);

  keepBarsInOwnSpace();
  updateVisibility();
  updateEdgeMonitor();
}

// Puts a bar together from the inside out, and orders the panel in only at the end, with its
// content, look and frame set. A bar that is not wanted now is still made, but stays out with its
// bouncer inactive.
BarController::Bar BarController::makeBar(const platform::Screen& screen, const base::Rect& frame,
                                          const std::optional<std::string>& warning) {
  expectMainThread("BarController.makeBar");
  // The panel and its content view go on the main thread, wherever their
  // last reference goes.
  auto panel = base::makeMainThreadShared<BarPanel>();
  auto bouncer = std::make_shared<IconBouncer>();
  bouncer->drawIcon = appIconBitmap;
  if (stillSpace) {
    // The panel has to stop joining all Spaces before it moves into the bars' own one; otherwise
    // it would still belong to every desktop. The bouncer is told the same Space.
    panel->setCollectionBehavior(panel->collectionBehavior() &
                                 ~ui::CollectionBehavior::canJoinAllSpaces);
    Spaces::moveWindows({static_cast<std::uint32_t>(panel->windowNumber())}, *stillSpace);
    bouncer->space = stillSpace;
  }
  auto hosting =
      std::make_shared<BarHostingView>(BarView(*store_, services_, frame, warning, bouncer));
  hosting->sizingOptions = 0;
  // Holds the store itself and not the controller, so a drag that ends after the bar is closed
  // still clears the dragged favourite.
  hosting->onDragEnd = [store = store_] {
    store->isDragSource();
    // A favourite dragged out of the bar is no longer dragged, wherever it went.
    store->draggingFavoriteID.reset();
  };
  auto background = base::makeMainThreadShared<BarBackground>(
      base::Rect{0, 0, frame.width(), frame.height()}, hosting);
  const BarLook& look = services_.look;
  background->setIsIsland(look.style.get() == BarStyle::island);
  background->setGlassKind(look.glass.get());
  background->setGlassBlur(look.glassBlur.get());
  panel->setContentView(background);
  panel->setFrame(frame, true);

  Bar bar{panel, hosting, background, bouncer, screen.frame, displayID(screen)};
  if (wanted(bar)) {
    panel->orderFrontRegardless();
  } else {
    panel->isWanted = false;
    bouncer->isActive.set(false);
  }
  return bar;
}

// Reuses the panel, background and bouncer and only replaces the root view, because `BarView` is
// handed its frame and warning when it is made. The old entry is not changed; the caller puts the
// returned copy in its place.
BarController::Bar BarController::moveBar(const Bar& bar, const platform::Screen& screen,
                                          const std::optional<std::string>& warning) {
  expectMainThread("BarController.moveBar");
  const base::Rect frame = barFrame(screen.frame);
  bar.panel->setFrame(frame, false);
  bar.hosting->setRootView(BarView(*store_, services_, frame, warning, bar.bouncer));
  Bar moved = bar;
  moved.screen = screen.frame;
  moved.display = displayID(screen);
  return moved;
}

// Stops the bouncer and takes the panel out before its content is removed, so the bar is not seen
// empty. It does not touch `bars`: a caller that lives on has to clear or replace the list.
void BarController::closeBar(const Bar& bar) {
  bar.bouncer->isActive.set(false);
  bar.panel->orderOut();
  bar.panel->setContentView(nullptr);
  bar.panel->close();
}

void BarController::hideAll() {
  expectMainThread("BarController.hideAll");
  // Cleared first, because `screensChanged` and a Space check still under way look at it before
  // they act; otherwise they could work on bars that have been taken down.
  isShown = false;
  isSwiping = false;
  swipeParts.clear();
  expected.clear();
  for (const Bar& bar : bars) closeBar(bar);
  bars.clear();
  store_->barFrames.clear();
  updateEdgeMonitor();
}

// Hands the current look to the bars that are up, without rebuilding them; `makeBar` does the same
// for new ones.
void BarController::applyLook() {
  expectMainThread("BarController.applyLook");
  const BarLook& look = services_.look;
  for (const Bar& bar : bars) {
    bar.background->setIsIsland(look.style.get() == BarStyle::island);
    bar.background->setGlassKind(look.glass.get());
    bar.background->setGlassBlur(look.glassBlur.get());
  }
}

// The direct form, used by `rebuild`: it moves the windows on the main thread, before visibility
// is updated. `returnBarsToOwnSpace` does the same work off it.
void BarController::keepBarsInOwnSpace() {
  expectMainThread("BarController.keepBarsInOwnSpace");
  if (!stillSpace) return;
  for (const Bar& bar : bars) {
    if (Spaces::moveWindows({static_cast<std::uint32_t>(bar.panel->windowNumber())}, *stillSpace))
      note("layout", fmt::format("display {}'s bar put back in its own Space", bar.display),
           Kind::within);
  }
}

void BarController::spaceChanged() {
  expectMainThread("BarController.spaceChanged");
  returnBarsToOwnSpace();
}

void BarController::returnBarsToOwnSpace() {
  // Window numbers and displays are copied here, on the main thread, so that the background part
  // never reads `bars` or a panel.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (const Bar& bar : bars)
    pairs.emplace_back(bar.display, static_cast<std::uint32_t>(bar.panel->windowNumber()));
  const std::optional<std::uint64_t> space = stillSpace;
  // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in the
  // coroutine's frame, while captures would go with the closure, which ends with this function,
  // long before the coroutine resumes.
  auto task = [](base::WeakPtr<BarController> weak,
                 std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs,
                 std::optional<std::uint64_t> space) -> base::Task<void> {
    // The moves run off the main thread; they get values, not the controller.
    using Result = std::pair<std::vector<std::uint32_t>, std::optional<SpaceMap>>;
    auto moving = [](std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs,
                     std::optional<std::uint64_t> space) -> base::Task<Result> {
      std::vector<std::uint32_t> moved;
      // Without a Space of their own no window is moved, yet the Space map is still read for the
      // full-screen check.
      if (space)
        for (const auto& [display, window] : pairs)
          if (Spaces::moveWindows({window}, *space)) moved.push_back(display);
      co_return Result{std::move(moved), SpaceMap::read({})};
    };
    const Result result =
        co_await base::detached(base::QoS::userInitiated, moving(std::move(pairs), space)).value();
    // The weak pointer is looked at only after the return to the main thread, as the controller
    // may have gone during the wait.
    co_await base::resumeOnMain();
    BarController* c = weak.get();
    if (!c) co_return;
    for (const std::uint32_t display : result.first)
      note("layout", fmt::format("display {}'s bar put back in its own Space", display),
           Kind::within);
    // The bars may also have been hidden meanwhile, and the map may not have been readable; in
    // either case the full-screen state is left as it is.
    if (result.second && c->isShown) c->reconcileFullScreen(*result.second);
  };
  base::runOnMain(task(weakFactory_.weak(), std::move(pairs), space));
}

void BarController::screensChanged() {
  expectMainThread("BarController.screensChanged");
  if (isShown) rebuild();
}

// Gives the first reason that applies: no profile, then hiding, then the wrong side. A Dock that
// hides itself at the side is thus reported as hiding. An empty result means the Dock is set up
// right, which `rebuild` relies on to keep its bars.
std::optional<std::string> BarController::dockWarning() const {
  expectMainThread("BarController.dockWarning");
  const auto profile = DockProfile::current();
  if (!profile) return "The Dock holds no space at the bottom of any screen.";
  if (profile->autoHide)
    return "The Dock is set to hide itself, so it holds no space. Turn off \"Automatically hide "
           "and show the Dock\".";
  if (profile->orientation != DockProfile::kBottom)
    return "The Dock is on the side of the screen. Move it to the bottom so it holds space under "
           "the bar.";
  return std::nullopt;
}

// For the log. A frame that matches no present screen is named by its corner with the fractions
// cut off: (-1440.5, 0) becomes "a screen at -1440, 0".
std::string BarController::label(const base::Rect& screen) const {
  expectMainThread("BarController.label");
  for (const auto& s : platform::Platform::current().screens().screens())
    if (sameScreen(s.frame, screen)) return fmt::format("display {}", displayID(s));
  return fmt::format("a screen at {}, {}", static_cast<long long>(std::trunc(screen.minX())),
                     static_cast<long long>(std::trunc(screen.minY())));
}

std::vector<SpaceSwitchLog::BarState> BarController::barStates() const {
  expectMainThread("BarController.barStates");
  std::vector<SpaceSwitchLog::BarState> out;
  for (const Bar& bar : bars) {
    SpaceSwitchLog::BarState state;
    state.display = bar.display;
    state.isOnScreen = bar.panel->isVisible();
    state.isWanted = bar.panel->isWanted;
    const auto& content = bar.panel->contentView();
    if (content && content->layer()) {
      // The presentation values are those on screen at this moment, so a bar in mid-slide is
      // logged where it is drawn and not where it is going.
      const ui::LayerState drawn = content->layer()->presentation();
      // The sign is turned so that a downward shift counts as positive: a translation of -12.34
      // gives a drop of 12.3.
      state.drop = roundTo(-drawn.transform.translateY, 0.1);
      state.opacity = static_cast<float>(roundTo(drawn.opacity, 0.01));
    } else {
      // The same value that an unmoved layer gives above, where a translation of zero is negated.
      state.drop = -0.0;
      state.opacity = 1;
    }
    out.push_back(state);
  }
  return out;
}

std::vector<BarController::BarSummary> BarController::summary() const {
  std::vector<BarSummary> out;
  for (const Bar& bar : bars)
    out.push_back({bar.display, bar.panel->frame(), bar.panel->isVisible(), warning});
  return out;
}

// The pointer leads into `bars`, so it holds only until the list is next rebuilt or cleared. Null
// when no bar has this panel.
const BarController::Bar* BarController::bar(PanelID id) const {
  for (const Bar& b : bars)
    if (b.panel.get() == id) return &b;
  return nullptr;
}

}  // namespace strandle
