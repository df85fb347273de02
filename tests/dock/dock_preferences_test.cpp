// The pinned list in the system Dock's own preference file: read in the
// Dock's order, written back with one restart of the Dock.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dock/dock_preferences.h"
#include "off_main_thread.h"
#include "platform/binary_plist_expansion.h"
#include "platform/dock.h"
#include "platform/preferences.h"
#include "platform/read_bounds.h"
#include "shell_fixture.h"
#include "unreadable_dock_files.h"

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
  std::string dockFile() { return mac().home() + "/Library/Preferences/com.apple.dock.plist"; }
  std::string dockFileBytes() {
    std::ifstream in(dockFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void writeDockFile(const std::string& bytes) {
    std::ofstream(dockFile(), std::ios::binary | std::ios::trunc) << bytes;
    platform::Platform::current().preferences().appSynchronize(platform::dock::kDomain);
  }
  // The log lines written since `before`.
  std::vector<std::string> loggedSince(std::size_t before) {
    std::vector<std::string> logged;
    for (std::size_t i = before; i < mac().logEntries().size(); ++i)
      logged.push_back(mac().logEntries()[i].message);
    return logged;
  }
};

TEST_F(DockPreferencesTest, ReadsEachPinnedAppOnce) {
  EXPECT_EQ(DockPreferences::pinnedApps(),
            (std::vector<std::string>{"com.apple.finder", "com.apple.Safari"}));
}

// The reading is the main thread's: run elsewhere, it says so for each of
// the four tiles it reads.
TEST_F(DockPreferencesTest, AReadOffTheMainThreadSaysSoForEachTile) {
  const auto said = [&] {
    return testing_support::offMainThreadReports(mac().logEntries(), "DockPreferences.pinnedApps");
  };
  DockPreferences::pinnedApps();
  EXPECT_EQ(said(), 0);
  scheduler_.runAs(scheduler_.createThread("worker", base::ThreadKind::worker),
                   [] { DockPreferences::pinnedApps(); });
  EXPECT_EQ(said(), 4);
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

// The Dock's file nested 25,000 arrays deep cannot be parsed: it reads as
// no pinned apps, as an unreadable file does, and is never written over.
TEST_F(DockPreferencesTest, AFileNestedTooDeepReadsAsNoAppsAndIsLeftAsItIs) {
  std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>persistent-apps</key><array>"
      "<dict><key>tile-data</key><dict><key>bundle-identifier</key><string>com.apple.Safari"
      "</string></dict></dict></array><key>deep</key>";
  for (int i = 0; i < 25000; ++i) xml += "<array>";
  for (int i = 0; i < 25000; ++i) xml += "</array>";
  xml += "</dict></plist>";
  writeDockFile(xml);
  EXPECT_TRUE(DockPreferences::pinnedApps().empty());
  DockPreferences::setPinnedApps({"com.example.Editor"});
  EXPECT_TRUE(dockFileBytes() == xml);
}

// A Dock file that is there but is not read says nothing of the Dock's
// tiles: it is no list, nothing is written over it, the Dock is not
// restarted, and the log says why once however often it is read.
TEST_F(DockPreferencesTest, AnUnreadableFileIsNoListAndIsNeitherWrittenNorTheDockRestarted) {
  for (const auto& file : testing_support::unreadableDockFiles()) {
    SCOPED_TRACE(file.name);
    TearDown();
    SetUp();
    file.make(dockFile());
    const std::string bytes = dockFileBytes();
    const auto kind = std::filesystem::symlink_status(dockFile()).type();
    const bool isFolder = std::filesystem::is_directory(dockFile());
    const int restarts = mac().dockState().restarts;
    const std::size_t before = mac().logEntries().size();

    EXPECT_FALSE(DockPreferences::readPinnedApps());
    EXPECT_FALSE(DockPreferences::readPinnedApps());
    DockPreferences::setPinnedApps({"com.apple.Safari", "com.example.Editor"});
    advance(2s);
    EXPECT_EQ(mac().dockState().restarts, restarts);
    EXPECT_EQ(std::filesystem::symlink_status(dockFile()).type(), kind);
    EXPECT_EQ(std::filesystem::is_directory(dockFile()), isFolder);
    EXPECT_TRUE(dockFileBytes() == bytes);
    const auto logged = loggedSince(before);
    EXPECT_EQ(std::count(logged.begin(), logged.end(),
                         "the Dock's preferences file com.apple.dock.plist could not be read; its "
                         "pinned apps are neither taken nor written until it reads again"),
              1)
        << testing::PrintToString(logged);
  }
}

// A Dock file that is a link to nothing, or a loop of links, holds no
// tiles: it reads as an empty list, as a missing file does, and a write
// makes the file with the wanted tiles and restarts the Dock once, which
// then shows them.
TEST_F(DockPreferencesTest, AFileThatLinksToNothingIsAnEmptyListThatAWriteMakes) {
  for (const auto& link : testing_support::linksToNoFile()) {
    SCOPED_TRACE(link.name);
    TearDown();
    SetUp();
    link.make(dockFile());
    platform::Platform::current().preferences().appSynchronize(platform::dock::kDomain);
    const int restarts = mac().dockState().restarts;
    const std::size_t before = mac().logEntries().size();
    EXPECT_EQ(DockPreferences::readPinnedApps(), std::vector<std::string>{});

    DockPreferences::setPinnedApps({"com.example.Editor"});
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dockFile())));
    const platform::PlistArray tiles = storedTiles();
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(DockPreferences::bundleIdentifier(tiles[0]), "com.example.Editor");
    advance(2s);
    EXPECT_EQ(mac().dockState().restarts, restarts + 1);
    EXPECT_EQ(mac().dockState().persistentApps, std::vector<std::string>{"com.example.Editor"});
    EXPECT_EQ(DockPreferences::readPinnedApps(), std::vector<std::string>{"com.example.Editor"});
    EXPECT_EQ(loggedSince(before), std::vector<std::string>{});
  }
}

// One level of nesting less than the list above is read.
TEST_F(DockPreferencesTest, AListNestedToTheBoundIsRead) {
  writeDockFile(testing_support::dockListNested(platform::kMostNesting));
  EXPECT_EQ(DockPreferences::readPinnedApps(), std::vector<std::string>{"com.apple.Safari"});
}

// A file that reads but holds no "persistent-apps" is an empty list: a
// write gives only the wanted tiles, and restarts the Dock.
TEST_F(DockPreferencesTest, AFileWithoutTheListReadsEmptyAndAWriteGivesTheWantedTiles) {
  auto& preferences = platform::Platform::current().preferences();
  preferences.setAppValue(platform::dock::kPersistentApps, std::nullopt, platform::dock::kDomain);
  ASSERT_TRUE(preferences.appSynchronize(platform::dock::kDomain));
  const int restarts = mac().dockState().restarts;
  EXPECT_EQ(DockPreferences::readPinnedApps(), std::vector<std::string>{});

  DockPreferences::setPinnedApps({"com.example.Editor"});
  const platform::PlistArray tiles = storedTiles();
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(DockPreferences::bundleIdentifier(tiles[0]), "com.example.Editor");
  EXPECT_EQ(tiles[0].find("tile-data")->find("file-type")->integer(), 41);
  advance(2s);
  EXPECT_EQ(mac().dockState().restarts, restarts + 1);
}

// A list that could not be stored is not what a restarted Dock would read:
// the Dock is not restarted.
TEST_F(DockPreferencesTest, AListThatIsNotStoredDoesNotRestartTheDock) {
  // No file can be made where the preferences folder is a file.
  const std::string folder = mac().home() + "/Library/Preferences";
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "in the way";
  const int restarts = mac().dockState().restarts;
  ASSERT_EQ(DockPreferences::readPinnedApps(), std::vector<std::string>{});

  const std::size_t before = mac().logEntries().size();
  DockPreferences::setPinnedApps({"com.example.Editor"});
  advance(2s);
  EXPECT_EQ(mac().dockState().restarts, restarts);
  EXPECT_EQ(loggedSince(before), std::vector<std::string>{"the Dock's pinned apps could not be "
                                                          "stored; the Dock is not restarted"});
}

// A pinned list that would take the Dock's file past what a read may make
// is not written, so that the file stays readable: the log says which key
// takes the room.
TEST_F(DockPreferencesTest, AListThatWouldTakeTheFilePastWhatAReadMayMakeIsNotWritten) {
  auto& preferences = platform::Platform::current().preferences();
  // Fifteen equal strings of 1 MiB, which the writer shares, and a pad that
  // brings the file to 200 bytes under the bound.
  const auto file = [&](std::size_t pad) {
    platform::PlistDict values = preferences.copyDomain(platform::dock::kDomain);
    values.insert_or_assign("big",
                            platform::PlistArray(15, std::string(std::size_t{1} << 20, 'b')));
    values.insert_or_assign("pad", std::string(pad, 'p'));
    return platform::encodePlist(platform::PlistValue(std::move(values)));
  };
  const std::uint64_t empty = *platform::binaryPlistExpansion(file(0));
  const auto bytes = file((platform::kReadBound - 200 - empty) / platform::kContentsCopies);
  ASSERT_LE(*platform::binaryPlistExpansion(bytes), platform::kReadBound - 200);
  writeDockFile(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(DockPreferences::pinnedApps(),
            (std::vector<std::string>{"com.apple.finder", "com.apple.Safari"}));

  const std::size_t before = mac().logEntries().size();
  DockPreferences::setPinnedApps({"com.apple.finder", "com.apple.Safari", "com.example.Editor"});
  EXPECT_TRUE(dockFileBytes() == std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(loggedSince(before),
            std::vector<std::string>{"the Dock's pinned apps are not written: its preferences "
                                     "would not be read back with them; \"big\" alone takes 61 "
                                     "MiB of the 64 MiB a read may make"});
  EXPECT_EQ(DockPreferences::pinnedApps(),
            (std::vector<std::string>{"com.apple.finder", "com.apple.Safari"}));
}

}  // namespace
}  // namespace strandle
