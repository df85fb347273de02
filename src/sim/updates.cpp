// The simulated update framework.

#include "sim/updates.h"

#include "base/scheduler.h"

namespace sim {

// Plays the update framework's part from scripted calls. offer makes an update current and tells
// the delegate, and userAttention and finishSession carry that session on. Controllers hold just a
// reference to the framework, so they share its settings and it must outlive them.
class SimUpdaterController : public platform::UpdaterController {
 public:
  explicit SimUpdaterController(SimUpdateFramework& framework) : framework_(framework) {}
  void checkForUpdates() override {
    ++framework_.userChecks;
    framework_.lastCheck_ = base::Scheduler::current().date();
    // A user's check shows the update on offer, if any.
    if (framework_.current) framework_.offer(*framework_.current, true, true);
  }
  bool automaticallyChecksForUpdates() const override { return framework_.automatic_; }
  void setAutomaticallyChecksForUpdates(bool checks) override { framework_.automatic_ = checks; }
  std::optional<base::Date> lastUpdateCheckDate() const override { return framework_.lastCheck_; }

 private:
  SimUpdateFramework& framework_;
};

std::shared_ptr<platform::UpdaterController> SimUpdateFramework::makeStandardController(
    bool startingUpdater, platform::UpdateUserDriverDelegate* userDriverDelegate) {
  ++controllersMade;
  // Without startingUpdater, an earlier delegate stays in place.
  if (startingUpdater) delegate_ = userDriverDelegate;
  return std::make_shared<SimUpdaterController>(*this);
}

void SimUpdateFramework::offer(const platform::UpdateItem& update, bool immediateFocus,
                               bool userInitiated) {
  // Stored before the delegate test, so a later check by the user can still present it.
  current = update;
  lastCheck_ = base::Scheduler::current().date();
  if (!delegate_) return;
  bool frameworkShows = true;
  // The delegate may decline just a scheduled update; one the user asked for is shown.
  if (!userInitiated && delegate_->supportsGentleReminders())
    frameworkShows = delegate_->shouldShowScheduledUpdate(update, immediateFocus);
  delegate_->willHandleShowingUpdate(frameworkShows, update);
  if (frameworkShows) shown.push_back(update.displayVersionString);
}

void SimUpdateFramework::userAttention() {
  if (delegate_ && current) delegate_->didReceiveUserAttention(*current);
}

void SimUpdateFramework::finishSession() {
  if (!current) return;
  // Cleared first, so the delegate finds no current update, and a second call returns early.
  current.reset();
  if (delegate_) delegate_->willFinishUpdateSession();
}

}  // namespace sim
