// The pinned apps: the system Dock's list, edited on the bar, written back
// once a second after the last edit, re-read every 2 s; and never wiped
// because the Dock's preferences could not be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "dock/dock_preferences.h"
#include "model/model_fixture.h"
#include "platform/preferences.h"
#include "sim/services.h"
#include "ui/icon_image.h"
#include "unreadable_dock_files.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

constexpr const char* kPinnedDesk = R"({
  "dock": {"persistent-apps": ["com.apple.Safari", "com.apple.mail"]},
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app"},
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app", "running": false},
    {"bundle": "com.example.Editor", "name": "Editor", "path": "/Applications/Editor.app", "running": false},
    {"bundle": "com.example.Notes", "name": "Notes", "path": "/Applications/Notes.app", "running": false}
  ]})";

class PinnedTest : public ModelTest {
 protected:
  void SetUp() override { boot(kPinnedDesk); }
  int restarts() const { return mac_->dockState().restarts; }
  std::optional<platform::PlistValue> dockValue() {
    auto& prefs = platform::Platform::current().preferences();
    prefs.appSynchronize(DockPreferences::kDomain);
    return prefs.copyAppValue(DockPreferences::kKey, DockPreferences::kDomain);
  }
  void setDockValue(platform::PlistValue value) {
    auto& prefs = platform::Platform::current().preferences();
    prefs.setAppValue(DockPreferences::kKey, std::move(value), DockPreferences::kDomain);
    prefs.appSynchronize(DockPreferences::kDomain);
  }
  // A "persistent-apps" holding something other than tile dictionaries.
  static platform::PlistValue unreadable() {
    return platform::PlistArray{platform::PlistValue("com.apple.Safari")};
  }
  static DockItem tile(std::string id) { return DockItem{std::move(id), "", {}, {}, false, {}}; }
  std::string dockFile() const {
    return mac_->home() + "/Library/Preferences/com.apple.dock.plist";
  }
  // What lies at the Dock file's place: its bytes, or a mark for a folder.
  std::string dockFileContents() const {
    if (std::filesystem::is_directory(dockFile())) return "(a folder)";
    std::ifstream in(dockFile(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(PinnedTest, AppIconsKeptStayBoundedHoweverManyAppsWereShown) {
  auto& s = start();
  const platform::Icon safari = s.icon("com.apple.Safari", "/Applications/Safari.app", nullptr);
  for (std::size_t n = 0; n < 3 * ui::kKeptIconImages; ++n) {
    const std::string name = "Tool" + std::to_string(n);
    s.icon("com.example." + name, "/Applications/" + name + ".app", nullptr);
  }
  // The next build keeps the icons of the bar's tiles and no other.
  s.rebuildGroups();
  std::set<std::string> tiles;
  for (const DockItem& item : *s.pinnedItems) tiles.insert(item.id);
  for (const DisplayGroup& group : *s.windowAppGroups)
    for (const DockItem& item : group.items) tiles.insert(item.id);
  for (const DockItem& item : *s.backgroundItems) tiles.insert(item.id);
  std::set<std::string> kept;
  for (const auto& [id, icon] : s.icons) kept.insert(id);
  EXPECT_EQ(kept, tiles);
  // The icon of a tile that stayed is the one fetched first.
  EXPECT_EQ(s.icons.at("com.apple.Safari"), safari);
}

// However many tiles the bar holds, a tile's icon is fetched once while the
// tile stays: a new icon on disk shows once the tile has left the bar.
TEST_F(PinnedTest, AnIconIsFetchedOnceForAsLongAsItsTileStaysOnABarOfManyTiles) {
  nlohmann::json apps = nlohmann::json::array();
  nlohmann::json pinned = nlohmann::json::array();
  const std::size_t count = ui::kKeptIconImages + 44;
  for (std::size_t n = 0; n < count; ++n) {
    const std::string name = "Tool" + std::to_string(n);
    apps.push_back({{"bundle", "com.example." + name},
                    {"name", name},
                    {"path", "/Applications/" + name + ".app"},
                    {"running", false}});
    pinned.push_back("com.example." + name);
  }
  TearDown();
  boot(nlohmann::json{{"dock", {{"persistent-apps", pinned}}}, {"apps", apps}}.dump());
  auto& s = start();
  ASSERT_EQ(s.pinnedItems->size(), count + 1);  // and the Finder
  const auto iconOf = [&s](const std::string& id) {
    for (const DockItem& item : *s.pinnedItems)
      if (item.id == id) return item.icon;
    ADD_FAILURE() << "no tile for " << id;
    return platform::Icon{};
  };
  const platform::Icon before = iconOf("com.example.Tool0");
  mac().app("com.example.Tool0")->icon = 0xFF123456;  // a new icon on disk

  s.rebuildGroups();
  EXPECT_EQ(iconOf("com.example.Tool0"), before);

  s.unpin("com.example.Tool0");
  s.movePinned("com.example.Tool0", "com.example.Tool1");
  EXPECT_NE(iconOf("com.example.Tool0"), before);
}

TEST_F(PinnedTest, BurstOfEditsShowsAtOnceAndIsWrittenOnceASecondAfterTheLast) {
  start();
  const int before = restarts();
  store().togglePinned(tile("com.example.Editor"));
  EXPECT_EQ(store().sections().pinned,
            (Ids{"com.apple.finder", "com.apple.Safari", "com.apple.mail", "com.example.Editor"}));
  advance(0.4s);
  store().togglePinned(tile("com.example.Notes"));
  advance(0.4s);
  store().movePinned("com.example.Notes", "com.apple.finder");
  EXPECT_EQ(store().sections().pinned,
            (Ids{"com.apple.finder", "com.example.Notes", "com.apple.Safari", "com.apple.mail",
                 "com.example.Editor"}));

  advance(0.9s);
  EXPECT_EQ(restarts(), before);
  EXPECT_EQ(DockPreferences::pinnedApps(), (Ids{"com.apple.Safari", "com.apple.mail"}));
  advance(0.2s);
  EXPECT_FALSE(store().pinnedWrite);
  EXPECT_EQ(DockPreferences::pinnedApps(),
            (Ids{"com.example.Notes", "com.apple.Safari", "com.apple.mail", "com.example.Editor"}));
  advance(5s);
  EXPECT_EQ(restarts(), before + 1);
}

// Every list handed to the bar is shown again and written, also one equal
// to the list it holds: the Dock restarts once, a second after.
TEST_F(PinnedTest, AnUnchangedListIsRebuiltAndWrittenOnceASecondLater) {
  struct Case {
    const char* name;
    Ids list;
  } cases[] = {
      {"the same list", {"com.apple.Safari", "com.apple.mail"}},
      {"the same once an id without bundle is left out",
       {"com.apple.Safari", "pid:77", "com.apple.mail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start();
    advance(0.6s);
    const auto stored = dockValue();
    const int before = restarts();
    markStale();
    store().setPinnedIDs(c.list);
    EXPECT_TRUE(wasRebuilt());
    EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari", "com.apple.mail"}));
    EXPECT_TRUE(store().pinnedWrite);
    advance(0.9s);
    EXPECT_EQ(restarts(), before);
    advance(0.2s);
    EXPECT_FALSE(store().pinnedWrite);
    EXPECT_EQ(DockPreferences::pinnedApps(), (Ids{"com.apple.Safari", "com.apple.mail"}));
    EXPECT_EQ(dockValue(), stored);
    advance(5s);
    EXPECT_EQ(restarts(), before + 1);
  }
}

// The Dock's list could not be read: an unchanged list is shown again, and
// still nothing is written over the Dock's.
TEST_F(PinnedTest, AnUnchangedListIsNotWrittenWhileTheDocksListIsUnread) {
  setDockValue(unreadable());
  start();
  const int before = restarts();
  markStale();
  store().setPinnedIDs({});
  EXPECT_TRUE(wasRebuilt());
  EXPECT_FALSE(store().pinnedWrite);
  advance(3s);
  EXPECT_EQ(dockValue(), unreadable());
  EXPECT_EQ(restarts(), before);
}

TEST_F(PinnedTest, ChangeMadeInTheDockReachesTheBarWithinTwoSeconds) {
  start();
  mac().setDock(nlohmann::json::parse(R"({"persistent-apps": ["com.example.Editor"]})"), "test");
  advance(2.0s);
  EXPECT_EQ(store().pinnedIDs, Ids{"com.example.Editor"});
  EXPECT_EQ(store().sections().pinned, (Ids{"com.apple.finder", "com.example.Editor"}));
}

TEST_F(PinnedTest, EditWaitingToBeWrittenWinsOverTheDocksChange) {
  start();
  advance(1.7s);
  store().unpin("com.apple.mail");
  mac().setDock(nlohmann::json::parse(R"({"persistent-apps": ["com.example.Editor"]})"), "test");
  advance(0.5s);  // the 2.0 s re-read passes while the write is pending
  EXPECT_EQ(store().pinnedIDs, Ids{"com.apple.Safari"});
  advance(1s);
  EXPECT_EQ(DockPreferences::pinnedApps(), Ids{"com.apple.Safari"});
}

TEST_F(PinnedTest, MovingPinnedApps) {
  struct Case {
    const char* id;
    const char* before;
    std::optional<Ids> result;  // none: nothing changes
  } cases[] = {
      {"com.apple.mail", "com.apple.finder", Ids{"com.apple.mail", "com.apple.Safari"}},
      {"com.example.Editor", "com.apple.mail",
       Ids{"com.apple.Safari", "com.example.Editor", "com.apple.mail"}},
      {"com.example.Editor", "com.example.Notes", std::nullopt},
      {"com.apple.Safari", "com.apple.mail", std::nullopt},
      {"com.apple.finder", "com.apple.mail", std::nullopt},
      {"com.apple.mail", "com.apple.mail", std::nullopt},
  };
  start();
  for (const Case& c : cases) {
    store().pinnedIDs = {"com.apple.Safari", "com.apple.mail"};
    store().pinnedWrite.reset();
    store().movePinned(c.id, c.before);
    EXPECT_EQ(store().pinnedIDs, c.result.value_or(Ids{"com.apple.Safari", "com.apple.mail"}))
        << c.id << " before " << c.before;
    EXPECT_EQ(store().pinnedWrite.has_value(), c.result.has_value()) << c.id;
  }
}

TEST_F(PinnedTest, FinderAndAppsWithoutBundleIdentifierAreNeverWritten) {
  start();
  store().togglePinned(tile("com.apple.finder"));
  store().unpin("com.apple.finder");
  store().togglePinned(tile("pid:512"));
  store().togglePinned(tile("pid:-1"));
  EXPECT_FALSE(store().pinnedWrite);
  EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari", "com.apple.mail"}));

  // A second instance's tile pins its app by bundle identifier.
  DockItem second = tile("pid:900");
  second.app = mac().app("com.apple.Safari")->object;
  store().unpin("com.apple.Safari");
  store().togglePinned(second);
  store().setPinnedIDs({"pid:77", "com.apple.mail", "com.apple.Safari"});
  advance(1.1s);
  EXPECT_EQ(DockPreferences::pinnedApps(), (Ids{"com.apple.mail", "com.apple.Safari"}));
}

// The Finder may stand in the Dock's own list; the bar's "Keep in Dock" on
// its tile still leaves it there and does not restart the Dock.
TEST_F(PinnedTest, FinderInTheDocksListStaysWhenItsTileIsToggled) {
  mac().setDock(
      nlohmann::json::parse(R"({"persistent-apps": ["com.apple.finder", "com.apple.mail"]})"),
      "test");
  start();
  ASSERT_EQ(store().pinnedIDs, (Ids{"com.apple.finder", "com.apple.mail"}));
  const auto stored = dockValue();
  const int before = restarts();
  store().togglePinned(tile("com.apple.finder"));
  store().unpin("com.apple.finder");
  EXPECT_FALSE(store().pinnedWrite);
  advance(3s);
  EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.finder", "com.apple.mail"}));
  EXPECT_EQ(dockValue(), stored);
  EXPECT_EQ(restarts(), before);
}

TEST_F(PinnedTest, UnreadableDockListIsNeitherAdoptedNorOverwritten) {
  setDockValue(unreadable());
  start();
  const int before = restarts();
  EXPECT_TRUE(store().pinnedIDs.empty());
  EXPECT_EQ(store().sections().pinned, Ids{"com.apple.finder"});

  // An edit shows on the bar but is not written over the user's Dock.
  store().togglePinned(tile("com.example.Editor"));
  EXPECT_EQ(store().sections().pinned, (Ids{"com.apple.finder", "com.example.Editor"}));
  EXPECT_FALSE(store().pinnedWrite);
  advance(3s);
  EXPECT_EQ(dockValue(), unreadable());
  EXPECT_EQ(restarts(), before);

  // Once the Dock's list reads again, it is taken over.
  mac().setDock(nlohmann::json::parse(R"({"persistent-apps": ["com.apple.mail"]})"), "test");
  advance(2s);
  EXPECT_EQ(store().pinnedIDs, Ids{"com.apple.mail"});
  store().togglePinned(tile("com.example.Notes"));
  advance(1.1s);
  EXPECT_EQ(DockPreferences::pinnedApps(), (Ids{"com.apple.mail", "com.example.Notes"}));
}

TEST_F(PinnedTest, ListThatTurnsUnreadableKeepsTheLastGoodOne) {
  start();
  setDockValue(unreadable());
  advance(2s);
  EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari", "com.apple.mail"}));

  // The writer leaves a value it cannot read alone.
  const int before = restarts();
  DockPreferences::setPinnedApps({"com.example.Editor"});
  EXPECT_EQ(dockValue(), unreadable());
  EXPECT_EQ(restarts(), before);
}

// The Dock's preferences file is there but is not read, from the start or
// from just before a pinned edit is written: the edit stays on the bar past
// the write and the next reads, nothing is written over the file, the Dock
// is not restarted, and the log says why once.
TEST_F(PinnedTest, AnUnreadableDockFileKeepsTheEditOnTheBarAndIsLeftAsItIs) {
  for (const bool fromTheStart : {true, false}) {
    for (const auto& file : testing_support::unreadableDockFiles()) {
      SCOPED_TRACE(std::string(file.name) + (fromTheStart ? " from the start" : " before a write"));
      TearDown();
      SetUp();
      if (fromTheStart) file.make(dockFile());
      start();
      const int before = restarts();
      store().togglePinned(tile("com.example.Editor"));
      const Ids pinned = store().pinnedIDs;
      ASSERT_EQ(pinned.back(), "com.example.Editor");
      if (!fromTheStart) file.make(dockFile());
      const std::string contents = dockFileContents();

      advance(1.1s);
      EXPECT_FALSE(store().pinnedWrite);
      advance(3s);  // two reads of the Dock's list
      EXPECT_EQ(store().pinnedIDs, pinned);
      EXPECT_EQ(store().sections().pinned.back(), "com.example.Editor");
      EXPECT_TRUE(dockFileContents() == contents);
      advance(2s);
      EXPECT_EQ(restarts(), before);
      int said = 0;
      for (const auto& line : lines("Diagnostics"))
        said += line.find("com.apple.dock.plist could not be read") != std::string::npos;
      EXPECT_EQ(said, 1);
    }
  }
}

// A Dock file that is a link to nothing or a loop of links, from the start
// or from just before a pinned edit is written, holds no file: the edit is
// written, which makes the file, the Dock restarts once, and the next start
// reads the pin back.
TEST_F(PinnedTest, APinOverADockFileThatLinksToNothingIsWrittenAndReadAtTheNextStart) {
  for (const auto& link : testing_support::linksToNoFile())
    for (const bool fromTheStart : {true, false}) {
      SCOPED_TRACE(std::string(link.name) + (fromTheStart ? " from the start" : " before a write"));
      TearDown();
      SetUp();
      if (fromTheStart) link.make(dockFile());
      start();
      const int before = restarts();
      store().togglePinned(tile("com.example.Editor"));
      const Ids pinned = store().pinnedIDs;
      ASSERT_EQ(pinned.back(), "com.example.Editor");
      if (!fromTheStart) link.make(dockFile());

      advance(1.1s);
      EXPECT_FALSE(store().pinnedWrite);
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dockFile())));
      EXPECT_EQ(DockPreferences::pinnedApps(), pinned);
      advance(3s);
      EXPECT_EQ(restarts(), before + 1);
      EXPECT_EQ(mac_->dockState().persistentApps, pinned);
      EXPECT_EQ(store().pinnedIDs, pinned);
      for (const auto& line : lines("Diagnostics"))
        EXPECT_EQ(line.find("could not be read"), std::string::npos) << line;

      // The program starts again and finds its pin in the Dock's file.
      start();
      EXPECT_EQ(store().pinnedIDs, pinned);
    }
}

}  // namespace
}  // namespace strandle
