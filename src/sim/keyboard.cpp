// The program as the user reaches it: keys pressed while it is the active
// app reach its key window first, then its local monitors (while another app
// is in front, the global monitors see them); a click on its Dock icon while
// it runs activates it and asks its delegate to reopen.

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
  flags |= heldModifiers_;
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

void SimulatedMac::reopen() {
  setFrontmost(ownPid_);
  bool visible = false;
  for (const auto& [number, e] : ownWindows_) visible = visible || (e.orderedIn && e.state.visible);
  if (auto* delegate = application_->delegate()) delegate->applicationShouldHandleReopen(visible);
}

}  // namespace sim
