#pragma once
// The simulated Mac's Apple events: every event sent is recorded (shown in
// the dump as "appleEventsSent"), an event to an app that does not run or
// without the Automation consent is not delivered, and the Finder carries
// out the one event it is sent here, emptying the Trash ('fndr'/'empt').

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/apple_events.h"

namespace sim {

class SimAppleEvents : public platform::AppleEvents {
 public:
  struct Sent {
    std::string bundle;
    std::string eventClass;  // the four characters
    std::string eventID;
  };

  // `deliver` carries an event out at its target and says whether it could.
  explicit SimAppleEvents(std::function<bool(const Sent&)> deliver)
      : deliver_(std::move(deliver)) {}

  bool send(const std::string& bundleIdentifier, std::uint32_t eventClass,
            std::uint32_t eventID) override;

  static std::string fourChars(std::uint32_t code);

  std::vector<Sent> sent;

 private:
  std::function<bool(const Sent&)> deliver_;
};

}  // namespace sim
