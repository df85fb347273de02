#include "tools/screen_saver.h"

#include "platform/distributed_notifications.h"
#include "platform/platform.h"
#include "platform/processes.h"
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
  // The observers are never removed: once the starter is gone they find
  // nothing and do nothing.
  for (base::Subscription& observer : observers_) observer.release();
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

bool ScreenSaver::engineRuns() {
  auto& processes = platform::Platform::current().processes();
  const std::string inside = std::string(kEnginePath) + "/";
  for (const std::int32_t pid : processes.listAllPids()) {
    const auto path = processes.pidPath(pid);
    if (path && path->starts_with(inside)) return true;
  }
  return false;
}

void ScreenSaver::didStart() {
  if (!engineRuns()) return;
  isRunning.set(true);
  takeAssertion();
  if (runningCheck_) return;
  runningCheck_ = base::RunLoop::main().scheduledTimer(kRunningCheck, true, [self = weak_.weak()] {
    if (ScreenSaver* s = self.get(); s && !engineRuns()) s->didStop();
  });
}

void ScreenSaver::didStop() {
  isRunning.set(false);
  if (runningCheck_) {
    runningCheck_->invalidate();
    runningCheck_.reset();
  }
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
