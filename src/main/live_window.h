#pragma once
// The live window of `strandle --window`: the simulated displays side by
// side, scaled to fit, redrawn at the fastest display's refresh while
// something changes. Mouse moves, clicks, right clicks and drags go to the
// simulated pointer; closing the window asks Strandle to quit.

#include <memory>
#include <string>

#include "main/host_platform.h"
#include "main/user_actions.h"

namespace strandle {

class LiveWindow {
 public:
  // Nothing, with `error` set, when there is no display to open it on.
  static std::unique_ptr<LiveWindow> open(std::string& error);
  virtual ~LiveWindow() = default;

  // Lays out the displays of the Mac (call again when they change).
  virtual void attach(HostPlatform& host) = 0;
  // Hands the window's events to `actions`; false once the window was closed.
  virtual bool pumpEvents(UserActions& actions) = 0;
  // Draws the displays again.
  virtual void draw() = 0;
  // Waits for an event for at most `seconds`.
  virtual void wait(double seconds) = 0;
  // Frames per second worth drawing.
  virtual int refreshRate() const = 0;
};

}  // namespace strandle
