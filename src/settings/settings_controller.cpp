#include "settings/settings_controller.h"

#include <utility>

#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "settings/settings_view.h"

namespace strandle {

SettingsController::SettingsController(SettingsServices services)
    : services_(std::move(services)) {}

SettingsController::~SettingsController() = default;

void SettingsController::toggle(base::Rect at) {
  expectMainThread("SettingsController.toggle");
  if (isOpen.get()) return close();
  if (OutsideClickCloser::holdsBack(closedByClick)) return;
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
  closer_.remove();
}

bool SettingsController::isPickerWindow(int windowNumber) {
  const auto panel = platform::Platform::current().application().systemPanel(windowNumber);
  return panel == platform::SystemPanel::colorPanel || panel == platform::SystemPanel::openPanel ||
         panel == platform::SystemPanel::savePanel;
}

FloatingPanel& SettingsController::panel() {
  if (!panel_) {
    panel_ = std::make_unique<FloatingPanel>("settings", SettingsView{this}.body(), true);
    panel_->onScreenLost = [this] { close(); };
  }
  return *panel_;
}

void SettingsController::installMonitors() {
  if (!platform::Platform::isInstalled()) return;
  const base::WeakPtr<SettingsController> weak = weakFactory_.weak();
  // A click in another application only closes the panel; one in the
  // program's own windows outside the panel closes it and is remembered.
  closer_.install({[weak] {
                     if (SettingsController* self = weak.get()) self->close();
                   },
                   [weak](const platform::Event& e) {
                     SettingsController* self = weak.get();
                     if (!self) return;
                     const int own = self->panel_ ? self->panel_->windowNumber() : 0;
                     if (e.windowNumber && *e.windowNumber == own) return;
                     if (e.windowNumber && isPickerWindow(*e.windowNumber)) return;
                     self->closedByClick = base::Date::now();
                     self->close();
                   }});
}

}  // namespace strandle
