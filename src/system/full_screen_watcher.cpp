/*
 * Keeps windows clear of the bar and reports when the front window fills its screen. Each
 * activation points the thread-side watcher at the new front app. Its focus and resize reports
 * come back here, and each one restarts the single timer in lift_, so the check runs only once the
 * window has rested. The check weighs the resting frame against the previous one in still_ and the
 * record in lifts_, then lifts the window, returns it or leaves it. liftWindows lifts a whole
 * screen without the timer and shares lifts_.
 */
#include "system/full_screen_watcher.h"

#include <cmath>
#include <vector>

#include "base/main_thread.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/screens.h"
#include "platform/window_server.h"
#include "platform/workspace.h"
#include "system/lost_pids.h"
#include "system/window_presence.h"

namespace strandle {

namespace {

// An absent app, or one without a bundle identifier, counts as liftable.
bool isNeverLifted(const platform::RunningApplicationRef& app) {
  if (!app) return false;
  const auto bundle = app->bundleIdentifier();
  return bundle && bundle->starts_with(FullScreenWatcher::kNeverLifted);
}

// AppKit's origin is the bottom-left corner of the first screen, so the flip needs this screen's
// height even for a window on another screen.
double mainHeight() {
  const auto screens = platform::Platform::current().screens().screens();
  return screens.empty() ? 0 : screens.front().frame.height();
}

}  // namespace

FullScreenWatcher::FullScreenWatcher() : watcher_(std::make_unique<FocusedWindowWatcher>()) {
  expectMainThread("FullScreenWatcher.init");
  const base::WeakPtr<FullScreenWatcher> weak = weakFactory_.weak();
  watcher_->onResize = base::weakCallback(
      weak, [](FullScreenWatcher& self, std::uint32_t window, const base::Rect& frame,
               bool isFullScreen) { self.focusedWindowResized(window, frame, isFullScreen); });
  watcher_->onFocus = base::weakCallback(
      weak, [](FullScreenWatcher& self, std::uint32_t window, const base::Rect& frame) {
        self.focusedWindowChanged(window, frame);
      });
  workspaceObserver_ =
      platform::Platform::current().workspace().notifications().observe(base::weakCallback(
          weak, [](FullScreenWatcher& self, const platform::WorkspaceNotification& notification) {
            if (notification.name == platform::wsnote::kDidActivateApplication)
              self.frontmostChanged();
          }));
  // Comes last, when both callbacks are set. It also covers the app that is already in front, for
  // which no activation will be posted.
  followFrontApp();
}

FullScreenWatcher::~FullScreenWatcher() {
  cancelLift();
}

void FullScreenWatcher::frontmostChanged() {
  expectMainThread("FullScreenWatcher.frontmostChanged");
  followFrontApp();
}

void FullScreenWatcher::followFrontApp() {
  auto& mac = platform::Platform::current();
  const platform::RunningApplicationRef front = mac.workspace().frontmostApplication();
  const std::int32_t pid = front ? LostPIDs::pid(*front) : 0;
  // A pending check belongs to a window of the app followed until now, so it must not run once
  // another app is followed.
  cancelLift();
  std::optional<std::int32_t> watched;
  // An empty `watched` goes to the watcher when Accessibility is off, when no pid was found (0 or
  // -1) and when this program itself is in front.
  if (mac.accessibility().isProcessTrusted() && pid > 0 && pid != mac.processes().currentPid())
    watched = pid;
  const std::string name = front ? front->localizedName().value_or("?") : "?";
  watcher_->watch(watched, name);
}

void FullScreenWatcher::cancelLift() {
  if (lift_) lift_->cancel();
  lift_.reset();
}

void FullScreenWatcher::focusedWindowChanged(std::uint32_t window, const base::Rect& frame) {
  expectMainThread("FullScreenWatcher.focusedWindowChanged");
  // Recorded at once, not after the rest delay: if the window is zoomed 0.1 s after gaining focus,
  // the restarted check still finds the frame it had before the zoom.
  still_ = Still{window, frame};
  scheduleLiftCheck(frame, window);
}

void FullScreenWatcher::focusedWindowResized(std::uint32_t window, const base::Rect& frame,
                                             bool isFullScreen) {
  expectMainThread("FullScreenWatcher.focusedWindowResized");
  scheduleLiftCheck(frame, window);
  const base::Rect r = flipped(frame);
  const auto s = screen(r);
  if (!s) return;
  // Its whole width from the bottom edge up, with room for the menu bar at most.
  const bool covers =
      std::abs(r.width() - s->frame.width()) <= 1 && std::abs(r.minX() - s->frame.minX()) <= 1 &&
      std::abs(r.minY() - s->frame.minY()) <= 1 && r.height() >= s->frame.height() - kMenuBarRoom;
  // Without a Dock strip an ordinary zoomed window also reaches the bottom edge, so covering the
  // screen proves nothing and the window must report full screen itself. With a strip of 70 on a
  // 1440×900 screen, a zoomed window ends at 70, while one from 0 up that is at least 840 high
  // fills the screen.
  const bool hasDockStrip = s->visibleFrame.minY() > s->frame.minY();
  const bool fills = covers && (hasDockStrip || isFullScreen);
  if (onResize) onResize(s->frame, fills);
}

void FullScreenWatcher::scheduleLiftCheck(const base::Rect& frame, std::uint32_t window) {
  cancelLift();
  const base::WeakPtr<FullScreenWatcher> weak = weakFactory_.weak();
  lift_.emplace([weak, frame, window] {
    if (FullScreenWatcher* self = weak.get()) self->checkLift(frame, window);
  });
  base::DispatchQueue::main().asyncAfter(base::Seconds(kRestDelay), *lift_);
}

void FullScreenWatcher::checkLift(const base::Rect& frame, std::uint32_t window) {
  expectMainThread("FullScreenWatcher.checkLift");
  // 1.
  std::optional<base::Rect> prev;
  // Must be read before still_ is overwritten below. The earlier frame of a different window says
  // nothing about this one, so prev stays empty then.
  if (still_ && still_->window == window) prev = still_->frame;
  still_ = Still{window, frame};

  // 2. A window seen elsewhere than where it was filled or lifted.
  if (auto it = lifts_.find(window); it != lifts_.end() &&
                                     !WindowPresence::framesMatch(frame, it->second.raised) &&
                                     !WindowPresence::framesMatch(frame, it->second.filled))
    lifts_.erase(it);

  // 3, 4.
  const auto target = raisedFrame(frame);
  // still_ is already updated here, so a window that needs no lift still leaves its resting frame
  // behind as the `before` of a later lift.
  if (!target) return;
  if (isNeverLifted(platform::Platform::current().workspace().frontmostApplication())) return;

  // 5. Zoomed back right after the lift: to the frame it had before.
  if (auto it = lifts_.find(window); it != lifts_.end()) {
    // A copy, because the erase below ends the life of the map's entry while its frames are still
    // needed.
    const Lift entry = it->second;
    if (entry.before && prev && WindowPresence::framesMatch(frame, entry.filled) &&
        WindowPresence::framesMatch(*prev, entry.raised)) {
      // With the record gone the next zoom starts afresh: from A the window fills to F and is
      // lifted to R, a second zoom to F returns it to A, and a third is lifted again.
      lifts_.erase(it);
      const base::WeakPtr<FullScreenWatcher> weak = weakFactory_.weak();
      const base::Rect before = *entry.before;
      base::DispatchQueue::main().asyncAfter(base::Seconds(kReturnDelay), [weak, before, frame] {
        if (FullScreenWatcher* self = weak.get()) self->watcher_->moveFocusedWindow(before, frame);
      });
      return;
    }
  }

  // 6-8.
  if (lifts_.size() >= kMaxLifts) lifts_.clear();
  std::optional<base::Rect> before;
  // A previous frame that itself reached behind the bar is no place to return to, so `before`
  // stays empty.
  if (prev && !raisedFrame(*prev)) before = prev;
  lifts_[window] = Lift{frame, *target, before};
  watcher_->moveFocusedWindow(*target, frame);
}

void FullScreenWatcher::liftWindows(const base::Rect& screenFrame) {
  expectMainThread("FullScreenWatcher.liftWindows");
  if (!barHeight || !barHeight()) return;
  auto& mac = platform::Platform::current();
  const auto list = mac.windowServer().copyWindowInfo(
      platform::windowlist::kExcludeDesktopElements | platform::windowlist::kOptionOnScreenOnly, 0);
  if (!list) return;
  const std::int32_t self = mac.processes().currentPid();

  namespace key = platform::windowkey;
  std::vector<WindowMove> moves;
  for (const platform::PlistValue& entry : *list) {
    const platform::PlistValue* layer = entry.find(key::kLayer);
    const platform::PlistValue* owner = entry.find(key::kOwnerPID);
    const platform::PlistValue* number = entry.find(key::kNumber);
    const platform::PlistValue* boundsValue = entry.find(key::kBounds);
    // Layer 0 holds ordinary windows; menus, panels and the Dock lie on other layers.
    if (!layer || !layer->integer() || *layer->integer() != 0) continue;
    if (!owner || !owner->integer()) continue;
    const auto pid = static_cast<std::int32_t>(*owner->integer());
    if (pid == self) continue;
    if (!number || !number->integer()) continue;
    const auto id = static_cast<std::uint32_t>(*number->integer());
    if (!boundsValue) continue;
    const auto bounds = platform::rectFromDictionary(*boundsValue);
    if (!bounds) continue;

    const auto target = raisedFrame(*bounds);
    if (!target) continue;
    const auto s = screen(flipped(*bounds));
    // raisedFrame accepts a window on any screen, so this keeps the lift to the screen that was
    // asked for.
    if (!s || !(s->frame == screenFrame)) continue;
    if (isNeverLifted(mac.workspace().runningApplication(pid))) continue;

    const auto lifted = lifts_.find(id);
    // A record for the same filled frame is kept, since replacing it would lose its `before`.
    if (lifted == lifts_.end() || !WindowPresence::framesMatch(lifted->second.filled, *bounds))
      lifts_[id] = Lift{*bounds, *target, std::nullopt};
    moves.push_back(WindowMove{pid, id, *bounds, *target});
  }
  if (!moves.empty()) watcher_->moveWindows(moves);
}

// Example: on a 1440×900 main screen with a Dock strip of 70 and a bar of 90, a window at y 25
// with height 805 ends at 830, which flips to 70, the strip's top. The bar's top is 810 in
// window-server terms, so the new height is 810 - 25 = 785. The lifted window then ends at 90, no
// longer on the strip, and is not lifted twice.
std::optional<base::Rect> FullScreenWatcher::raisedFrame(const base::Rect& frame) const {
  const std::optional<double> h = barHeight ? barHeight() : std::nullopt;
  if (!h) return std::nullopt;
  const auto screens = platform::Platform::current().screens().screens();
  if (screens.empty()) return std::nullopt;
  const double H = screens.front().frame.height();
  const base::Rect r = flipped(frame);
  const auto s = screen(r);
  if (!s) return std::nullopt;
  const double v = s->visibleFrame.minY();  // the top of the Dock strip
  const double barTop = s->frame.minY() + *h;
  // The bar rises above the strip, the window ends on the strip, and enough
  // of it stays above the bar.
  if (!(barTop > v) || std::abs(r.minY() - v) > 1 || r.maxY() - barTop < kMinRemaining)
    return std::nullopt;
  return base::Rect(frame.minX(), frame.minY(), frame.width(), (H - barTop) - frame.minY());
}

base::Rect FullScreenWatcher::flipped(const base::Rect& rect) {
  return base::flipped(rect, mainHeight());
}

// The window's midpoint decides, so a window spanning two screens belongs to one of them, and one
// whose middle lies off every screen to none.
std::optional<platform::Screen> FullScreenWatcher::screen(const base::Rect& containing) {
  for (const platform::Screen& s : platform::Platform::current().screens().screens())
    if (s.frame.contains(containing.mid())) return s;
  return std::nullopt;
}

}  // namespace strandle
