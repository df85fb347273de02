#pragma once
// The simulated update framework: a scripted feed. A scenario makes an
// update available ("offerUpdate"), found either by a scheduled check (with
// or without immediate focus) or by a check the user asked for; the
// framework then asks the program's user-driver delegate what it asks on a
// real Mac and records whether it showed the update itself. The user's
// attention to the update and the end of the session are scripted too.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/updates.h"
#include "sim/mac.h"

namespace sim {

class SimUpdaterController;

class SimUpdateFramework : public platform::UpdateFramework {
 public:
  explicit SimUpdateFramework(SimulatedMac& mac) : mac_(mac) {}
  std::shared_ptr<platform::UpdaterController> makeStandardController(
      bool startingUpdater, platform::UpdateUserDriverDelegate* userDriverDelegate) override;

  // --- The script ---
  // A check finds `update`: a scheduled one unless `userInitiated`.
  void offer(const platform::UpdateItem& update, bool immediateFocus, bool userInitiated = false);
  void userAttention();
  void finishSession();

  // --- Records ---
  int controllersMade = 0;
  int userChecks = 0;
  // Updates the framework showed in its own window.
  std::vector<std::string> shown;
  std::optional<platform::UpdateItem> current;
  bool started() const { return delegate_ != nullptr; }

 private:
  friend class SimUpdaterController;
  SimulatedMac& mac_;
  platform::UpdateUserDriverDelegate* delegate_ = nullptr;
  bool automatic_ = true;
  std::optional<base::Date> lastCheck_;
};

}  // namespace sim
