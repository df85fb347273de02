/*
 * Opens and closes the settings panel by giving `PanelToggle` the controller's public state and
 * three callbacks. `PanelToggle` decides whether a toggle opens; this code then presents the panel
 * and installs the monitors. Both entry points check that they run on the main thread.
 */
#include "settings/settings_controller.h"

#include <utility>

#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "settings/settings_view.h"

namespace strandle {

// The callbacks capture `this`, so the controller has to stay at one address, which its deleted
// copying ensures.
SettingsController::SettingsController(SettingsServices services)
    : services_(std::move(services)),
      toggle_({isOpen, closedByClick, anchor},
              {.make =
                   [this] {
                     return std::make_unique<FloatingPanel>("settings", SettingsView{this}.body(),
                                                            true);
                   },
               .close = [this] { close(); },
               // The colour panel and open and save panels work over the settings.
               .keepsOpen =
                   [](const platform::Event& e) {
                     // An event without a window number does not count as a click in a picker.
                     return e.windowNumber && isPickerWindow(*e.windowNumber);
                   }}) {}

SettingsController::~SettingsController() = default;

void SettingsController::toggle(base::Rect at) {
  expectMainThread("SettingsController.toggle");
  // On false there is nothing left to do here, so neither presenting nor monitors may come before
  // this test.
  if (!toggle_.opens(at)) return;
  toggle_.panel().present(at);
  toggle_.installMonitors();
}

void SettingsController::close() {
  expectMainThread("SettingsController.close");
  toggle_.close();
}

bool SettingsController::isPickerWindow(int windowNumber) {
  const auto panel = platform::Platform::current().application().systemPanel(windowNumber);
  return panel == platform::SystemPanel::colorPanel || panel == platform::SystemPanel::openPanel ||
         panel == platform::SystemPanel::savePanel;
}

}  // namespace strandle
