#pragma once
// The distributed notification centre: notifications that one process posts
// to every other process of the user's session by name (the screen saver's
// "com.apple.screensaver.didstart", say). An observer names the
// notification and, optionally, the sender it listens to; its handler runs
// on the main thread. Observing ends when the returned subscription goes.

#include <functional>
#include <optional>
#include <string>

#include "base/observable.h"
#include "platform/plist.h"

namespace platform {

struct DistributedNotification {
  std::string name;
  // The sender's object string, if it gave one.
  std::optional<std::string> object;
  PlistDict userInfo;
};

class DistributedNotificationCenter {
 public:
  virtual ~DistributedNotificationCenter() = default;

  // Observes `name` from `object` (none: any sender), delivered on the main
  // operation queue.
  [[nodiscard]] virtual base::Subscription addObserver(
      const std::string& name, std::optional<std::string> object,
      std::function<void(const DistributedNotification&)> handler) = 0;
  // Posts to every observer of the session (this process's included).
  virtual void post(const DistributedNotification& notification) = 0;
};

}  // namespace platform
