/*
 * Keeps the widgets panel in step with the desktop while it is open. toggle() starts
 * refreshLoop(), which runs refreshOnce() about once a second: list the windows, picture each, put
 * the result into the model, present the panel. remove() runs a pass of its own beside that loop
 * and shares `removing_` and `listDate_` with it, so the two can interleave wherever one is
 * suspended. The coroutines hold a weak pointer and fetch the controller anew after a wait, since
 * it may be gone by then.
 */
#include "tools/widget_controller.h"

#include <algorithm>
#include <utility>

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "tools/widgets_view.h"
#include "ui/animation.h"

namespace strandle {

namespace {

// No date counts as too long ago: the first pass lists, and so does the pass after removalEnded()
// has cleared the date.
bool isLonger(const std::optional<base::Date>& since, base::Seconds limit) {
  return !since || base::Date::now().sinceReferenceDate - since->sinceReferenceDate > limit.count();
}

// Lists of different length are unequal. Names and pictures are left out, so a pass that brings
// only new pictures does not present a visible panel again.
bool sameFrames(const std::vector<DesktopWidget>& a, const std::vector<DesktopWidget>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const DesktopWidget& x, const DesktopWidget& y) { return x.frame == y.frame; });
}

// Parameters, not captures: the blocking work runs on a thread of its own.
base::Task<bool> removeOffMain(std::function<bool(const DesktopWidget&)> removeOne,
                               DesktopWidget widget) {
  co_return removeOne&& removeOne(widget);
}

base::Task<void> editOffMain(std::function<bool()> edit) {
  if (edit) edit();
  co_return;
}

}  // namespace

WidgetSource WidgetSource::system() {
  return {[] { return desktop_widgets::list(); },
          [](WidgetEntry e) { return desktop_widgets::captureImage(std::move(e)); },
          [](const DesktopWidget& w) { return desktop_widgets::remove(w); },
          [] { return desktop_widgets::editWidgets(); }};
}

WidgetController::WidgetController(WidgetSource source)
    : source_(std::move(source)),
      toggle_({model.isOpen, closedByClick, anchor}, {.make =
                                                          [this] {
                                                            const WidgetsView content{&model, this};
                                                            return std::make_unique<FloatingPanel>(
                                                                "widgets", content.body());
                                                          },
                                                      .close = [this] { close(); }}) {}

WidgetController::~WidgetController() {
  if (refresh_) refresh_->cancel();
}

void WidgetController::toggle(base::Rect at) {
  expectMainThread("WidgetController.toggle");
  if (!toggle_.opens(at)) return;
  toggle_.installMonitors();
  // Before the first pass there is nothing to show: the pass presents it.
  if (model.hasLooked) panel().present(anchor);
  // Cancelled first: otherwise a loop still running would go on beside the new one.
  if (refresh_) refresh_->cancel();
  refresh_ = base::runOnMain(refreshLoop(weak_.weak()));
}

void WidgetController::close() {
  expectMainThread("WidgetController.close");
  if (refresh_) {
    refresh_->cancel();
    refresh_.reset();
  }
  toggle_.close();
}

base::Task<void> WidgetController::refreshLoop(base::WeakPtr<WidgetController> self) {
  while (!base::isCancelled()) {
    co_await refreshOnce(self);
    if (base::isCancelled() || !self.get()) break;
    // The wait starts when the pass has ended, so passes of 0.4 s each begin 1.4 s apart.
    co_await base::sleep(kRefreshInterval);
  }
}

base::Task<void> WidgetController::refreshOnce(base::WeakPtr<WidgetController> self) {
  WidgetController* c = self.get();
  if (!c) co_return;
  ++c->passes_;
  if (isLonger(c->listDate_, kListReuse)) {
    // Copied, like `capture` below, so that the function outlives the controller should that go
    // during the wait.
    auto listing = c->source_.list;
    std::vector<WidgetEntry> listed;
    if (listing) listed = co_await listing();
    if (!(c = self.get())) co_return;
    c->windows_ = std::move(listed);
    c->listDate_ = base::Date::now();
    // Removals that took effect are forgotten; one that said it worked but
    // whose window is still there after a while did not: it shows again.
    for (auto it = c->removing_.begin(); it != c->removing_.end();) {
      const bool listed =
          std::any_of(c->windows_.begin(), c->windows_.end(),
                      [&](const WidgetEntry& e) { return e.windowID == it->first; });
      // A pending removal has no date and so is not overdue. One accepted at 10 s keeps its window
      // hidden when a list read at 12 s still has it; a list read at 16 s that still has it drops
      // the entry.
      const bool overdue = it->second && !base::isLessThanAgo(it->second, kRemovalWait);
      it = !listed || overdue ? c->removing_.erase(it) : std::next(it);
    }
  }
  // A copy: a pass started by remove() may replace `windows_` while this one waits for a picture.
  const std::vector<WidgetEntry> entries = c->windows_;
  auto capture = c->source_.capture;
  std::vector<DesktopWidget> fresh;
  for (const WidgetEntry& entry : entries) {
    if (!(c = self.get())) co_return;
    if (c->removing_.count(entry.windowID)) continue;
    // Read before the wait; a failed capture then keeps the last picture instead of blanking the
    // tile.
    std::optional<ui::Bitmap> previous;
    for (const DesktopWidget& old : c->model.widgets)
      if (old.id == entry.windowID) previous = old.image;
    std::optional<ui::Bitmap> picture;
    if (capture) picture = co_await capture(entry);
    if (!picture) picture = std::move(previous);
    fresh.push_back({entry.windowID, entry.frame, entry.name, entry.appID, std::move(picture)});
  }
  if (!(c = self.get())) co_return;
  // Closed while the pass waited: its widgets are dropped.
  if (!c->model.isOpen.get()) co_return;
  // Worked out before the next two lines overwrite what it compares. `hasLooked` is set ahead of
  // setWidgets(), whose signal makes the view read it.
  const bool changed = !c->model.hasLooked || !sameFrames(fresh, c->model.widgets);
  c->model.hasLooked = true;
  c->setWidgets(std::move(fresh));
  if (changed || !c->panel().isVisible()) c->panel().present(c->anchor);
}

void WidgetController::setWidgets(std::vector<DesktopWidget> widgets) {
  model.widgets = std::move(widgets);
  model.changed.emit();
}

void WidgetController::remove(const DesktopWidget& chosen) {
  expectMainThread("WidgetController.remove");
  // A copy: `chosen` may be an element of the list changed below.
  const DesktopWidget widget = chosen;
  // Marked pending before the list changes, so that the check in refreshOnce() skips the window
  // while it is still listed.
  removing_[widget.id] = std::nullopt;
  ui::withAnimation(ui::Animation::spring(0.25, 0.85), [&] {
    std::vector<DesktopWidget> left = model.widgets;
    std::erase_if(left, [id = widget.id](const DesktopWidget& w) { return w.id == id; });
    setWidgets(std::move(left));
  });
  if (toggle_.panelIfMade() && model.isOpen.get()) panel().present(anchor);
  // The lambda captures nothing: its closure is gone after this statement while the coroutine goes
  // on, whereas parameters live in the coroutine's frame.
  base::runOnMain([](base::WeakPtr<WidgetController> self, DesktopWidget widget,
                     std::function<bool(const DesktopWidget&)> removeOne) -> base::Task<void> {
    const auto task = base::detached(base::QoS::userInitiated, removeOffMain(removeOne, widget));
    const bool accepted = co_await task.value();
    if (WidgetController* c = self.get()) c->removalEnded(widget.id, accepted);
    co_await refreshOnce(self);
  }(weak_.weak(), widget, source_.remove));
}

// A pass may already have forgotten the entry, hence find() and not [], which would bring it back.
// Clearing the list date makes the refreshOnce() that follows in remove() list again, so a refused
// widget reappears without waiting out the 3 s.
void WidgetController::removalEnded(std::uint32_t id, bool accepted) {
  if (!accepted) {
    removing_.erase(id);
  } else if (auto it = removing_.find(id); it != removing_.end()) {
    it->second = base::Date::now();
  }
  listDate_.reset();
}

void WidgetController::openApp(const DesktopWidget& widget) {
  expectMainThread("WidgetController.openApp");
  const std::optional<std::string> app = widget.appID;
  close();
  if (!app) return;
  auto& workspace = platform::Platform::current().workspace();
  if (auto path = workspace.urlForApplication(*app))
    workspace.openApplication(*path, platform::OpenConfiguration{}, nullptr);
}

void WidgetController::editWidgets() {
  expectMainThread("WidgetController.editWidgets");
  close();
  base::detached(base::QoS::userInitiated, editOffMain(source_.editWidgets));
}

}  // namespace strandle
