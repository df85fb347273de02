// The pinned list in the system Dock's own preference file: read in the
// Dock's order, written back with one restart of the Dock.

#include "dock/dock_preferences.h"
#include "platform/dock.h"
#include "platform/preferences.h"
#include "shell_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

class DockPreferencesTest : public ShellTest {
 protected:
  void SetUp() override {
    boot(R"({"dock": {"persistent-apps": ["com.apple.finder", {"spacer": true}, "com.apple.Safari",
                                         "com.apple.finder"]},
             "apps": [{"bundle": "com.apple.Safari", "name": "Safari",
                       "path": "/Applications/Safari.app", "running": false},
                      {"bundle": "com.example.Editor", "name": "Editor",
                       "path": "/Applications/Editor.app", "running": false}]})");
  }
  platform::PlistArray storedTiles() {
    auto& preferences = platform::Platform::current().preferences();
    preferences.appSynchronize(platform::dock::kDomain);
    const auto value =
        preferences.copyAppValue(platform::dock::kPersistentApps, platform::dock::kDomain);
    return DockPreferences::tiles(value ? &*value : nullptr);
  }
};

TEST_F(DockPreferencesTest, ReadsEachPinnedAppOnce) {
  EXPECT_EQ(DockPreferences::pinnedApps(),
            (std::vector<std::string>{"com.apple.finder", "com.apple.Safari"}));
}

TEST_F(DockPreferencesTest, WritesTheListAndRestartsTheDockOnce) {
  const int restarts = mac().dockState().restarts;
  DockPreferences::setPinnedApps({"com.apple.Safari", "com.example.Editor", "com.example.Gone"});

  const platform::PlistArray tiles = storedTiles();
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(DockPreferences::bundleIdentifier(tiles[0]), "com.apple.Safari");
  EXPECT_FALSE(DockPreferences::bundleIdentifier(tiles[1]));  // the spacer stays second
  EXPECT_EQ(DockPreferences::bundleIdentifier(tiles[2]), "com.example.Editor");
  EXPECT_EQ(tiles[2].find("tile-data")->find("file-label")->string(), "Editor");
  EXPECT_EQ(
      tiles[2].find("tile-data")->find("file-data")->find("_CFURLString")->string(),
      platform::Platform::current().fileSystem().fileURLString(
          *platform::Platform::current().workspace().urlForApplication("com.example.Editor")));
  advance(2s);
  EXPECT_EQ(mac().dockState().restarts, restarts + 1);
  EXPECT_EQ(DockPreferences::pinnedApps(),
            (std::vector<std::string>{"com.apple.Safari", "com.example.Editor"}));
}

}  // namespace
}  // namespace strandle
