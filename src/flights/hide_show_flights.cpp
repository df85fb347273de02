// Hide and show flights: on a hide, pictures of the app's visible windows
// are laid over the real windows, the app is hidden beneath them and they
// shrink into the tile while they fade to 0.15; on a show the kept pictures
// grow back out of the tile and the app is un-hidden and activated as they
// land, the pictures going 0.15 s later. A click during a flight turns it
// around from where the pictures are drawn, in a time proportional to the
// distance left.

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/main_thread.h"
#include "base/program_log.h"
#include "flights/window_animator.h"
#include "platform/platform.h"
#include "system/lost_pids.h"
#include "system/thumbnail_service.h"

namespace strandle {

namespace {

// An app is opened again as the model opens one, and a failed open is the
// model's error line.
const base::Logger& log() {
  static const base::Logger kLogger(kLogSubsystem, "DockStore");
  return kLogger;
}

// The picture's proportions, centred on the icon, 0.8 of the icon's fit.
base::Rect iconTarget(const WindowAnimator::Picture& picture, base::Rect icon) {
  const base::Rect f = picture.frame;
  if (f.width() <= 0 || f.height() <= 0) return {icon.mid(), base::Size{0, 0}};
  const double s =
      WindowAnimator::kIconShare * std::min(icon.width() / f.width(), icon.height() / f.height());
  const double w = f.width() * s, h = f.height() * s;
  return {icon.midX() - w / 2, icon.midY() - h / 2, w, h};
}

bool hasOpenWindow(const std::vector<AppWindow>& windows) {
  return std::any_of(windows.begin(), windows.end(),
                     [](const AppWindow& w) { return !w.isMinimized; });
}

// The app's windows read afresh, under the program's own messaging time-out:
// a show must not take an app that answers a little slowly for one without
// windows. An app that does not answer counts as having none.
std::vector<AppWindow> freshWindows(std::int32_t pid) {
  return WindowPresence::appWindows(pid).value_or(std::vector<AppWindow>{});
}

void openApplication(const std::string& path) {
  platform::OpenConfiguration configuration;
  configuration.activates = true;
  platform::Platform::current().workspace().openApplication(
      path, configuration,
      [path](platform::RunningApplicationRef, std::optional<std::string> error) {
        if (error) log().error("Could not open " + path + ": " + *error);
      });
}

}  // namespace

void WindowAnimator::hide(const platform::RunningApplicationRef& app, base::Rect into) {
  expectMainThread("WindowAnimator.hide");
  if (!app) return;
  const std::int32_t pid = LostPIDs::pid(*app);
  if (const auto it = flights.find(pid); it != flights.end()) {
    const std::shared_ptr<Flight> flight = it->second;
    if (flight->phase == Phase::settling) app->hide();
    fly(flight, app, true, into);
    return;
  }
  if (pendingHides.count(pid)) return;

  std::vector<AppWindow> visible;
  for (const AppWindow& w : windows(pid))
    if (!w.isMinimized && w.frame.width() > 1 && w.frame.height() > 1) visible.push_back(w);
  windowLists.erase(pid);

  std::vector<Picture> pictures;
  for (const AppWindow& w : visible)
    if (const auto image = freshPicture(w.id, kHideAge))
      pictures.push_back({screenFrame(w.frame), *image});
  if (pictures.size() == visible.size()) return startHide(app, std::move(pictures), into);

  pendingHides.insert(pid);
  base::runOnMain(waitForPictures(weak_.weak(), pid, app, std::move(visible), into));
}

base::Task<void> WindowAnimator::waitForPictures(base::WeakPtr<WindowAnimator> weak,
                                                 std::int32_t pid,
                                                 platform::RunningApplicationRef app,
                                                 std::vector<AppWindow> visible, base::Rect into) {
  std::vector<Picture> pictures;
  for (const AppWindow& w : visible) {
    WindowAnimator* self = weak.get();
    if (!self) co_return;
    if (const auto image = co_await self->thumbnails_->image(w.id, false))
      pictures.push_back({screenFrame(w.frame), *image});
  }
  WindowAnimator* self = weak.get();
  // A show meanwhile took the pid out: the app stays as it is.
  if (!self || !self->pendingHides.erase(pid)) co_return;
  self->startHide(app, std::move(pictures), into);
}

void WindowAnimator::startHide(const platform::RunningApplicationRef& app,
                               std::vector<Picture> pictures, base::Rect into) {
  if (pictures.empty()) {
    app->hide();
    return;
  }
  OverlayWindow& panel = overlay(into);
  auto flight = std::make_shared<Flight>();
  flight->overlay = &panel;
  for (const Picture& p : pictures)
    flight->layers.push_back(panel.addPicture(thumbnails_->drawable(p.image), p.frame, 1.0));
  flight->pictures = std::move(pictures);
  flight->phase = Phase::hiding;
  const std::int32_t pid = LostPIDs::pid(*app);
  flights[pid] = flight;
  app->hide();
  fly(flight, app, true, into);
}

bool WindowAnimator::show(const platform::RunningApplicationRef& app, base::Rect from) {
  expectMainThread("WindowAnimator.show");
  if (!app) return false;
  const std::int32_t pid = LostPIDs::pid(*app);
  if (pendingHides.erase(pid)) return true;
  if (const auto it = flights.find(pid); it != flights.end()) {
    fly(it->second, app, false, from);
    return true;
  }
  if (!hasOpenWindow(freshWindows(pid))) {
    hiddenPictures.erase(pid);
    return false;
  }
  if (const auto kept = hiddenPictures.find(pid);
      kept != hiddenPictures.end() && !kept->second.empty()) {
    OverlayWindow& panel = overlay(from);
    auto flight = std::make_shared<Flight>();
    flight->overlay = &panel;
    flight->pictures = std::move(kept->second);
    hiddenPictures.erase(kept);
    for (const Picture& p : flight->pictures)
      flight->layers.push_back(
          panel.addPicture(thumbnails_->drawable(p.image), iconTarget(p, from), kHiddenOpacity));
    flight->phase = Phase::showing;
    flights[pid] = flight;
    fly(flight, app, false, from);
    return true;
  }
  app->unhide();
  app->activate(false);
  lastActivation = Activation{pid, base::Date::now()};
  return true;
}

void WindowAnimator::fly(const std::shared_ptr<Flight>& flight,
                         const platform::RunningApplicationRef& app, bool hiding,
                         base::Rect iconRect) {
  const int leg = ++flight->leg;
  flight->phase = hiding ? Phase::hiding : Phase::showing;

  std::vector<base::Rect> targets;
  for (const Picture& p : flight->pictures)
    targets.push_back(hiding ? iconTarget(p, iconRect) : p.frame);
  std::optional<base::Rect> start;
  if (!flight->pictures.empty())
    start =
        hiding ? flight->pictures.front().frame : iconTarget(flight->pictures.front(), iconRect);

  freeze(flight->layers);
  OverlayWindow& panel = *flight->overlay;
  const double factor =
      panel.durationFactor(flight->layers.empty() ? nullptr : flight->layers.front().get(), start,
                           targets.empty() ? std::nullopt : std::optional(targets.front()));
  const double duration = kLegDuration * factor;
  const ui::TimingFunction timing =
      hiding ? ui::TimingFunction::easeIn() : ui::TimingFunction::easeOut();
  const double opacity = hiding ? kHiddenOpacity : 1.0;
  const std::int32_t pid = LostPIDs::pid(*app);

  ui::Transaction tx;
  // The completion holds its own flight, so a flight that `flights` no
  // longer holds still lands; the transaction lets the block go once it ran.
  tx.setCompletionBlock([weak = weak_.weak(), flight, leg, hiding, pid, app] {
    if (WindowAnimator* self = weak.get()) self->land(flight, leg, hiding, pid, app);
  });
  const base::Point origin = panel.frame().origin;
  for (std::size_t i = 0; i < std::min(flight->layers.size(), targets.size()); ++i) {
    ui::Layer& layer = *flight->layers[i];
    const base::Rect target = targets[i].offsetBy(-origin.x, -origin.y);
    OverlayWindow::movePicture(layer, target, opacity, duration, timing);
  }
  tx.commit();
}

void WindowAnimator::land(const std::shared_ptr<Flight>& flight, int leg, bool hiding,
                          std::int32_t pid, const platform::RunningApplicationRef& app) {
  if (flight->leg != leg) return;
  if (hiding) return finish(flight, pid);
  app->unhide();
  app->activate(false);
  lastActivation = Activation{pid, base::Date::now()};
  if (const auto bundle = app->bundleURL(); bundle && !hasOpenWindow(freshWindows(pid))) {
    openApplication(*bundle);
    reopens[pid] = base::Date::now();
  }
  flight->phase = Phase::settling;
  base::runOnMain(settle(weak_.weak(), flight, leg, pid));
}

base::Task<void> WindowAnimator::settle(base::WeakPtr<WindowAnimator> weak,
                                        std::shared_ptr<Flight> flight, int leg, std::int32_t pid) {
  co_await base::sleep(base::Seconds(kSettle));
  WindowAnimator* self = weak.get();
  if (self && flight->leg == leg) self->finish(flight, pid);
}

void WindowAnimator::finish(const std::shared_ptr<Flight>& flight, std::int32_t pid) {
  flight->overlay->removePictures(flight->layers);
  if (const auto it = flights.find(pid); it != flights.end() && it->second == flight)
    flights.erase(it);
  if (flight->phase == Phase::hiding) hiddenPictures[pid] = flight->pictures;
  if (onLand) onLand();
}

void WindowAnimator::appDidUnhide(const platform::RunningApplicationRef& app) {
  expectMainThread("WindowAnimator.appDidUnhide");
  if (!app) return;
  const std::int32_t pid = LostPIDs::pid(*app);
  const auto it = flights.find(pid);
  if (it != flights.end() && it->second->phase == Phase::hiding) {
    if (const auto reopened = reopens.find(pid);
        reopened != reopens.end() &&
        base::Date::now().timeIntervalSince(reopened->second) < base::Seconds(kReopenEcho)) {
      app->hide();
      return;
    }
  }
  if (it == flights.end()) hiddenPictures.erase(pid);
}

}  // namespace strandle
