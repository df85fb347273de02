#pragma once
// The live window of `strandle --window`: the simulated displays side by
// side, scaled to fit. It keeps what it drew and draws again only the parts
// of the displays it is told changed; between draws the live loop sleeps in
// `wait` until an event or its next timer. Mouse moves, clicks, right clicks
// and drags go to the simulated pointer; closing the window asks Strandle to
// quit. Owned by the runner, on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/host_platform.h"
#include "main/live_damage.h"
#include "main/user_actions.h"

namespace strandle {

class LiveWindow {
 public:
  // Nothing, with `error` set, when there is no display to open it on.
  static std::unique_ptr<LiveWindow> open(std::string& error);
  virtual ~LiveWindow() = default;

  // Lays out the displays of the Mac (call again when they change); true
  // when the layout changed, so that everything must be drawn again.
  virtual bool attach(HostPlatform& host) = 0;
  // Hands the window's events to `actions`, setting `handled` when there was
  // one; false once the window was closed.
  virtual bool pumpEvents(UserActions& actions, bool& handled) = 0;
  // Draws these parts of the displays again and shows the window.
  virtual void draw(const std::vector<LiveDamage::Damage>& damage) = 0;
  // Sleeps until an event arrives or `seconds` passed (for good when absent).
  virtual void wait(std::optional<double> seconds) = 0;
  // Frames per second worth drawing.
  virtual int refreshRate() const = 0;
};

}  // namespace strandle
