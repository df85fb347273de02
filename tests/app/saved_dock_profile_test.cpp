// The user's Dock settings while the bar mode holds the Dock, under damaged
// preferences: an unreadable saved profile is kept aside, a lost one comes
// back from its copy, and stored numbers out of range never reach the Dock.

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "bar/bar_controller.h"
#include "dock/dock_profile.h"
#include "platform/plist.h"
#include "shell_fixture.h"
#include "stores/bar_settings.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::PlistData;
using platform::PlistValue;

// A Dock on the left that hides itself and magnifies, as the user keeps it.
constexpr const char* kLeftDockSaved =
    R"({"dock": {"orientation": 3, "pinning": 1, "autoHide": true, "magnification": true,
                 "tileSize": 0.5}})";
// The Dock as the bar mode leaves it: at the bottom, small, plain.
constexpr const char* kShrunkDock =
    R"({"dock": {"orientation": 2, "autoHide": false, "magnification": false,
                 "tileSize": 0.01}})";
constexpr const char* kPreferences = "/Library/Preferences/com.tarnell.Morvane.plist";

PlistData bytes(const std::string& text) {
  return PlistData(text.begin(), text.end());
}

class SavedDockProfileTest : public ShellTest {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "strandle-profile-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    home_ = pattern;
  }
  void TearDown() override {
    ShellTest::TearDown();
    fs::remove_all(home_);
  }

  const sim::DockState& dock() { return mac().dockState(); }
  void expectUsersLeftDock() {
    EXPECT_EQ(dock().orientation, 3);
    EXPECT_EQ(dock().pinning, 1);
    EXPECT_TRUE(dock().autoHide);
    EXPECT_TRUE(dock().magnification);
    EXPECT_NEAR(dock().tileSize, 0.5 * 112 + 15.75, 0.5);
  }
  // A run on the home that takes the Dock and ends as a crash does: without
  // its termination steps.
  void crashedRun(const std::string& scenario) {
    base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
    sim::SimulatedMac firstMac(sim::Scenario::parse(scenario), {home_});
    platform::ScopedPlatform installed(firstMac);
    MorvaneApp first;
    first.delegate().applicationDidFinishLaunching();
    scheduler.advanceBy(4s);
  }
  // Lines of the "Diagnostics" category, at the default level, that hold `text`.
  int logLinesWith(const std::string& text) {
    int n = 0;
    for (const auto& e : mac().logEntries())
      n += e.category == "Diagnostics" && e.level == base::LogLevel::defaultLevel &&
           e.message.find(text) != std::string::npos;
    return n;
  }

  std::string home_;
};

TEST_F(SavedDockProfileTest, UnreadableProfileIsKeptAsideAndLoggedOnce) {
  const PlistValue unreadable[] = {
      PlistValue(PlistData{0xFF, 0x00, 0xFE, 0x7B}),
      PlistValue(bytes(R"({"tileSize":0.3,"autoHide":false,)")),
      PlistValue(
          bytes(R"({"tileSize":0.3,"autoHide":false,"orientation":4,"magnification":true})")),
      PlistValue(bytes(R"({"tileSize":0.3,"autoHide":false,"orientation":99999999999,)"
                       R"("pinning":0,"magnification":true})")),
      PlistValue("a string, not data"),
  };
  for (const auto& value : unreadable) {
    TearDown();
    SetUp();
    boot(kShrunkDock, {home_});
    defaults().set("savedDockProfile", value);
    launch();
    quit();
    EXPECT_EQ(defaults().object("savedDockProfileUnreadable1"), value);
    EXPECT_EQ(logLinesWith("savedDockProfileUnreadable1"), 1);

    // A second run neither loses it nor keeps it twice.
    ShellTest::TearDown();
    boot("{}", {home_});
    launch();
    quit();
    EXPECT_EQ(defaults().object("savedDockProfileUnreadable1"), value);
    EXPECT_FALSE(defaults().object("savedDockProfileUnreadable2"));
    EXPECT_EQ(logLinesWith("savedDockProfileUnreadable"), 0);
  }
}

TEST_F(SavedDockProfileTest, LaterUnreadableProfilesDoNotOverwriteTheFirst) {
  boot(kLeftDockSaved, {home_});
  defaults().set("savedDockProfile", PlistValue(bytes("first")));
  BarSettings::removeSavedDockProfile();
  defaults().set("savedDockProfile", PlistValue(bytes("second")));
  BarSettings::setSavedDockProfile({0.3f, false, 4, 0, true});

  EXPECT_EQ(defaults().object("savedDockProfileUnreadable1"), PlistValue(bytes("first")));
  EXPECT_EQ(defaults().object("savedDockProfileUnreadable2"), PlistValue(bytes("second")));
  EXPECT_EQ(BarSettings::savedDockProfile(), (DockProfile{0.3f, false, 4, 0, true}));
}

TEST_F(SavedDockProfileTest, ProfileLostWithThePreferencesComesBackFromItsCopy) {
  const struct {
    const char* damage;
    std::function<void(const std::string& preferences)> apply;
  } cases[] = {
      {"truncated file",
       [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
      {"empty file", [](const std::string& path) { fs::resize_file(path, 0); }},
      {"key removed",
       [](const std::string& path) {
         auto stored = platform::readPlistFile(path);
         stored->dict()->erase("savedDockProfile");
         platform::writePlistFile(path, *stored);
       }},
      {"garbage value",
       [](const std::string& path) {
         auto stored = platform::readPlistFile(path);
         (*stored->dict())["savedDockProfile"] = PlistValue(PlistData{0xFF, 0xFE});
         platform::writePlistFile(path, *stored);
       }},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    crashedRun(kLeftDockSaved);
    ASSERT_TRUE(fs::exists(home_ + "/Library/Application Support/Morvane/savedDockProfile.json"));
    c.apply(home_ + kPreferences);

    boot("{}", {home_});
    EXPECT_EQ(dock().orientation, 2) << c.damage;
    launch();
    quit();
    expectUsersLeftDock();
    EXPECT_FALSE(defaults().object("savedDockProfile")) << c.damage;
    EXPECT_FALSE(fs::exists(BarSettings::savedDockProfileCopyPath())) << c.damage;
  }
}

// A record with a value the Dock does not take is not the user's profile:
// it is kept aside, and the intact copy gives the Dock back.
TEST_F(SavedDockProfileTest, ValuesTheDockDoesNotTakeAreKeptAsideAndTheCopyIsUsed) {
  const char* records[] = {
      R"({"tileSize":0.5,"autoHide":true,"orientation":99,"pinning":1,"magnification":true})",
      R"({"tileSize":-5,"autoHide":true,"orientation":3,"pinning":1,"magnification":true})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":3,"pinning":9,"magnification":true})",
  };
  for (const char* record : records) {
    TearDown();
    SetUp();
    crashedRun(kLeftDockSaved);
    auto stored = platform::readPlistFile(home_ + kPreferences);
    (*stored->dict())["savedDockProfile"] = PlistValue(bytes(record));
    platform::writePlistFile(home_ + kPreferences, *stored);

    boot("{}", {home_});
    launch();
    quit();
    expectUsersLeftDock();
    EXPECT_EQ(defaults().object("savedDockProfileUnreadable1"), PlistValue(bytes(record)));
    EXPECT_FALSE(defaults().object("savedDockProfile")) << record;
    EXPECT_FALSE(fs::exists(BarSettings::savedDockProfileCopyPath())) << record;
  }
}

TEST_F(SavedDockProfileTest, DamagedCopyIsKeptAsideBeforeItIsReplacedOrRemoved) {
  boot(kLeftDockSaved, {home_});
  const std::string copy = BarSettings::savedDockProfileCopyPath();
  fs::create_directories(fs::path(copy).parent_path());
  std::ofstream(copy) << "{\"tileSize\":0.5,";
  launch();
  EXPECT_EQ(defaults().object("savedDockProfileUnreadable1"),
            PlistValue(bytes("{\"tileSize\":0.5,")));
  EXPECT_EQ(logLinesWith("savedDockProfileUnreadable1"), 1);
  std::ifstream written(copy);
  const std::string text((std::istreambuf_iterator<char>(written)),
                         std::istreambuf_iterator<char>());
  EXPECT_EQ(DockProfile::fromJSON(text), BarSettings::savedDockProfile());

  std::ofstream(copy, std::ios::trunc) << "damaged again";
  quit();
  expectUsersLeftDock();
  EXPECT_EQ(defaults().object("savedDockProfileUnreadable2"), PlistValue(bytes("damaged again")));
  EXPECT_FALSE(fs::exists(copy));
}

TEST_F(SavedDockProfileTest, CopyOfAnotherProfileIsNotRemovedWithTheRecord) {
  boot(kLeftDockSaved, {home_});
  launch();
  const std::string other =
      R"({"tileSize":0.2,"autoHide":false,"orientation":4,"pinning":2,"magnification":false})";
  std::ofstream(BarSettings::savedDockProfileCopyPath(), std::ios::trunc) << other;
  quit();
  expectUsersLeftDock();
  EXPECT_FALSE(defaults().object("savedDockProfile"));
  std::ifstream kept(BarSettings::savedDockProfileCopyPath());
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
            other);
}

// A kill in the middle of a write leaves its temporary file beside the store;
// the next start removes the program's own.
TEST_F(SavedDockProfileTest, TemporaryFilesOfStoppedWritesGoAtTheNextStart) {
  crashedRun(kLeftDockSaved);
  const std::string support = home_ + "/Library/Application Support/Morvane";
  const std::vector<std::string> leftovers = {
      home_ + kPreferences + ".tmp-k3Jq9Z",
      support + "/savedDockProfile.json.tmp-Qw7eR1",
      support + "/Clipboard/history.json.tmp-0aZ9xY",
  };
  for (const auto& path : leftovers) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "cut short";
  }
  boot("{}", {home_});
  launch();
  for (const auto& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(home_ + kPreferences));
  quit();
}

TEST_F(SavedDockProfileTest, CopyIsNotUsedOnceTheUserHasChangedTheDock) {
  crashedRun(kLeftDockSaved);
  fs::resize_file(home_ + kPreferences, 0);
  // The Dock no longer has the bar mode's shape: the user moved it since.
  boot(R"({"dock": {"orientation": 4, "autoHide": false, "magnification": false}})", {home_});
  launch();
  EXPECT_EQ(BarSettings::savedDockProfile()->orientation, 4);
  quit();
  EXPECT_EQ(dock().orientation, 4);
}

// A height that is no number (NaN, an infinity) gives the bars 72 pt; any
// other is the bars' height, past what a whole number holds too, and the
// Dock's strip is fitted to it capped at 36 pt. None leaves the Dock with a
// tile size that is not one, and the user's Dock comes back at the quit.
TEST_F(SavedDockProfileTest, NoStoredHeightBreaksTheDock) {
  const struct {
    double stored;
    double bars;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), BarSettings::kDefaultBarHeight},
      {std::numeric_limits<double>::infinity(), BarSettings::kDefaultBarHeight},
      {-72, -72},
      {1e6, 1e6},
      {0x1p60, 0x1p60},
      {0x1.fffffffffffffp62, 0x1.fffffffffffffp62},
      {-0x1.fffffffffffffp62, -0x1.fffffffffffffp62},
      {0x1p63, 0x1p63},
      {-0x1p63, -0x1p63},
      {1e19, 1e19},
      {-1e19, -1e19},
      {1e300, 1e300},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    boot(kLeftDockSaved, {home_});
    defaults().set("barHeight", c.stored);
    launch();
    advance(4s);
    EXPECT_TRUE(std::isfinite(dock().tileSize)) << c.stored;
    EXPECT_EQ(controller().bars().height, c.bars) << c.stored;
    quit();
    expectUsersLeftDock();
  }
}

// The largest tiles the Dock has, 128 px, lie a little above 1 on its scale
// (1.00223): such a Dock is saved, given back and forgotten like any other,
// at the quit and after a crash, and nothing is set aside as unreadable.
TEST_F(SavedDockProfileTest, DockWithTheLargestTilesIsSavedAndGivenBack) {
  // As a user's Dock file holds it.
  constexpr const char* kLargestTiles =
      R"({"files": {"Library/Preferences/com.apple.dock.plist":
                     {"plist": {"tilesize": 128, "orientation": "left"}}}})";
  const auto expectLargestTilesBack = [this](const char* when) {
    EXPECT_EQ(dock().tileSize, 128) << when;
    EXPECT_EQ(dock().orientation, 3) << when;
    EXPECT_FALSE(defaults().object("savedDockProfile")) << when;
    EXPECT_FALSE(defaults().object("savedDockProfileUnreadable1")) << when;
    EXPECT_FALSE(fs::exists(BarSettings::savedDockProfileCopyPath())) << when;
  };
  boot(kLargestTiles, {home_});
  ASSERT_EQ(dock().tileSize, 128);
  launch();
  ASSERT_TRUE(BarSettings::savedDockProfile());
  EXPECT_EQ(BarSettings::savedDockProfile()->tileSize, dockTileScale(128));
  EXPECT_EQ(dock().orientation, 2);
  advance(4s);
  EXPECT_EQ(dock().tileSize, 16);
  quit();
  expectLargestTilesBack("at the quit");

  TearDown();
  SetUp();
  crashedRun(kLargestTiles);
  boot("{}", {home_});
  launch();
  EXPECT_EQ(BarSettings::savedDockProfile()->tileSize, dockTileScale(128));
  quit();
  expectLargestTilesBack("after a crash");
}

// With the Dock's own preferences file broken, the running Dock takes the
// settings back but would forget them at its next start: the saved profile
// and its copy stay, the log says why, and once the file is whole again the
// next quit gives them back and forgets them.
TEST_F(SavedDockProfileTest, DockThatCannotStoreTheSettingsLeavesThemSaved) {
  const struct {
    const char* damage;
    std::function<void(const std::string& preferences)> apply;
  } cases[] = {
      {"garbage",
       [](const std::string& path) { std::ofstream(path, std::ios::trunc) << "garbage"; }},
      {"truncated file",
       [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
      {"empty file", [](const std::string& path) { fs::resize_file(path, 0); }},
      {"no permission", [](const std::string& path) { fs::permissions(path, fs::perms::none); }},
  };
  for (const auto& c : cases) {
    // Permissions do not stop the superuser.
    if (std::string(c.damage) == "no permission" && geteuid() == 0) continue;
    TearDown();
    SetUp();
    boot(kLeftDockSaved, {home_});
    const std::string dockPreferences = home_ + "/Library/Preferences/com.apple.dock.plist";
    c.apply(dockPreferences);
    launch();
    advance(4s);
    quit();
    expectUsersLeftDock();
    ASSERT_TRUE(BarSettings::savedDockProfile()) << c.damage;
    EXPECT_EQ(BarSettings::savedDockProfile()->orientation, 3) << c.damage;
    EXPECT_TRUE(fs::exists(BarSettings::savedDockProfileCopyPath())) << c.damage;
    EXPECT_EQ(logLinesWith("its preferences do not hold them"), 1) << c.damage;

    // The user's Dock file goes; the Dock starts afresh from its defaults.
    ShellTest::TearDown();
    fs::remove(dockPreferences);
    boot("{}", {home_});
    launch();
    quit();
    expectUsersLeftDock();
    EXPECT_FALSE(defaults().object("savedDockProfile")) << c.damage;
    EXPECT_FALSE(fs::exists(BarSettings::savedDockProfileCopyPath())) << c.damage;
  }
}

}  // namespace
}  // namespace strandle
