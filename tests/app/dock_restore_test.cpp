// Giving the user's Dock settings back: whatever the Dock is doing when the
// program quits or switches to the system Dock (a pin write pending, a
// restart under way), the settings come back, and the saved profile and its
// copy are forgotten only once the Dock holds them.

#include <filesystem>
#include <functional>

#include "dock/dock_preferences.h"
#include "model/dock_store.h"
#include "platform/private_functions.h"
#include "shell_fixture.h"
#include "stores/bar_settings.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A Dock on the left that hides itself and magnifies, as the user keeps it,
// and an app to pin.
constexpr const char* kLeftDock =
    R"({"dock": {"orientation": 3, "pinning": 1, "autoHide": true, "magnification": true,
                 "tileSize": 0.5, "persistent-apps": ["com.apple.mail"]},
        "apps": [{"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
                  "running": false},
                 {"bundle": "com.example.Editor", "name": "Editor",
                  "path": "/Applications/Editor.app", "running": false}]})";

class DockRestoreTest : public ShellTest {
 protected:
  const sim::DockState& dock() { return mac().dockState(); }
  void pinEditor() { controller().store().setPinnedIDs({"com.apple.mail", "com.example.Editor"}); }
  void expectUsersLeftDock(const std::string& name) {
    EXPECT_EQ(dock().orientation, 3) << name;
    EXPECT_EQ(dock().pinning, 1) << name;
    EXPECT_TRUE(dock().autoHide) << name;
    EXPECT_TRUE(dock().magnification) << name;
    EXPECT_NEAR(dock().tileSize, 0.5 * 112 + 15.75, 0.5) << name;
  }
  bool hasCopy() { return fs::exists(BarSettings::savedDockProfileCopyPath()); }
  int logLinesWith(const std::string& text) {
    int n = 0;
    for (const auto& e : mac().logEntries()) n += e.message.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(DockRestoreTest, UsersDockComesBackWhateverTheDockIsDoing) {
  const struct Case {
    const char* name;
    base::Seconds afterPinEdit;
    std::function<void(AppController&)> leave;
  } cases[] = {
      // The quit writes the pending pins, which restarts the Dock.
      {"quit shortly after a pin edit", 0.5s,
       [](AppController&) { platform::Platform::current().application().terminate(); }},
      // The pins were written 0.5 s ago: the Dock is restarting.
      {"quit during the Dock's restart", 1.5s,
       [](AppController&) { platform::Platform::current().application().terminate(); }},
      {"switch during the Dock's restart", 1.5s, [](AppController& app) { app.useSystemDock(); }},
      {"switch with the pin write pending", 0.5s, [](AppController& app) { app.useSystemDock(); }},
  };
  for (const Case& c : cases) {
    TearDown();
    boot(kLeftDock);
    launch();
    advance(4s);
    ASSERT_TRUE(hasCopy()) << c.name;
    pinEditor();
    advance(c.afterPinEdit);
    c.leave(controller());
    advance(3s);

    expectUsersLeftDock(c.name);
    EXPECT_FALSE(defaults().object("savedDockProfile")) << c.name;
    EXPECT_FALSE(hasCopy()) << c.name;
    EXPECT_EQ(DockPreferences::pinnedApps(),
              (std::vector<std::string>{"com.apple.mail", "com.example.Editor"}))
        << c.name;
  }
}

TEST_F(DockRestoreTest, DockThatDoesNotTakeTheSettingsKeepsThemForTheNextTry) {
  boot(kLeftDock);
  // A Dock that ignores a new edge while it is deaf.
  bool deaf = false;
  mac().symbols().provide(
      platform::sym::CoreDockSetOrientationAndPinning,
      std::function<void(std::int32_t, std::int32_t)>(
          [this, &deaf](std::int32_t orientation, std::int32_t pinning) {
            if (deaf) return;
            mac().setDock({{"orientation", orientation}, {"pinning", pinning}}, "test");
          }));
  launch();
  advance(4s);
  ASSERT_EQ(dock().orientation, 2);

  deaf = true;
  controller().useSystemDock();
  EXPECT_EQ(dock().orientation, 2);
  ASSERT_TRUE(BarSettings::savedDockProfile());
  EXPECT_EQ(BarSettings::savedDockProfile()->orientation, 3);
  EXPECT_TRUE(hasCopy());
  EXPECT_EQ(logLinesWith("did not take the saved settings back"), 1);

  deaf = false;
  controller().useMorvane();
  EXPECT_EQ(BarSettings::savedDockProfile()->orientation, 3);
  controller().useSystemDock();
  expectUsersLeftDock("second try");
  EXPECT_FALSE(BarSettings::savedDockProfile());
  EXPECT_FALSE(hasCopy());
}

}  // namespace
}  // namespace strandle
