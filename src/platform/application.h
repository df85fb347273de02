#pragma once
// The program's own application object (NSApplication.shared): its delegate
// hears that launching finished, that the user opened the running program
// again, and that it is about to terminate; the program asks it to
// terminate, to activate itself, or to change its activation policy. Its
// effective appearance is the system's light or dark appearance, which the
// program's views draw in.

#include <functional>
#include <optional>

#include "base/observable.h"
#include "platform/appearance.h"
#include "platform/workspace.h"

namespace platform {

// The system's panels that the program shows as windows of its own.
enum class SystemPanel { colorPanel, openPanel, savePanel, quickLook };

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching() {}
  // Returns whether the system should go on with its own reopen handling.
  virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) {
    (void)hasVisibleWindows;
    return true;
  }
  virtual void applicationWillTerminate() {}
};

class Application {
 public:
  virtual ~Application() = default;
  // Not owned; the delegate outlives the application's run.
  virtual void setDelegate(ApplicationDelegate* delegate) = 0;
  virtual ApplicationDelegate* delegate() = 0;
  // NSApp.terminate(nil): the delegate's applicationWillTerminate runs, then the run ends.
  virtual void terminate() = 0;
  virtual bool isTerminating() = 0;
  virtual void activate(bool ignoringOtherApps) = 0;
  virtual bool isActive() = 0;
  // Whether a window of the program is key or runs modally now.
  virtual bool hasKeyOrModalWindow() { return false; }
  // NSApp.modalWindow: whether a window of the program runs modally now.
  virtual bool hasModalWindow() { return false; }
  // Which of the system's panels the program's window `windowNumber` is (a
  // test of the window's class); none for every other window.
  virtual std::optional<SystemPanel> systemPanel(int windowNumber) {
    (void)windowNumber;
    return std::nullopt;
  }
  virtual void setActivationPolicy(ActivationPolicy policy) = 0;
  virtual ActivationPolicy activationPolicy() = 0;
  // NSApp.effectiveAppearance, and its changes (key-value observed), heard
  // on the main thread.
  virtual Appearance effectiveAppearance() { return Appearance::aqua; }
  [[nodiscard]] virtual base::Subscription observeEffectiveAppearance(std::function<void()>) {
    return {};
  }
};

}  // namespace platform
