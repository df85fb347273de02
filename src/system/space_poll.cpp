/*
 * Polls the active Space on a serial queue and logs a change together with a readable list of
 * every display's Spaces. `start` records a baseline and arms the timer; `tick` then compares,
 * logs and picks the polling rate from whether a switch timeline is open. `activeSpace_`,
 * `isFast_` and `timer_` are written in blocks on that queue, so they need no lock.
 * `spacesDescription` uses no fields, which lets `report` and `tick` share it.
 */
#include "system/space_poll.h"

#include <fmt/format.h>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "platform/private_functions.h"
#include "platform/spaces.h"
#include "platform/window_server.h"
#include "platform/workspace.h"
#include "system/space_switch_log.h"
#include "system/switch_clock.h"

namespace strandle {

namespace {

// "display 2" for the UUID of an active display, else the identifier itself.
std::string displayName(const platform::PlistValue* identifier) {
  const auto text = identifier ? identifier->string() : std::nullopt;
  if (!text) return "?";
  if (*text == platform::spacekey::kMainDisplay) return "every display";
  auto& server = platform::Platform::current().windowServer();
  for (auto id : server.activeDisplayList())
    if (server.displayUUID(id) == *text) return fmt::format("display {}", id);
  // A display that is not active now has no number to show, so its raw identifier is used.
  return *text;
}

// `desktops` is the caller's running count for one display, advanced by Spaces that are not
// full-screen. A desktop, a full-screen Space and another desktop come out as D1, FS and D2.
std::string describeSpace(const platform::PlistValue& space, int& desktops,
                          std::optional<std::uint64_t> current) {
  std::string out;
  const platform::PlistValue* type = space.find(platform::spacekey::kType);
  if (type && type->isInteger() && *type->integer() == platform::spacetype::kFullScreen) {
    const platform::PlistValue* pidValue = space.find(platform::spacekey::kPid);
    const auto pid =
        static_cast<std::int32_t>(pidValue && pidValue->isInteger() ? *pidValue->integer() : 0);
    std::optional<std::string> name;
    if (auto app = platform::Platform::current().workspace().runningApplication(pid))
      name = app->localizedName();
    out = "FS " + (name ? *name : fmt::format("pid {}", pid));
  } else {
    out = fmt::format("D{}", ++desktops);
  }
  const auto id = platform::spaceID64(&space);
  out += fmt::format(" #{}", id.value_or(0));
  // The test for an id matters: without it, a Space with no id would match an absent current Space
  // and be starred.
  if (id && id == current) out += "*";
  return out;
}

}  // namespace

SpacePoll::SpacePoll() : queue_("com.tarnell.Morvane.SpaceSwitchLog", base::QoS::utility) {}
SpacePoll::~SpacePoll() = default;

SpacePoll& SpacePoll::shared() {
  return base::Scheduler::current().processShared<SpacePoll>();
}

// With a function missing, the baseline and later answers are both 0, so `tick` sees no change and
// logs nothing.
std::uint64_t SpacePoll::activeSpace() {
  auto& symbols = platform::Platform::current().symbols();
  auto connection = symbols.lookup(platform::sym::CGSMainConnectionID);
  auto active = symbols.lookup(platform::sym::CGSGetActiveSpace);
  if (!connection || !active) return 0;
  return (*active)((*connection)());
}

void SpacePoll::start() {
  queue_.async([this] {
    // Set before the timer exists, so the first tick does not report a change from the initial 0.
    activeSpace_ = activeSpace();
    timer_ = std::make_unique<base::DispatchSourceTimer>(queue_);
    // The shared poll lives as long as its timer.
    timer_->setEventHandler([this] { tick(); });
    timer_->schedule(base::Seconds(0), kSlowInterval, kSlowLeeway);
    timer_->resume();
  });
}

void SpacePoll::tick() {
  const std::uint64_t current = activeSpace();
  if (current != activeSpace_) {
    SpaceSwitchLog::note("spaces",
                         fmt::format("Space of the display in use {} → {}; {}", activeSpace_,
                                     current, spacesDescription()),
                         SwitchClock::Kind::open);
    activeSpace_ = current;
  }
  // Asked after the note above, so a timeline opened by that note already counts in this tick.
  const bool open = SwitchClock::shared().isOpen();
  // The timer is rescheduled only when the state flips. The first delay is a full interval, since
  // this tick has just polled: 8 ms after a timeline opens, 50 ms after it closes.
  if (isFast_ != open) {
    isFast_ = open;
    if (timer_) {
      const auto interval = open ? kFastInterval : kSlowInterval;
      timer_->schedule(interval, interval, open ? kFastLeeway : kSlowLeeway);
    }
  }
}

void SpacePoll::report(const std::string& text) {
  // The text is captured by value because the block may outlive the caller's string. The
  // description is made when the block runs, so it shows the Spaces at that moment.
  queue_.async([text] {
    SpaceSwitchLog::note("spaces", fmt::format("{}: {}", text, spacesDescription()),
                         SwitchClock::Kind::within);
  });
}

std::string SpacePoll::spacesDescription() {
  auto& symbols = platform::Platform::current().symbols();
  auto connection = symbols.lookup(platform::sym::CGSMainConnectionID);
  auto copy = symbols.lookup(platform::sym::CGSCopyManagedDisplaySpaces);
  std::optional<platform::PlistValue> entries;
  if (connection && copy) entries = (*copy)((*connection)());
  // A list with a member of another shape gives no entries, as no list does.
  const platform::PlistArray* list = entries ? platform::entryList(&*entries) : nullptr;
  std::string out;
  if (!list) return out;
  for (const auto& entry : *list) {
    std::string spaces;
    // Starts again for each display, so each one has its own D1.
    int desktops = 0;
    const auto current = platform::spaceID64(entry.find(platform::spacekey::kCurrentSpace));
    if (const platform::PlistArray* s =
            platform::entryList(entry.find(platform::spacekey::kSpaces))) {
      for (const auto& space : *s) {
        if (!spaces.empty()) spaces += ", ";
        spaces += describeSpace(space, desktops, current);
      }
    }
    if (!out.empty()) out += "; ";
    out += fmt::format("{} [{}]", displayName(entry.find(platform::spacekey::kDisplayIdentifier)),
                       spaces);
  }
  return out;
}

}  // namespace strandle
