#include "app/permissions_window.h"

#include "app/main_thread.h"
#include "platform/application.h"
#include "platform/platform.h"

namespace strandle {

void PermissionsWindow::show() {
  expectMainThread("PermissionsWindow.show");
  ++timesShown_;
  platform::Platform::current().application().activate(true);
}

}  // namespace strandle
