// The simulated notification centre: the user's answer to the permission
// request is scripted (`allowed`), delivered notifications are kept until
// removed, and a click goes to the delegate and the responses.

#include <algorithm>

#include "base/scheduler.h"
#include "sim/services.h"

namespace sim {

void SimUserNotifications::requestAuthorization(std::function<void(bool)> completion) {
  requestAuthorization(platform::authorization::kAlert | platform::authorization::kSound |
                           platform::authorization::kBadge,
                       std::move(completion));
}

void SimUserNotifications::requestAuthorization(std::uint32_t options,
                                                std::function<void(bool)> completion) {
  ++authorizationRequests;
  authorizationOptions.push_back(options);
  auto& s = base::Scheduler::current();
  s.post(s.mainThread(), [granted = allowed, completion = std::move(completion)] {
    if (completion) completion(granted);
  });
}

void SimUserNotifications::add(const platform::NotificationRequest& request) {
  // A request with the identifier of an earlier one replaces it, delivered
  // or not: the centre keeps one notification per identifier.
  std::erase_if(posted, [&](const auto& r) { return r.identifier == request.identifier; });
  posted.push_back(request);
  removeDelivered({request.identifier});
  delivered.push_back(request);
  if (programActive && delegate_)
    delegate_->willPresent(request,
                           [this](std::uint32_t options) { presented.push_back(options); });
}

bool SimUserNotifications::click(const std::string& identifier) {
  const bool found = std::any_of(delivered.begin(), delivered.end(),
                                 [&](const auto& r) { return r.identifier == identifier; });
  if (!found) return false;
  removeDelivered({identifier});
  if (delegate_) delegate_->didReceiveResponse(identifier, [this] { ++clicksCompleted; });
  responses_.emit(identifier);
  return true;
}

}  // namespace sim
