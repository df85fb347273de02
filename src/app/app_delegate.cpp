#include "app/app_delegate.h"

#include "app/app_controller.h"
#include "base/main_thread.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "system/diagnostics.h"
#include "system/window_presence.h"

namespace strandle {

namespace {

// The default time-out of every message to another app: a hung app holds
// up one read or action for at most half a second. Set before the
// controller is made, since the model reads the windows (and asks the apps
// about them) while it is built.
void boundMessagesToOtherApps() {
  auto& accessibility = platform::Platform::current().accessibility();
  accessibility.setMessagingTimeout(accessibility.createSystemWide(),
                                    WindowPresence::kMessagingTimeout);
}

}  // namespace

AppDelegate::AppDelegate() {
  expectMainThread("AppDelegate.init");
  boundMessagesToOtherApps();
  controller_ = base::makeMainThreadUnique<AppController>();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
  expectMainThread("applicationDidFinishLaunching");
  boundMessagesToOtherApps();
  Diagnostics::start();
  controller_->start();
  fonts_.start();
}

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/) {
  expectMainThread("applicationShouldHandleReopen");
  if (controller_->mode() == BarMode::systemDock) controller_->useMorvane();
  return false;
}

void AppDelegate::applicationWillTerminate() {
  expectMainThread("applicationWillTerminate");
  controller_->terminate();
}

}  // namespace strandle
