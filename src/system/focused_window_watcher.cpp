/*
 * Runs Accessibility calls on a thread of its own, so that a slow app cannot stall the main
 * thread. Public methods queue blocks through perform, and the blocks work on a Side object that
 * holds the observer, the watched window and the running moves. Focus and resize events travel the
 * other way: the thread reads the window's frame, then posts it to the main queue, where the
 * callbacks are looked up through a weak owner. A move is a repeating timer that holds its own
 * state and ends by invalidating itself. The constructor must see the thread's run loop before it
 * returns, because perform drops blocks without one.
 */
#include "system/focused_window_watcher.h"

#include <cmath>
#include <limits>
#include <map>

#include "base/dispatch.h"
#include "base/scheduler.h"
#include "base/time.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "platform/private_functions.h"
#include "system/ax_read.h"
#include "system/diagnostics.h"
#include "system/space_switch_log.h"
#include "system/switch_clock.h"
#include "system/window_presence.h"

namespace strandle {

namespace {

namespace ax = platform::ax;

platform::Accessibility& accessibility() {
  return platform::Platform::current().accessibility();
}

// `_AXUIElementGetWindow`, 0 when it fails.
std::uint32_t windowNumber(const platform::AXElement& element) {
  const auto getWindow =
      platform::Platform::current().symbols().lookup(platform::sym::AXUIElementGetWindow);
  std::uint32_t number = 0;
  // The symbol is looked up at run time and may be absent. Callers must treat 0 as "unknown", not
  // as a window.
  if (!getWindow || (*getWindow)(element, &number) != platform::AXError::success) return 0;
  return number;
}

// "AXPosition" and "AXSize" read as values (the same as WindowPresence::frame).
std::optional<base::Rect> readFrame(const platform::AXElement& element) {
  return WindowPresence::frame(element);
}

std::string whole(double value) {
  // Cuts the fraction off toward zero instead of rounding, so 12.9 becomes "12".
  return std::to_string(static_cast<long long>(std::trunc(value)));
}

}  // namespace

// One running move of one window. Its timer's block holds it, so a move
// runs to its end whatever becomes of the watcher; the watcher's table only
// names the running move of each window.
struct Animation {
  // The timer's block holds this object and this object holds the timer. Invalidating the timer is
  // what ends the move and lets go of the block.
  base::KeptTimer timer;
  platform::AXElement window;
  std::uint32_t id = 0;
  double t0 = 0;
  // `last` is the frame most recently asked for, not one read back. Each step compares it with the
  // real frame to notice interference.
  base::Rect from, to, last;
};

struct FocusedWindowWatcher::Side : std::enable_shared_from_this<Side> {
  std::optional<base::RunLoop> runLoop;
  // `app` and `window` are set only while `observer` is, and stopWatching clears all three
  // together.
  std::shared_ptr<platform::AXObserver> observer;
  std::optional<platform::AXElement> app;
  std::optional<platform::AXElement> window;
  // Keyed by window number, with at most one running move for each key.
  std::map<std::uint32_t, std::shared_ptr<Animation>> animations;
  base::WeakPtr<FocusedWindowWatcher> owner;

  void stopWatching();
  void observe(std::int32_t pid);
  void observerCallback(const platform::AXElement& element, const std::string& notification);
  void focusChanged(const platform::AXElement& newWindow);
  void windowResized(const platform::AXElement& element);
  void moveWindows(const std::vector<WindowMove>& moves);
  void animate(const platform::AXElement& window, const base::Rect& to, const base::Rect& from);
  // `side` is the watcher's side while it exists.
  static void animationStep(const std::shared_ptr<Animation>& animation,
                            const std::weak_ptr<Side>& side);
  static void finishAnimation(const std::shared_ptr<Animation>& animation,
                              const std::weak_ptr<Side>& side);
};

// --- Main thread ---

FocusedWindowWatcher::FocusedWindowWatcher()
    : side_(std::make_shared<Side>()), thread_(kThreadName, base::QoS::userInitiated) {
  side_->owner = weakFactory_.weak();
  base::DispatchSemaphore started(0);
  const std::shared_ptr<Side> side = side_;
  thread_.start([side, started]() mutable {
    side->runLoop = base::RunLoop::current();
    // A timer that never fires keeps the run loop alive while it has no
    // other source.
    base::RunLoop::current().scheduleTimer(base::Seconds(std::numeric_limits<double>::max()), false,
                                           [] {});
    started.signal();
  });
  // Waiting here makes the thread's write to `runLoop` visible before any main-thread method reads
  // it. The field is not written again, so those reads need no lock.
  started.wait();
}

FocusedWindowWatcher::~FocusedWindowWatcher() {
  // The thread and its run loop stay, with the moves they carry.
  thread_.detach();
}

std::optional<base::RunLoop> FocusedWindowWatcher::runLoop() const {
  return side_->runLoop;
}

void FocusedWindowWatcher::perform(std::function<void(Side&)> block) {
  if (!side_->runLoop) return;
  // The weak reference turns a block still queued when the Side goes away into a no-op instead of
  // prolonging its life.
  std::weak_ptr<Side> weak = side_;
  side_->runLoop->perform([weak, block = std::move(block)] {
    if (auto side = weak.lock()) block(*side);
  });
  // Queueing a block does not wake a sleeping run loop. Without this call the block would wait for
  // some other event.
  side_->runLoop->wakeUp();
}

void FocusedWindowWatcher::watch(std::optional<std::int32_t> pid, const std::string& name) {
  perform([pid, name](Side& side) {
    // Runs even when a pid follows, because observe overwrites the observer without removing its
    // registrations. Window moves already under way are not stopped.
    side.stopWatching();
    if (!pid) return;
    const double t0 = base::mediaTime();
    side.observe(*pid);
    const double ms = (base::mediaTime() - t0) * 1000;
    SpaceSwitchLog::note(
        "full screen",
        "watching " + name + "'s focused window took " + whole(ms) + " ms off the main thread",
        SwitchClock::Kind::within);
  });
}

void FocusedWindowWatcher::moveFocusedWindow(const base::Rect& to, const base::Rect& from) {
  perform([to, from](Side& side) {
    // The window is the one watched when the block runs, which may differ from the one focused
    // when the call was made. animate then compares its frame with `from`.
    if (side.window) side.animate(*side.window, to, from);
  });
}

void FocusedWindowWatcher::moveWindows(const std::vector<WindowMove>& moves) {
  perform([moves](Side& side) { side.moveWindows(moves); });
}

// --- The watcher's thread ---

void FocusedWindowWatcher::Side::stopWatching() {
  if (!observer) return;
  if (window) observer->removeNotification(*window, ax::kWindowResized);
  if (app) observer->removeNotification(*app, ax::kFocusedWindowChanged);
  observer->unschedule();
  observer.reset();
  app.reset();
  window.reset();
}

void FocusedWindowWatcher::Side::observe(std::int32_t pid) {
  // The Side owns the observer, so a strong reference in the observer's block would keep both
  // alive for good.
  std::weak_ptr<Side> weak = weak_from_this();
  auto result = accessibility().createObserver(
      pid, [weak](const platform::AXElement& element, const std::string& notification) {
        if (auto side = weak.lock()) side->observerCallback(element, notification);
      });
  if (!result.ok() || !result.value) return;
  const platform::AXElement application = accessibility().createApplication(pid);
  result.value->addNotification(application, ax::kFocusedWindowChanged);
  result.value->schedule(base::RunLoop::current());
  // Must be set before focusChanged below, which does nothing without an observer. The focus
  // notification is registered before the current window is read, so a change in between is still
  // delivered.
  observer = result.value;
  app = application;
  if (const auto focused = axElementAttribute(ax::kFocusedWindow, application))
    focusChanged(*focused);
}

void FocusedWindowWatcher::Side::observerCallback(const platform::AXElement& element,
                                                  const std::string& notification) {
  // Only two notifications are ever registered, so whatever is not a focus change is a resize.
  if (notification == ax::kFocusedWindowChanged)
    focusChanged(element);
  else
    windowResized(element);
}

void FocusedWindowWatcher::Side::focusChanged(const platform::AXElement& newWindow) {
  if (!observer) return;
  // The resize notification follows the focus: it is taken off the old window before the new one
  // gets it, so windows that lost focus stop reporting.
  if (window) observer->removeNotification(*window, ax::kWindowResized);
  observer->addNotification(newWindow, ax::kWindowResized);
  window = newWindow;
  const auto frame = readFrame(newWindow);
  // The window stays watched when its frame can't be read. Only this focus report is left out, and
  // later resizes can still be reported.
  if (!frame) return;
  const std::uint32_t id = windowNumber(newWindow);
  base::DispatchQueue::main().async([owner = owner, id, frame = *frame] {
    FocusedWindowWatcher* watcher = owner.get();
    if (watcher && watcher->onFocus) watcher->onFocus(id, frame);
  });
}

void FocusedWindowWatcher::Side::windowResized(const platform::AXElement& element) {
  const auto frame = readFrame(element);
  if (!frame) return;
  const std::uint32_t id = windowNumber(element);
  // An app that doesn't answer for this attribute is reported as not in full screen.
  const bool isFullScreen = axBoolAttribute(ax::kFullScreen, element).value_or(false);
  base::DispatchQueue::main().async([owner = owner, id, frame = *frame, isFullScreen] {
    FocusedWindowWatcher* watcher = owner.get();
    if (watcher && watcher->onResize) watcher->onResize(id, frame, isFullScreen);
  });
}

void FocusedWindowWatcher::Side::moveWindows(const std::vector<WindowMove>& moves) {
  // Grouping by process means each app's window list is fetched once, however many of its windows
  // move.
  std::map<std::int32_t, std::vector<WindowMove>> byProcess;
  for (const WindowMove& move : moves) byProcess[move.pid].push_back(move);
  for (const auto& [pid, list] : byProcess) {
    const platform::AXElement application = accessibility().createApplication(pid);
    accessibility().setMessagingTimeout(application, kMoveTimeout);
    const double start = base::mediaTime();
    const auto result = accessibility().copyAttributeValue(application, ax::kWindows);
    Diagnostics::recordAXCall(application, start);
    // A failed or timed-out call gives an empty list, so this app's moves are skipped and the next
    // app is still handled.
    const std::vector<platform::AXElement> windows =
        result.ok() ? result.value.elementArray().value_or(std::vector<platform::AXElement>{})
                    : std::vector<platform::AXElement>{};
    for (const WindowMove& move : list) {
      for (const platform::AXElement& element : windows) {
        // windowNumber gives 0 on failure, so a move with id 0 would otherwise match the first
        // window whose number can't be read.
        if (windowNumber(element) != move.id || move.id == 0) continue;
        accessibility().setMessagingTimeout(element, kMoveTimeout);
        animate(element, move.to, move.from);
        break;
      }
    }
  }
}

void FocusedWindowWatcher::Side::animate(const platform::AXElement& element, const base::Rect& to,
                                         const base::Rect& from) {
  // 1-3: only a window still where the caller saw it, and not in the system's full screen.
  const auto current = readFrame(element);
  if (!current || !WindowPresence::framesMatch(from, *current)) return;
  if (axBoolAttribute(ax::kFullScreen, element).value_or(false)) return;

  const std::uint32_t id = windowNumber(element);
  const auto pid = accessibility().pid(element);
  Diagnostics::log("resizing window " + std::to_string(id) + " of " +
                   Diagnostics::appName(pid.ok() ? pid.value : 0) + " from " + whole(from.minY()) +
                   "," + whole(from.height()) + " to " + whole(to.minY()) + "," +
                   whole(to.height()) + " (top, height)");

  // The older move's timer is stopped first, or two timers would push the same window toward
  // different frames. Its table entry is replaced at the end.
  if (auto old = animations.find(id); old != animations.end()) old->second->timer.invalidate();
  auto animation = std::make_shared<Animation>();
  animation->window = element;
  animation->id = id;
  animation->t0 = base::mediaTime();
  animation->from = from;
  animation->to = to;
  // Starting from the caller's frame gives the first step something to compare with, and the check
  // above has already found the window within one point of it.
  animation->last = from;
  const std::weak_ptr<Side> side = weak_from_this();
  // The block's strong reference keeps the move alive without the table, while the weak `side` is
  // needed only to tidy the table afterwards.
  animation->timer = base::RunLoop::current().scheduleTimer(
      base::Seconds(kStepInterval), true, [animation, side] { animationStep(animation, side); });
  // The first step runs at once.
  animation->timer.setFireIn(base::Seconds(0));
  animations[id] = std::move(animation);
}

void FocusedWindowWatcher::Side::animationStep(const std::shared_ptr<Animation>& a,
                                               const std::weak_ptr<Side>& side) {
  const double now = base::mediaTime();
  const auto frame = readFrame(a->window);
  // Someone else moved or resized the window: the move gives way.
  if (!frame || !WindowPresence::framesMatch(a->last, *frame)) {
    finishAnimation(a, side);
    return;
  }
  // Progress follows the clock, not the number of steps, so a late timer skips ahead and the move
  // still aims to end after 0.15 s.
  const double p = std::min((now - a->t0) / kMoveDuration, 1.0);
  // The move starts fast and slows toward its end. Halfway in time, p = 0.5 gives e = 1 - 0.125 =
  // 0.875, so an edge going from 100 to 200 is at 187.5, rounded to 188.
  const double e = 1 - std::pow(1 - p, 3);
  const auto lerp = [e](double from, double to) { return std::round(from + (to - from) * e); };
  const base::Rect next(lerp(a->from.minX(), a->to.minX()), lerp(a->from.minY(), a->to.minY()),
                        lerp(a->from.width(), a->to.width()),
                        lerp(a->from.height(), a->to.height()));
  accessibility().setAttributeValue(a->window, ax::kSize, platform::AXValue(next.size));
  // A move that changes only the size saves one call into the other app on each step.
  if (!(next.origin == a->last.origin))
    accessibility().setAttributeValue(a->window, ax::kPosition, platform::AXValue(next.origin));
  a->last = next;
  if (p >= 1.0) finishAnimation(a, side);
}

void FocusedWindowWatcher::Side::finishAnimation(const std::shared_ptr<Animation>& a,
                                                 const std::weak_ptr<Side>& side) {
  // Comes before the check for the Side, so the timer stops even when there is no table left to
  // update.
  a->timer.invalidate();
  const auto watcher = side.lock();
  if (!watcher) return;
  // A newer move of the same window keeps its entry.
  auto& animations = watcher->animations;
  if (auto it = animations.find(a->id); it != animations.end() && it->second == a)
    animations.erase(it);
}

}  // namespace strandle
