#pragma once
// Update checks through the update framework loaded from the program's
// bundle. Started last at start-up, it makes the framework's standard
// updater controller and answers the framework's user driver: an update
// that a scheduled check found and that the framework will not show itself
// is announced by one user notification (a gentle reminder), and a click on
// that notification starts a check the user asked for. It publishes the
// version on offer for the settings window, which also checks through
// `controller`. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/observable.h"
#include "base/task.h"
#include "base/weak.h"
#include "platform/updates.h"
#include "platform/user_notifications.h"

namespace strandle {

class Updater : public platform::UpdateUserDriverDelegate,
                public platform::UserNotificationCenterDelegate {
 public:
  static constexpr const char* kNotificationIdentifier = "update";
  static constexpr const char* kReminderBody = "Click to see what is new and install it.";

  Updater();
  ~Updater() override;
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Makes the standard controller once; stays inert for good when the bundle
  // has no identifier or names no update feed.
  void start();

  // The display version of the update on offer; observers hear changes only.
  base::Observable<std::optional<std::string>>& availableVersion() { return availableVersion_; }
  // None while not started or unable to start.
  platform::UpdaterController* controller() const { return controller_.get(); }

  // Posts the reminder "Strandle <version> is available".
  void postReminder(const std::string& version);
  // Asks for permission to alert, then adds the request. False when it was
  // not allowed (nothing is posted).
  static base::Task<bool> deliver(platform::NotificationRequest request);

  // --- The framework's user driver ---
  bool supportsGentleReminders() override;
  bool shouldShowScheduledUpdate(const platform::UpdateItem& update, bool immediateFocus) override;
  void willHandleShowingUpdate(bool frameworkShows, const platform::UpdateItem& update) override;
  void didReceiveUserAttention(const platform::UpdateItem& update) override;
  void willFinishUpdateSession() override;

  // --- The notification centre ---
  void didReceiveResponse(const std::string& identifier, std::function<void()> completion) override;
  void willPresent(const platform::NotificationRequest& request,
                   std::function<void(std::uint32_t options)> completion) override;

 private:
  base::Observable<std::optional<std::string>> availableVersion_;
  std::shared_ptr<platform::UpdaterController> controller_;
  bool delegateSet_ = false;
  base::WeakPtrFactory<Updater> weakFactory_{this};
};

}  // namespace strandle
