// The simulated distributed notification centre and the screen saver.

#include "base/scheduler.h"
#include "sim/power.h"

namespace sim {

// Passes notifications to observers through a main thread task, and announces the screen saver's
// changes that way. Handlers therefore run after post() has returned, when running_ is already
// updated.
base::Subscription SimDistributedNotifications::addObserver(
    const std::string& name, std::optional<std::string> object,
    std::function<void(const platform::DistributedNotification&)> handler) {
  return observers_.observe([name, object = std::move(object), handler = std::move(handler)](
                                const platform::DistributedNotification& n) {
    // Without an object the observer hears every sender of that name.
    if (n.name != name || (object && n.object != object)) return;
    handler(n);
  });
}

void SimDistributedNotifications::post(const platform::DistributedNotification& notification) {
  posted.push_back(notification.name);
  auto& s = base::Scheduler::current();
  // The weak token drops the delivery if the centre is gone by then.
  s.post(s.mainThread(), [alive = std::weak_ptr<bool>(alive_), this, notification] {
    if (alive.lock()) observers_.emit(notification);
  });
}

void SimScreenSaver::start() {
  // A repeated start announces nothing.
  if (running_) return;
  running_ = true;
  center_.post({kDidStart, std::nullopt, {}});
}

void SimScreenSaver::stop() {
  if (!running_) return;
  running_ = false;
  center_.post({kDidStop, std::nullopt, {}});
}

void SimScreenSaver::engineOpened() {
  ++timesOpened;
  if (!startsWhenOpened) return;
  auto& s = base::Scheduler::current();
  s.post(
      s.mainThread(),
      [alive = std::weak_ptr<bool>(alive_), this] {
        // If the saver was started during the latency, start() does nothing here.
        if (alive.lock()) start();
      },
      base::Seconds(startLatency));
}

}  // namespace sim
