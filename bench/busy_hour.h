#pragma once
// The built-in desk kept busy in virtual time, a minute at a time: apps
// launch, open windows and quit (each launch a new process id), a file is
// downloaded, texts and pictures are copied, the pointer rests on tiles, the
// Downloads stack and the clipboard panel open and close, the desktop goes to
// another Space and back, a badge changes. Every minute differs a little (new
// texts, colours and badges), as a real hour does.
//
// What the process holds is read between minutes: what the program keeps
// must stop growing once its caches are full, however long the desk stays
// busy. The busy-hour bench and the scenario test share this desk.

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/app_delegate.h"
#include "app/morvane_app.h"
#include "base/scheduler.h"
#include "main/default_desk.h"
#include "main/host_platform.h"
#include "main/user_actions.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"

#if defined(__SANITIZE_ADDRESS__)
#define STRANDLE_BUSY_HOUR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRANDLE_BUSY_HOUR_ASAN 1
#endif
#endif
#ifdef STRANDLE_BUSY_HOUR_ASAN
// The address sanitizer's count of live allocations (its header is not on
// every compiler's path).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace strandle::busy {

// What the process holds: bytes of live allocations (freed blocks the
// allocator keeps, or the address sanitizer holds in quarantine, are not
// counted) and resident bytes.
struct Memory {
  std::size_t heap = 0;
  std::size_t resident = 0;
};

inline Memory memoryNow() {
  Memory m;
#ifdef STRANDLE_BUSY_HOUR_ASAN
  m.heap = __sanitizer_get_current_allocated_bytes();
#else
  m.heap = mallinfo2().uordblks;
#endif
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, residentPages = 0;
  if (statm >> pages >> residentPages)
    m.resident = residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return m;
}

// The running-app tiles of Mail and Safari on the built-in desk's bar
// (screen points, y up), where they stand all hour: the apps that come and go
// take their tiles after them.
inline const nlohmann::json kMailTile = nlohmann::json::array({294, 36});
inline const nlohmann::json kSafariTile = nlohmann::json::array({225, 36});

// The actions of busy minute `minute`, at seconds from the minute's start.
inline std::vector<nlohmann::json> minuteActions(int minute) {
  using nlohmann::json;
  const std::string download = fmt::format("Downloads/busy-{}.zip", minute % 4);
  const std::string colour = fmt::format("#{:02X}{:02X}{:02X}", (minute * 37) % 256,
                                         (minute * 91 + 40) % 256, (minute * 53 + 90) % 256);
  const json away = json::array({700, 500});
  return {
      {{"at", 0}, {"do", "launch"}, {"bundle", "com.example.Sketch"}},
      {{"at", 1},
       {"do", "openWindow"},
       {"bundle", "com.example.Sketch"},
       {"title", fmt::format("Drawing {}", minute)},
       {"frame", json::array({520, 180, 760, 520})},
       {"space", 1}},
      // Previews of windows that stay, over the running apps' tiles (the
      // pinned grid's tiles of the same names show a title alone): each
      // hover takes their pictures again. Windows that go are not hovered:
      // their pictures would stay up to the pictures' own bound, 300 MB.
      {{"at", 3}, {"do", "hover"}, {"point", kMailTile}},
      {{"at", 6}, {"do", "movePointer"}, {"to", away}},
      {{"at", 8},
       {"do", "copy"},
       {"text", fmt::format("Busy note {}: call back at {}", minute, 9 + minute / 60)}},
      {{"at", 10},
       {"do", "copy"},
       {"image", {{"color", colour}, {"size", json::array({64 + minute % 5 * 8, 48})}}}},
      {{"at", 12}, {"do", "download"}, {"file", download}, {"total", 1000}, {"completed", 250}},
      {{"at", 14}, {"do", "download"}, {"file", download}, {"total", 1000}, {"completed", 750}},
      {{"at", 16}, {"do", "download"}, {"file", download}, {"finish", true}},
      {{"at", 18}, {"do", "launch"}, {"bundle", "com.apple.Preview"}},
      {{"at", 19},
       {"do", "openWindow"},
       {"bundle", "com.apple.Preview"},
       {"title", "Photo"},
       {"frame", json::array({300, 150, 640, 480})},
       {"space", 1}},
      {{"at", 22}, {"do", "click"}, {"target", "Downloads"}},
      {{"at", 25}, {"do", "click"}, {"point", away}},
      {{"at", 28}, {"do", "switchSpace"}, {"display", 1}, {"space", 2}},
      {{"at", 32}, {"do", "switchSpace"}, {"display", 1}, {"space", 1}},
      {{"at", 34},
       {"do", "dockBadge"},
       {"bundle", "com.apple.mail"},
       {"text", std::to_string(minute % 9 + 1)}},
      {{"at", 36}, {"do", "hover"}, {"point", kSafariTile}},
      {{"at", 39}, {"do", "movePointer"}, {"to", away}},
      {{"at", 41}, {"do", "click"}, {"target", "Clipboard"}},
      {{"at", 44}, {"do", "click"}, {"point", away}},
      {{"at", 46}, {"do", "terminate"}, {"bundle", "com.apple.Preview"}},
      {{"at", 48},
       {"do", "closeWindow"},
       {"bundle", "com.example.Sketch"},
       {"title", fmt::format("Drawing {}", minute)}},
      {{"at", 50}, {"do", "terminate"}, {"bundle", "com.example.Sketch"}},
      {{"at", 52}, {"do", "launch"}, {"bundle", "com.apple.calculator"}},
      {{"at", 56}, {"do", "terminate"}, {"bundle", "com.apple.calculator"}},
  };
}

// The built-in desk with the program running on it, without the desk's own
// timeline: the busy minutes are posted one minute at a time.
class BusyDesk {
 public:
  BusyDesk() {
    sim::Scenario scenario = sim::Scenario::parse(std::string(defaultDeskText()));
    scenario.timeline.clear();
    scenario.run.reset();
    mac_ = std::make_unique<sim::SimulatedMac>(scenario);
    host_ = std::make_unique<HostPlatform>(*mac_);
    installed_.emplace(*host_);
    actions_ = std::make_unique<UserActions>(*host_);
    mac_->setActionHook([this](const sim::TimelineAction& a) { actions_->perform(a); });
    app_ = std::make_unique<MorvaneApp>();
    app_->delegate().applicationDidFinishLaunching();
    scheduler_.advanceBy(base::Seconds(5));
  }
  ~BusyDesk() {
    app_.reset();
    actions_.reset();
    installed_.reset();
  }
  BusyDesk(const BusyDesk&) = delete;
  BusyDesk& operator=(const BusyDesk&) = delete;

  // Runs the next busy minute (one minute of virtual time).
  void runMinute() {
    const int minute = minutes_++;
    for (const auto& fields : minuteActions(minute)) {
      sim::TimelineAction action;
      action.at = fields["at"].get<double>();
      action.action = fields["do"].get<std::string>();
      action.fields = fields;
      action.place = fmt::format("minute {} at {} s (\"{}\")", minute, action.at, action.action);
      scheduler_.postAt(
          scheduler_.mainThread(),
          [this, action] {
            try {
              mac_->perform(action);
            } catch (const std::exception& e) {
              errors_.push_back(action.place + ": " + e.what());
            }
          },
          scheduler_.now() + base::Seconds(action.at));
    }
    scheduler_.advanceBy(base::Seconds(60));
  }

  int minutes() const { return minutes_; }
  // The actions that could not be carried out, each naming its minute.
  const std::vector<std::string>& errors() const { return errors_; }
  sim::SimulatedMac& mac() { return *mac_; }

 private:
  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::unique_ptr<HostPlatform> host_;
  std::optional<platform::ScopedPlatform> installed_;
  std::unique_ptr<UserActions> actions_;
  std::unique_ptr<MorvaneApp> app_;
  int minutes_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace strandle::busy
