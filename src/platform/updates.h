#pragma once
// The update framework that the program loads from its own bundle: a
// standard updater controller, started at once, that checks a feed for new
// versions on its schedule or when the user asks, and shows what it finds
// in windows of its own. The program answers the framework's user driver
// through a delegate: whether it takes over the reminder of an update found
// by a scheduled check, and when the framework is about to show an update,
// sees the user's attention on it, or finishes with it. The feed's address
// sits in the bundle's information property list under `kUpdateFeedKey`.

#include <memory>
#include <optional>
#include <string>

#include "base/time.h"

namespace platform {

inline constexpr const char* kUpdateFeedKey = "UpdateFeedURL";

// One update on offer.
struct UpdateItem {
  std::string displayVersionString;
  std::string versionString;
};

// Answers of the program to the framework's user driver; main thread.
class UpdateUserDriverDelegate {
 public:
  virtual ~UpdateUserDriverDelegate() = default;
  virtual bool supportsGentleReminders() = 0;
  // Whether the framework itself shows an update found by a scheduled check.
  virtual bool shouldShowScheduledUpdate(const UpdateItem& update, bool immediateFocus) = 0;
  // About to show an update; `frameworkShows` is false when the program does.
  virtual void willHandleShowingUpdate(bool frameworkShows, const UpdateItem& update) = 0;
  virtual void didReceiveUserAttention(const UpdateItem& update) = 0;
  virtual void willFinishUpdateSession() = 0;
};

// The standard updater controller.
class UpdaterController {
 public:
  virtual ~UpdaterController() = default;
  // A check the user asked for: the framework shows what it finds.
  virtual void checkForUpdates() = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
  virtual std::optional<base::Date> lastUpdateCheckDate() const = 0;
};

class UpdateFramework {
 public:
  virtual ~UpdateFramework() = default;
  // The standard controller with no updater delegate; the user-driver
  // delegate is not owned and must outlive the controller's use.
  virtual std::shared_ptr<UpdaterController> makeStandardController(
      bool startingUpdater, UpdateUserDriverDelegate* userDriverDelegate) = 0;
};

}  // namespace platform
