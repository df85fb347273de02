#include "tools/screen_saver.h"

#include "platform/distributed_notifications.h"
#include "platform/platform.h"
#include "platform/workspace.h"

namespace strandle {

ScreenSaver::ScreenSaver() {
  auto& center = platform::Platform::current().distributedNotifications();
  observers_.push_back(
      center.addObserver(kDidStart, std::nullopt, [self = weak_.weak()](const auto&) {
        if (ScreenSaver* s = self.get()) s->didStart();
      }));
  observers_.push_back(
      center.addObserver(kDidStop, std::nullopt, [self = weak_.weak()](const auto&) {
        if (ScreenSaver* s = self.get()) s->didStop();
      }));
}

ScreenSaver::~ScreenSaver() {
  // The process's assertions end with it.
  if (assertion_) platform::Platform::current().power().releaseAssertion(*assertion_);
}

void ScreenSaver::start() {
  takeAssertion();
  // Its outcome is not looked at: a screen saver that does not come is
  // caught by the check below.
  platform::Platform::current().workspace().openApplication(kEnginePath, {}, nullptr);
  base::runOnMain(releaseUnlessRunning(weak_.weak()));
}

base::Task<void> ScreenSaver::releaseUnlessRunning(base::WeakPtr<ScreenSaver> self) {
  // Ended early or not, the check runs.
  co_await base::sleep(kStartCheck);
  if (ScreenSaver* s = self.get(); s && !s->isRunning.get()) s->didStop();
}

void ScreenSaver::didStart() {
  isRunning.set(true);
  takeAssertion();
}

void ScreenSaver::didStop() {
  isRunning.set(false);
  if (!assertion_) return;
  platform::Platform::current().power().releaseAssertion(*assertion_);
  assertion_.reset();
}

void ScreenSaver::takeAssertion() {
  if (assertion_) return;
  const auto result = platform::Platform::current().power().createAssertionWithName(
      platform::pm::kAssertionTypePreventUserIdleSystemSleep, platform::pm::kAssertionLevelOn,
      kAssertionName);
  if (result.ok()) assertion_ = result.id;
}

}  // namespace strandle
