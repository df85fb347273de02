/*
 * Gathers Space changes, app activations, screen changes and notes from other code into one timed
 * log. Such lines go through note, which asks the switch clock for a mark and drops the text when
 * the mark is silent. The mark that opens a timeline also schedules startFrames on the main
 * thread, and from then on frameDrawn runs with the display link until it finds the clock closed
 * and takes the link down. The bar reader handed to start feeds that sampler, which sees no bars
 * without one.
 */
#include "system/space_switch_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/dispatch.h"
#include "base/log.h"
#include "base/main_thread.h"
#include "base/program_log.h"
#include "base/scheduler.h"
#include "base/task.h"
#include "base/time.h"
#include "dock/display.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "system/space_poll.h"
#include "ui/display_link.h"

namespace strandle {

namespace {

const base::Logger& logger() {
  static const base::Logger kLogger(kLogSubsystem, "SpaceSwitch");
  return kLogger;
}

// Drops the fraction toward zero, so 72.6 becomes 72 and -0.5 becomes 0.
long long cut(double value) {
  return static_cast<long long>(std::trunc(value));
}

}  // namespace

SpaceSwitchLog::SpaceSwitchLog() = default;
SpaceSwitchLog::~SpaceSwitchLog() = default;

SpaceSwitchLog& SpaceSwitchLog::shared() {
  return base::Scheduler::current().processShared<SpaceSwitchLog>();
}

void SpaceSwitchLog::note(const std::string& tag, const std::string& text, SwitchClock::Kind kind) {
  // Asking for the mark also opens or extends the timeline, so ask once for each line.
  const auto mark = SwitchClock::shared().mark(kind);
  if (mark.state == SwitchClock::Mark::State::silent) return;
  if (mark.state == SwitchClock::Mark::State::opened) {
    logger().notice("──── switch timeline starts");
    // The frame sampler starts on the main thread, from wherever the note came.
    base::runOnMain([]() -> base::Task<void> {
      SpaceSwitchLog::shared().startFrames();
      co_return;
    }());
  }
  logger().notice(fmt::format("+{}ms {}: {}", mark.milliseconds, tag, text));
}

void SpaceSwitchLog::start(BarReader readBars) {
  expectMainThread("SpaceSwitchLog.start");
  if (started_) return;
  started_ = true;
  readBars_ = std::move(readBars);
  auto& platform = platform::Platform::current();
  // The handlers capture nothing and go through shared(), so start belongs on the shared instance.
  workspaceObserver_ = platform.workspace().notifications().observe(
      [](const platform::WorkspaceNotification& notification) {
        if (notification.name == platform::wsnote::kActiveSpaceDidChange)
          SpaceSwitchLog::shared().spaceChanged();
        else if (notification.name == platform::wsnote::kDidActivateApplication)
          SpaceSwitchLog::shared().appActivated(notification);
      });
  screensObserver_ = platform.screens().screenParametersChanged().observe(
      [] { SpaceSwitchLog::shared().screensChanged(); });
  logger().notice(fmt::format("started; {}", screensDescription()));
  SpacePoll::shared().start();
}

void SpaceSwitchLog::spaceChanged() {
  expectMainThread("SpaceSwitchLog.spaceChanged");
  // Opens a timeline for a switch nobody announced; if one is already open, this only extends it.
  note("spaces", "macOS posted the Space change", SwitchClock::Kind::open);
  SpacePoll::shared().report("after the Space change");
}

void SpaceSwitchLog::appActivated(const platform::WorkspaceNotification& notification) {
  expectMainThread("SpaceSwitchLog.appActivated");
  std::string name = "?";
  std::int32_t pid = 0;
  // A notification without an application is still written, as "? (0)".
  if (const auto& app = notification.application) {
    name = app->localizedName().value_or("?");
    pid = app->processIdentifier();
  }
  note("front app", fmt::format("{} ({})", name, pid), SwitchClock::Kind::within);
}

void SpaceSwitchLog::screensChanged() {
  expectMainThread("SpaceSwitchLog.screensChanged");
  note("screens", screensDescription(), SwitchClock::Kind::open);
}

void SpaceSwitchLog::startFrames() {
  // Both resets come before the link check because a new timeline can open while the old link
  // still runs. An empty list makes the next frame write every bar as a baseline, and a fresh time
  // keeps the pause since the last frame from counting as a busy main thread.
  lastBars_.clear();
  lastFrame_ = base::mediaTime();
  if (displayLink_) return;
  const auto screens = platform::Platform::current().screens().screens();
  if (screens.empty()) return;
  displayLink_ = std::make_unique<ui::DisplayLink>(
      screens.front().maximumFramesPerSecond,
      [](const ui::DisplayLink&) { SpaceSwitchLog::shared().frameDrawn(); });
}

void SpaceSwitchLog::frameDrawn() {
  expectMainThread("SpaceSwitchLog.frameDrawn");
  const double now = base::mediaTime();
  if (now - lastFrame_ > 0.05)
    note("main", fmt::format("busy for {} ms", cut((now - lastFrame_) * 1000.0)),
         SwitchClock::Kind::within);
  lastFrame_ = now;
  if (!SwitchClock::shared().isOpen()) {
    if (displayLink_) {
      // The link goes once this frame's call has returned.
      displayLink_->invalidate();
      // The empty block owns the link until the main queue runs it. Moving it out leaves
      // displayLink_ null at once, so the next startFrames can make a new link.
      base::DispatchQueue::main().async(
          [link = std::shared_ptr<ui::DisplayLink>(std::move(displayLink_))] {});
    }
    logger().notice("──── switch timeline ends");
    return;
  }
  const auto states = readBars_ ? readBars_() : std::vector<BarState>{};
  for (const auto& bar : states) {
    // The whole state is compared, so a bar that differs only in opacity is written again. Each
    // such line extends the timeline, which therefore outlasts the last bar change by the clock's
    // length.
    if (std::find(lastBars_.begin(), lastBars_.end(), bar) != lastBars_.end()) continue;
    note("bar",
         fmt::format("display {} drawn {} pt down, opacity {}, {}, {}", bar.display,
                     formatDecimal(bar.drop, 1), formatDecimal(bar.opacity, 2),
                     bar.isOnScreen ? "on screen" : "off screen",
                     bar.isWanted ? "wanted" : "not wanted"),
         SwitchClock::Kind::extend);
  }
  lastBars_ = states;
}

std::string SpaceSwitchLog::screensDescription() const {
  std::string out;
  for (const auto& screen : platform::Platform::current().screens().screens()) {
    if (!out.empty()) out += "; ";
    out += fmt::format("display {} {}×{} at ({}, {}), Dock strip {} pt", displayID(screen),
                       cut(screen.frame.width()), cut(screen.frame.height()),
                       cut(screen.frame.minX()), cut(screen.frame.minY()),
                       formatDecimal(screen.visibleFrame.minY() - screen.frame.minY(), 1));
  }
  return out;
}

}  // namespace strandle
