/*
 * Records each Apple event and passes it to a function, supplied by the simulated Mac, that
 * decides whether the target takes it. Recording comes first, so refused events are listed too.
 */
#include "sim/apple_events.h"

#include <filesystem>

#include "platform/file_tree.h"
#include "sim/mac.h"
#include "sim/services.h"
#include "ui/outside_app_file_limit.h"

namespace sim {

// The highest byte comes first: 0x656D7074 gives "empt".
std::string SimAppleEvents::fourChars(std::uint32_t code) {
  return {char(code >> 24), char((code >> 16) & 0xFF), char((code >> 8) & 0xFF), char(code & 0xFF)};
}

bool SimAppleEvents::send(const std::string& bundleIdentifier, std::uint32_t eventClass,
                          std::uint32_t eventID) {
  const Sent event{bundleIdentifier, fourChars(eventClass), fourChars(eventID)};
  sent.push_back(event);
  return deliver_ && deliver_(event);
}

platform::AppleEvents& SimulatedMac::appleEvents() {
  // Made on first use and then kept, so the record grows across calls.
  if (!appleEvents_)
    appleEvents_ = std::make_unique<SimAppleEvents>([this](const SimAppleEvents::Sent& e) {
      const AppState* target = app(e.bundle);
      if (!target || !target->running ||
          permissions().automation(e.bundle, false) != platform::AutomationConsent::granted)
        return false;
      if (e.bundle == "com.apple.finder" && e.eventClass == "fndr" && e.eventID == "empt") {
        // The Finder empties the Trash: everything in it goes for good,
        // opened in the Finder's process, not under the app's limit.
        namespace fs = std::filesystem;
        const ui::OutsideAppFileLimit room;
        std::error_code ec;
        // With ec, a Trash that can't be opened gives an empty loop instead of an exception, and
        // the event still counts as delivered.
        for (const auto& entry : fs::directory_iterator(fs::path(home()) / ".Trash", ec))
          platform::removeItem(entry.path().string());
      }
      return true;
    });
  return *appleEvents_;
}

}  // namespace sim
