#pragma once
// User notifications (UNUserNotificationCenter): asking the user to allow
// them, delivering a request with a title and a body under an identifier,
// removing delivered ones, and hearing that the user clicked one. A
// delegate hears the clicks and decides how a notification that arrives
// while the program is in front is presented.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/observable.h"

namespace platform {

struct NotificationRequest {
  std::string identifier;
  std::string title;
  std::string body;
};

// UNNotificationPresentationOptions.
namespace presentation {
inline constexpr std::uint32_t kBadge = 1 << 0;
inline constexpr std::uint32_t kSound = 1 << 1;
inline constexpr std::uint32_t kList = 1 << 3;
inline constexpr std::uint32_t kBanner = 1 << 4;
}  // namespace presentation

// UNAuthorizationOptions.
namespace authorization {
inline constexpr std::uint32_t kBadge = 1 << 0;
inline constexpr std::uint32_t kSound = 1 << 1;
inline constexpr std::uint32_t kAlert = 1 << 2;
}  // namespace authorization

// UNUserNotificationCenterDelegate. Each completion must be called once.
class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  // The user clicked a delivered notification.
  virtual void didReceiveResponse(const std::string& identifier,
                                  std::function<void()> completion) = 0;
  // A notification arrives while the program is active: how to present it.
  virtual void willPresent(const NotificationRequest& request,
                           std::function<void(std::uint32_t options)> completion) = 0;
};

class UserNotifications {
 public:
  virtual ~UserNotifications() = default;
  // The completion (main thread) gets whether they are allowed.
  virtual void requestAuthorization(std::function<void(bool granted)> completion) = 0;
  // The same, for the given UNAuthorizationOptions.
  virtual void requestAuthorization(std::uint32_t options,
                                    std::function<void(bool granted)> completion) {
    (void)options;
    requestAuthorization(std::move(completion));
  }
  virtual void add(const NotificationRequest& request) = 0;
  virtual void removeDelivered(const std::vector<std::string>& identifiers) = 0;
  // The identifier of a notification the user clicked.
  virtual base::Signal<const std::string&>& responses() = 0;
  // Not owned; none clears it.
  virtual void setDelegate(UserNotificationCenterDelegate* delegate) { (void)delegate; }
};

}  // namespace platform
