#pragma once
// The program on a one-screen simulated Mac with the settings panel at hand:
// opening it above a tile, clicking its views by accessibility label, reading
// its layout and sending mouse-downs through the event monitors as the window
// server would.

#include <string>

#include "panelkit/floating_panel.h"
#include "settings/settings_controller.h"
#include "shell_fixture.h"
#include "sim/services.h"
#include "ui/scroll_view.h"

namespace strandle {

class SettingsTest : public ShellTest {
 protected:
  static constexpr base::Rect kTile{1400, 0, 40, 72};

  // Boots and launches with `defaults` in the program's own domain (JSON members).
  void start(const std::string& defaults = "", const std::string& more = "") {
    boot(R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
             "permissions": {"accessibility": true, "screenRecording": true},
             "defaults": {"com.tarnell.Morvane": {"barHeight": 72)" +
         (defaults.empty() ? "" : ", " + defaults) + "}}" + more + "}");
    launch();
    advance(base::Seconds(2));
  }
  SettingsController& settings() { return controller().settings(); }
  FloatingPanel& panel() { return *settings().panelIfMade(); }
  void open() {
    if (!settings().isOpen.get()) settings().toggle(kTile);
    settle();
  }
  void settle() { advance(base::Seconds(0.01)); }
  std::string dump() {
    panel().hosting().update();
    return panel().hosting().layoutDump();
  }
  bool shows(const std::string& label) {
    panel().hosting().update();
    return panel().findAccessible(label).has_value();
  }
  // A click on the view labelled `label` inside the panel, scrolled into
  // sight first when the pane's scroll view hides it.
  void clickOn(const std::string& label) {
    panel().hosting().update();
    ASSERT_EQ(ui::scrollIntoView({&panel()}, label), true) << label;
    const auto found = panel().findAccessible(label);
    ASSERT_TRUE(found) << label;
    panel().click(found->center(), true);
    settle();
  }
  // A mouse-down as the event monitors see it: in a window of the program
  // (its number) or in another application (none).
  void mouseDown(std::optional<int> window) {
    platform::Event e;
    e.type = platform::EventType::leftMouseDown;
    e.windowNumber = window;
    dynamic_cast<sim::SimEvents&>(mac().events()).dispatch(e, window.has_value());
  }
};

}  // namespace strandle
