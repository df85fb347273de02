#pragma once
// The program on a simulated Mac with a virtual clock, and ways to reach its
// first bar: the hosting view's layout dump, the screen centre of a view
// found by its label, and the model, previews and tips behind it.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "bar/bar_controller.h"
#include "bar/bar_hosting_view.h"
#include "bar/bar_panel.h"
#include "base/scheduler.h"
#include "model/dock_store.h"
#include "panelkit/bar_glass.h"
#include "platform/platform.h"
#include "previews/preview_controller.h"
#include "program_fixture.h"

namespace strandle {

// One display; Safari and Mail have windows on the first desktop, Notes on
// the second; Sketch is pinned and not running.
inline std::string desk(double barHeight, const std::string& version = "15.4",
                        const std::string& moreDefaults = "") {
  return R"({
    "system": {"version": ")" +
         version + R"("},
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}, {"id": 2}],
                  "current": 1}],
    "dock": {"persistent-apps": ["com.apple.finder", "com.apple.Safari", "com.example.Sketch"]},
    "apps": [
      {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
       "icon": "#1E90FF", "windows": [{"title": "Start", "frame": [100, 100, 800, 600], "space": 1}]},
      {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
       "icon": "#4A90D9", "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500], "space": 1}]},
      {"bundle": "com.apple.Notes", "name": "Notes", "path": "/System/Applications/Notes.app",
       "icon": "#F7C948", "windows": [{"title": "List", "frame": [300, 200, 600, 500], "space": 2}]},
      {"bundle": "com.example.Sketch", "name": "Sketch", "path": "/Applications/Sketch.app",
       "icon": "#F39C12", "running": false}
    ],
    "defaults": {"com.tarnell.Morvane": {"barHeight": )" +
         std::to_string(barHeight) + moreDefaults + R"(}},
    "pointer": [700, 500]
  })";
}

class BarViewTest : public ProgramTest {
 protected:
  DockStore& store() { return controller().store(); }
  PreviewController& previews() { return controller().previews(); }
  BarController::Bar& bar() { return controller().bars().bars.at(0); }
  std::string dump(bool presentation = false) {
    bar().hosting->layoutSubtreeIfNeeded();
    return bar().hosting->layoutDump(presentation);
  }
  // The screen centre of the first view labelled `label` on the bar.
  base::Point centre(const std::string& label) {
    const auto found = bar().panel->findAccessible(label);
    EXPECT_TRUE(found) << label;
    return found ? found->center() : base::Point{};
  }
  // The island's glass in the bar's hosting view, if there is one.
  const BarGlass* islandGlass() {
    dump();
    return findGlass(*bar().hosting);
  }
  static const BarGlass* findGlass(const ui::NativeView& view) {
    for (const auto& sub : view.subviews()) {
      if (const auto* glass = dynamic_cast<const BarGlass*>(sub.get())) return glass;
      if (const BarGlass* found = findGlass(*sub)) return found;
    }
    return nullptr;
  }
  // The first dump line that contains `needle`.
  std::string line(const std::string& text, const std::string& needle) {
    std::size_t at = text.find(needle);
    if (at == std::string::npos) return {};
    const std::size_t start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
  }
  // The frame "[x, y, w, h]" of a dump line.
  static base::Rect frameOf(const std::string& line) {
    std::smatch m;
    static const std::regex kFrame(R"(\[([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\])");
    if (!std::regex_search(line, m, kFrame)) return base::Rect::null();
    return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
  }
};

}  // namespace strandle
