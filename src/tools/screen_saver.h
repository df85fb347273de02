#pragma once
// Starts the system's screen saver on the user's request and keeps the Mac
// from idle system sleep while it runs, so that apps go on running under it.
// It also follows runs that the system starts by itself (through the
// screen saver's distributed notifications) and holds the same assertion
// during them, once the engine's process is seen to run. At most one assertion ("Strandle keeps
// apps running under the screen saver") is held; it goes at the stop notification, or 5 s after a
// start request when the screen saver has not said it runs by then. Main thread only.

#include <optional>
#include <vector>

#include "base/observable.h"
#include "base/run_loop.h"
#include "base/task.h"
#include "base/time.h"
#include "base/weak.h"
#include "platform/power.h"

namespace strandle {

class ScreenSaver {
 public:
  static constexpr const char* kEnginePath = "/System/Library/CoreServices/ScreenSaverEngine.app";
  static constexpr const char* kDidStart = "com.apple.screensaver.didstart";
  static constexpr const char* kDidStop = "com.apple.screensaver.didstop";
  static constexpr const char* kAssertionName =
      "Strandle keeps apps running under the screen saver";
  static constexpr base::Seconds kStartCheck{5.0};
  // While it runs, how often the engine's process is looked for: a stop
  // notice that never came must not keep the assertion for good.
  static constexpr base::Seconds kRunningCheck{60.0};

  // Whether the screen saver's engine runs now. Any process may post the
  // start notice, so the notice alone does not count.
  static bool engineRuns();

  // Starts observing the screen saver's notifications.
  ScreenSaver();
  ~ScreenSaver();
  ScreenSaver(const ScreenSaver&) = delete;
  ScreenSaver& operator=(const ScreenSaver&) = delete;

  // Whether the screen saver runs, as its notifications last said.
  base::Observable<bool> isRunning{false};

  // Takes the assertion, opens the screen saver and gives the assertion
  // back after 5 s unless the screen saver runs by then.
  void start();

  // The system-sleep assertion held now.
  std::optional<platform::IOPMAssertionID> assertion() const { return assertion_; }

 private:
  void didStart();
  void didStop();
  void takeAssertion();
  // Five seconds after a start request: a screen saver that has not come by
  // then never will, and the assertion must not outlive it.
  static base::Task<void> releaseUnlessRunning(base::WeakPtr<ScreenSaver> self);

  std::optional<platform::IOPMAssertionID> assertion_;
  std::optional<base::Timer> runningCheck_;
  std::vector<base::Subscription> observers_;
  base::WeakPtrFactory<ScreenSaver> weak_{this};
};

}  // namespace strandle
