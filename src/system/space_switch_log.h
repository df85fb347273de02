#pragma once
// The Space-switch log: what each part of the program decided during a Space
// switch, written to the unified log (category "SpaceSwitch") as
// "+<ms>ms <tag>: <text>" lines, only inside a switch timeline of the switch
// clock, between "──── switch timeline starts" and "──── switch timeline
// ends". While a timeline is open a display link samples the bars every
// frame and writes each change of a bar's drawn state and every frame gap
// over 50 ms. Started once by the bar controller; it then also hears the
// workspace's Space changes and app activations and the screen changes, and
// starts the Space poll.
//
// `note` may be called from any thread; everything else runs on the main
// thread, on the one shared instance.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/observable.h"
#include "platform/workspace.h"
#include "system/switch_clock.h"

namespace ui {
class DisplayLink;
}

namespace strandle {

class SpaceSwitchLog {
 public:
  // One bar as it is drawn now; the bar controller fills it.
  struct BarState {
    std::uint32_t display = 0;
    double drop = 0;  // points the content is drawn below its resting place
    float opacity = 1;
    bool isOnScreen = false;
    bool isWanted = false;
    friend bool operator==(const BarState&, const BarState&) = default;
  };
  using BarReader = std::function<std::vector<BarState>()>;

  SpaceSwitchLog();
  ~SpaceSwitchLog();
  SpaceSwitchLog(const SpaceSwitchLog&) = delete;
  SpaceSwitchLog& operator=(const SpaceSwitchLog&) = delete;

  // The process's log.
  static SpaceSwitchLog& shared();

  // Writes "+<ms>ms <tag>: <text>" when the clock allows it. Any thread.
  static void note(const std::string& tag, const std::string& text, SwitchClock::Kind kind);

  // Keeps the bar reader, observes the notifications, writes
  // "started; <screens>" and starts the Space poll. Later calls do nothing.
  void start(BarReader readBars);

  // The notification handlers.
  void spaceChanged();
  void appActivated(const platform::WorkspaceNotification& notification);
  void screensChanged();

  // Starts the frame sampler unless it runs.
  void startFrames();
  // The display link's action.
  void frameDrawn();

  // "display 1 1512×982 at (0, 0), Dock strip 74.0 pt; …"
  std::string screensDescription() const;

  bool isSampling() const { return displayLink_ != nullptr; }

 private:
  BarReader readBars_;
  bool started_ = false;
  std::unique_ptr<ui::DisplayLink> displayLink_;
  std::vector<BarState> lastBars_;
  double lastFrame_ = 0;
  base::Subscription workspaceObserver_;
  base::Subscription screensObserver_;
};

}  // namespace strandle
