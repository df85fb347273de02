/*
 * Connects the update framework to user notifications. `start` registers the object as delegate of
 * both, and from then on their callbacks drive it. A session runs from `willHandleShowingUpdate`,
 * which publishes the version and may post a reminder, to `willFinishUpdateSession`, which
 * withdraws the version. A response to a notification leads back into the controller's
 * `checkForUpdates`. The two notification callbacks make no main-thread check and hand their work
 * to tasks.
 */
#include "stores/updater.h"

#include "base/continuation.h"
#include "base/main_thread.h"
#include "platform/platform.h"
#include "platform/system_info.h"

namespace strandle {

Updater::Updater() = default;

Updater::~Updater() {
  // The notification centre must not call a delegate that is gone.
  if (delegateSet_ && platform::Platform::isInstalled())
    platform::Platform::current().userNotifications().setDelegate(nullptr);
}

void Updater::start() {
  expectMainThread("Updater.start");
  // The controller doubles as the started flag. The early returns below leave nothing set, so the
  // destructor then has no delegate to clear.
  if (controller_) return;
  auto& mac = platform::Platform::current();
  if (mac.systemInfo().mainBundleIdentifier().empty()) return;
  const auto info = mac.systemInfo().mainBundleInfo();
  if (!info || !info->count(platform::kUpdateFeedKey)) return;
  platform::UpdateFramework* framework = mac.updateFramework();
  if (!framework) return;
  // The delegate goes in before the controller exists, so a reminder prompted by the controller's
  // first callbacks already finds it in place.
  mac.userNotifications().setDelegate(this);
  delegateSet_ = true;
  controller_ = framework->makeStandardController(true, this);
}

void Updater::postReminder(const std::string& version) {
  expectMainThread("Updater.postReminder");
  // The identifier is the same for every version, so `didReceiveUserAttention` can remove the
  // reminder without knowing which version it named.
  platform::NotificationRequest request{kNotificationIdentifier,
                                        "Strandle " + version + " is available", kReminderBody};
  // Errors end the task and are dropped.
  base::runOnMain([](platform::NotificationRequest request) -> base::Task<void> {
    // The request comes in as a parameter, not a capture: parameters live in the coroutine frame,
    // while captures would die with the temporary lambda when the task first suspends.
    co_await deliver(std::move(request));
  }(std::move(request)));
}

base::Task<bool> Updater::deliver(platform::NotificationRequest request) {
  auto& center = platform::Platform::current().userNotifications();
  const bool granted = co_await base::withContinuation<bool>([&center](auto resume) {
    center.requestAuthorization(platform::authorization::kAlert, std::move(resume));
  });
  if (!granted) co_return false;
  center.add(request);
  co_return true;
}

bool Updater::supportsGentleReminders() {
  expectMainThread("Updater.supportsGentleReminders");
  return true;
}

bool Updater::shouldShowScheduledUpdate(const platform::UpdateItem&, bool immediateFocus) {
  expectMainThread("Updater.shouldShowScheduledUpdate");
  // False declines to have the framework show the update; `willHandleShowingUpdate` then posts the
  // reminder if it is told that the framework stays silent.
  return immediateFocus;
}

void Updater::willHandleShowingUpdate(bool frameworkShows, const platform::UpdateItem& update) {
  expectMainThread("Updater.willHandleShowingUpdate");
  availableVersion_.set(update.displayVersionString);
  if (!frameworkShows) postReminder(update.displayVersionString);
}

void Updater::didReceiveUserAttention(const platform::UpdateItem&) {
  expectMainThread("Updater.didReceiveUserAttention");
  platform::Platform::current().userNotifications().removeDelivered({kNotificationIdentifier});
}

void Updater::willFinishUpdateSession() {
  expectMainThread("Updater.willFinishUpdateSession");
  availableVersion_.set(std::nullopt);
}

void Updater::didReceiveResponse(const std::string&, std::function<void()> completion) {
  base::runOnMain(
      [](base::WeakPtr<Updater> weak, std::function<void()> completion) -> base::Task<void> {
        // The task may run after the object is gone, hence the weak pointer. The completion is
        // called either way.
        if (Updater* updater = weak.get(); updater && updater->controller_)
          updater->controller_->checkForUpdates();
        if (completion) completion();
        co_return;
      }(weakFactory_.weak(), std::move(completion)));
}

void Updater::willPresent(const platform::NotificationRequest&,
                          std::function<void(std::uint32_t options)> completion) {
  // The answer depends on nothing in the object, so the task holds no pointer to it and may
  // outlive it.
  base::detached(base::QoS::defaultQoS,
                 [](std::function<void(std::uint32_t)> completion) -> base::Task<void> {
                   if (completion)
                     completion(platform::presentation::kBanner | platform::presentation::kList);
                   co_return;
                 }(std::move(completion)));
}

}  // namespace strandle
