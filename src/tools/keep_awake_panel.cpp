#include "tools/keep_awake_panel.h"

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "tools/keep_awake_view.h"

namespace strandle {

KeepAwakePanel::KeepAwakePanel() = default;

KeepAwakePanel::~KeepAwakePanel() {
  monitors_.clear();
}

void KeepAwakePanel::toggle(base::Rect at) {
  expectMainThread("KeepAwakePanel.toggle");
  if (isOpen.get()) return close();
  // The click on the tile that has just closed the panel must not reopen it.
  if (base::isLessThanAgo(closedByClick, kReopenGuard)) return;
  anchor = at;
  isOpen.set(true);
  panel().present(at);
  installMonitors();
}

void KeepAwakePanel::close() {
  expectMainThread("KeepAwakePanel.close");
  if (!isOpen.get()) return;
  isOpen.set(false);
  if (panel_) panel_->orderOut();
  monitors_.clear();
}

FloatingPanel& KeepAwakePanel::panel() {
  if (!panel_) {
    const KeepAwakeView content{&keepAwake_, &screenSaver_, this, tint};
    panel_ = std::make_unique<FloatingPanel>("keepAwake", content.body());
  }
  return *panel_;
}

void KeepAwakePanel::installMonitors() {
  if (!monitors_.empty()) return;
  auto& events = platform::Platform::current().events();
  const platform::EventMask mask = platform::eventMask(platform::EventType::leftMouseDown) |
                                   platform::eventMask(platform::EventType::rightMouseDown);
  // A click in another application closes the panel without arming the guard.
  if (auto m = events.addGlobalMonitor(mask, [self = weak_.weak()](const platform::Event&) {
        base::performOnMainThread([self] {
          if (KeepAwakePanel* p = self.get()) p->close();
        });
      }))
    monitors_.push_back(std::move(m));
  if (auto m = events.addLocalMonitor(
          mask, [self = weak_.weak()](const platform::Event& e) -> std::optional<platform::Event> {
            KeepAwakePanel* p = self.get();
            if (!p || !p->panel_) return e;
            if (e.windowNumber && *e.windowNumber == p->panel_->windowNumber()) return e;
            p->closedByClick = base::Date::now();
            p->close();
            return e;
          }))
    monitors_.push_back(std::move(m));
}

}  // namespace strandle
