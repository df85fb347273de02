#pragma once
// User notifications (UNUserNotificationCenter): asking the user to allow
// them, delivering a request with a title and a body under an identifier,
// and hearing that the user clicked one.

#include <functional>
#include <string>
#include <vector>

#include "base/observable.h"

namespace platform {

struct NotificationRequest {
  std::string identifier;
  std::string title;
  std::string body;
};

class UserNotifications {
 public:
  virtual ~UserNotifications() = default;
  // The completion (main thread) gets whether they are allowed.
  virtual void requestAuthorization(std::function<void(bool granted)> completion) = 0;
  virtual void add(const NotificationRequest& request) = 0;
  virtual void removeDelivered(const std::vector<std::string>& identifiers) = 0;
  // The identifier of a notification the user clicked.
  virtual base::Signal<const std::string&>& responses() = 0;
};

}  // namespace platform
