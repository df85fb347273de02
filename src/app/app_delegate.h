#pragma once
// The application delegate: owns the one application controller for the
// life of the process and hands it the three moments the program reacts to:
// launching has finished, the user opens the running program again, and the
// program is about to terminate.

#include <memory>

#include "app/font_preparation.h"
#include "base/main_thread_release.h"
#include "platform/application.h"

namespace strandle {

class AppController;

class AppDelegate : public platform::ApplicationDelegate {
 public:
  // Bounds the messages to other apps, then builds the whole object graph.
  AppDelegate();
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // Sets the 0.5 s Accessibility time-out, starts the diagnostics and the
  // controller, and readies the panels' fonts in the idle time that follows.
  void applicationDidFinishLaunching() override;
  // In the system-Dock mode, brings the bars back. Always false: the
  // platform does nothing of its own on reopen.
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
  void applicationWillTerminate() override;

  AppController& controller() { return *controller_; }
  const FontPreparation& fontPreparation() const { return fonts_; }

 private:
  // Released on the main thread, like the delegate itself.
  base::MainThreadUnique<AppController> controller_;
  FontPreparation fonts_;
};

}  // namespace strandle
