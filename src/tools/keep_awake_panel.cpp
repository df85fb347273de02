/*
 * Builds the tool's floating panel on first use and passes each toggle and close on to the shared
 * panel toggle.
 */
#include "tools/keep_awake_panel.h"

#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "tools/keep_awake_view.h"

namespace strandle {

KeepAwakePanel::KeepAwakePanel()
    : toggle_({isOpen, closedByClick, anchor},
              {.make =
                   [this] {
                     const KeepAwakeView content{&keepAwake_, &screenSaver_, this, tint};
                     return std::make_unique<FloatingPanel>("keepAwake", content.body());
                   },
               .close = [this] { close(); }}) {}

// Defaulted here because the header only declares FloatingPanel.
KeepAwakePanel::~KeepAwakePanel() = default;

void KeepAwakePanel::toggle(base::Rect at) {
  expectMainThread("KeepAwakePanel.toggle");
  // False when this call is to show nothing, as after closing an open panel.
  if (!toggle_.opens(at)) return;
  panel().present(at);
  toggle_.installMonitors();
}

void KeepAwakePanel::close() {
  expectMainThread("KeepAwakePanel.close");
  toggle_.close();
}

}  // namespace strandle
