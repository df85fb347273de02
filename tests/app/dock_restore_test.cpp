// Giving the user's Dock settings back: whatever the Dock is doing when the
// program quits or switches to the system Dock (a pin write pending, a
// restart under way), the settings come back, and the saved profile and its
// copy are forgotten only once the Dock holds them.

#include <filesystem>
#include <functional>

#include "dock/dock_preferences.h"
#include "model/dock_store.h"
#include "platform/menus.h"
#include "platform/private_functions.h"
#include "platform/status_bar.h"
#include "shell_fixture.h"
#include "stores/bar_settings.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A Dock on the left that hides itself and magnifies, as the user keeps it,
// and an app to pin.
constexpr const char* kLeftDockWithMail =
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
  // Lines of the "Diagnostics" category, at the default level, that hold `text`.
  int logLinesWith(const std::string& text) {
    int n = 0;
    for (const auto& e : mac().logEntries())
      n += e.category == "Diagnostics" && e.level == base::LogLevel::defaultLevel &&
           e.message.find(text) != std::string::npos;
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
    boot(kLeftDockWithMail);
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
  boot(kLeftDockWithMail);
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

// Whenever the quit or the switch comes, in the first turn, while a fitting
// waits, or together with "Use Strandle", nothing of a fitting reaches the
// Dock once it has been given back: the user's tiles stay as they were.
TEST_F(DockRestoreTest, NothingShrinksTheDockOnceItIsGivenBack) {
  // The strip follows 1 s late, so that the first measurement finds the
  // user's tall strip and the fitting corrects.
  constexpr const char* kBottomDock =
      R"({"dock": {"orientation": 2, "pinning": 1, "tileSize": 0.5, "stripDelay": 1.0}})";
  constexpr const char* kSystemDockMode =
      R"({"dock": {"orientation": 3, "pinning": 1, "autoHide": true, "magnification": true,
                   "tileSize": 0.5},
          "defaults": {"com.tarnell.Morvane": {"mode": "systemDock"}}})";
  const auto quit = [this] { ShellTest::quit(); };
  // The item's action removes the status item and its menu.
  const auto useStrandle = [](const platform::StatusItem& item) {
    const auto menu = item.menu();
    for (const auto& entry : menu->items)
      if (entry.title == "Use Strandle") return entry.action();
  };
  const struct Case {
    const char* name;
    const char* desk;
    std::function<void()> leave;
    std::int32_t orientation;
  } cases[] = {
      {"quit in the first turn", kLeftDockWithMail, [&] { quit(); }, 3},
      {"switch in the first turn", kLeftDockWithMail, [this] { controller().useSystemDock(); }, 3},
      {"quit while the first estimate waits", kLeftDockWithMail,
       [&] {
         advance(0.3s);
         quit();
       },
       3},
      {"quit while a correction waits", kBottomDock,
       [&] {
         advance(0.8s);
         ASSERT_EQ(dock().tileSize, 16);  // 1 px asked, 16 px taken
         quit();
       },
       2},
      {"quit just after the fitting was started again", kLeftDockWithMail,
       [&] {
         advance(4s);
         controller().fitDock();
         quit();
       },
       3},
      {"\"Use Strandle\" and a quit at once", kSystemDockMode,
       [&] {
         advance(1s);
         useStrandle(*controller().statusItem());
         quit();
       },
       3},
      {"a quit and \"Use Strandle\" at once", kSystemDockMode,
       [&] {
         advance(1s);
         const auto item = controller().statusItem();
         quit();
         useStrandle(*item);
       },
       3},
  };
  for (const Case& c : cases) {
    TearDown();
    boot(c.desk);
    launch();
    c.leave();
    advance(5s);

    EXPECT_EQ(dock().orientation, c.orientation) << c.name;
    EXPECT_EQ(dock().pinning, 1) << c.name;
    EXPECT_NEAR(dock().tileSize, 0.5 * 112 + 15.75, 0.5) << c.name;
    EXPECT_FALSE(defaults().object("savedDockProfile")) << c.name;
    EXPECT_FALSE(hasCopy()) << c.name;
  }
}

}  // namespace
}  // namespace strandle
