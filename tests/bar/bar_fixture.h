#pragma once
// The program started on a simulated Mac with a virtual clock, and ways to
// read what its bars did: the bar controller, its bars, and the Space-switch
// log lines written from a point on.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "base/scheduler.h"
#include "flights/icon_bouncer.h"
#include "platform/platform.h"
#include "program_fixture.h"

namespace strandle {

// Two displays side by side; the Dock's strip is on the first.
inline constexpr const char* kTwoDisplays = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
               {"id": 2, "frame": [1512, 0, 1920, 1080]}],
  "pointer": [700, 500]
})";

class BarTest : public ProgramTest {
 protected:
  BarController& bars() { return controller().bars(); }
  BarController::Bar& bar(std::size_t i) { return bars().bars.at(i); }
  // The bar's drawn drop: how far its content is below its resting place.
  double drop(std::size_t i) {
    return -bar(i).panel->contentView()->layer()->presentation().transform.translateY;
  }

  std::size_t mark() const { return mac_->logEntries().size(); }
  // Space-switch log lines from `from` on, without their "+<ms>ms " stamps.
  std::vector<std::string> switchLines(std::size_t from = 0) const {
    std::vector<std::string> out;
    const auto& entries = mac_->logEntries();
    for (std::size_t i = from; i < entries.size(); ++i) {
      if (entries[i].category != "SpaceSwitch") continue;
      std::string m = entries[i].message;
      if (m.starts_with("+")) m = m.substr(m.find(' ') + 1);
      out.push_back(m);
    }
    return out;
  }
  bool logged(const std::string& line, std::size_t from = 0) const {
    const auto lines = switchLines(from);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool loggedStart(const std::string& prefix, std::size_t from = 0) const {
    for (const auto& l : switchLines(from))
      if (l.starts_with(prefix)) return true;
    return false;
  }
};

}  // namespace strandle
