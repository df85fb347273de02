#include "settings/settings_controller.h"

#include <utility>

#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "settings/settings_view.h"

namespace strandle {

namespace {

constexpr base::Seconds kReopenGuard{0.3};

constexpr platform::EventMask kMouseDowns =
    platform::eventMask(platform::EventType::leftMouseDown) |
    platform::eventMask(platform::EventType::rightMouseDown);

}  // namespace

SettingsController::SettingsController(SettingsServices services)
    : services_(std::move(services)) {}

SettingsController::~SettingsController() = default;

void SettingsController::toggle(base::Rect at) {
  expectMainThread("SettingsController.toggle");
  if (isOpen.get()) return close();
  if (base::isLessThanAgo(closedByClick, kReopenGuard)) return;
  anchor = at;
  isOpen.set(true);
  panel().present(at);
  installMonitors();
}

void SettingsController::close() {
  expectMainThread("SettingsController.close");
  if (!isOpen.get()) return;
  isOpen.set(false);
  if (panel_) panel_->orderOut();
  monitors_.clear();
}

FloatingPanel& SettingsController::panel() {
  if (!panel_)
    panel_ = std::make_unique<FloatingPanel>("settings", SettingsView{this}.body(), true);
  return *panel_;
}

void SettingsController::installMonitors() {
  if (!monitors_.empty() || !platform::Platform::isInstalled()) return;
  auto& events = platform::Platform::current().events();
  const base::WeakPtr<SettingsController> weak = weakFactory_.weak();
  // A click in another application only closes the panel.
  if (auto global = events.addGlobalMonitor(kMouseDowns, [weak](const platform::Event&) {
        if (SettingsController* self = weak.get()) self->close();
      }))
    monitors_.push_back(std::move(global));
  // A click in one of the program's own windows outside the panel closes it
  // and is remembered; the event always goes on to its target.
  if (auto local = events.addLocalMonitor(
          kMouseDowns, [weak](const platform::Event& e) -> std::optional<platform::Event> {
            SettingsController* self = weak.get();
            if (!self) return e;
            const int own = self->panel_ ? self->panel_->windowNumber() : 0;
            if (e.windowNumber && *e.windowNumber == own) return e;
            if (e.windowNumber && self->isPickerWindow && self->isPickerWindow(*e.windowNumber))
              return e;
            self->closedByClick = base::Date::now();
            self->close();
            return e;
          }))
    monitors_.push_back(std::move(local));
}

}  // namespace strandle
