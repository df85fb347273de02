#include "tools/keep_awake.h"
#include "tools/keep_awake_panel.h"
#include "tools/widget_controller.h"

namespace strandle {

void KeepAwake::stopIdle() {
  idleOn = false;
}

void KeepAwake::stopLid() {
  lidOn = false;
}

KeepAwakePanel::KeepAwakePanel() = default;
WidgetController::WidgetController() = default;

}  // namespace strandle
