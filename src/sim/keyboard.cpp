// Keys the user presses: while the program is the active app they reach its
// key window first, then the program's local monitors; while another app is
// in front, the global monitors see them.

#include "base/scheduler.h"
#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

std::optional<int> SimulatedMac::keyWindow() const {
  if (!programActive_) return std::nullopt;
  for (int number : ownOrder_) {
    const auto& e = ownWindows_.at(number);
    if (e.orderedIn && e.state.visible && e.state.canBecomeKey) return number;
  }
  return std::nullopt;
}

void SimulatedMac::pressKey(std::uint16_t keyCode, std::uint64_t flags) {
  const auto key = keyWindow();
  if (key && ownWindows_.at(*key).window->performKeyEquivalent(keyCode, flags)) return;
  platform::Event e;
  e.type = platform::EventType::keyDown;
  e.keyCode = keyCode;
  e.modifierFlags = flags;
  e.locationInScreen = pointer_;
  e.windowNumber = key;
  e.timestamp = base::Scheduler::current().now().sinceBoot.count();
  events_->dispatch(e, programActive_);
}

}  // namespace sim
