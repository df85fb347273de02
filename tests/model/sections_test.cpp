// Regrouping and the sections on a desk of two displays with two Spaces
// each: apps follow their windows to other Spaces and displays, tiles hold
// still while the pointer is on a bar, and the model follows launches,
// quits, hides and full screen.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "model/model_fixture.h"
#include "sim/services.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

constexpr const char* kSectionsDesk = R"({
  "displays": [
    {"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}, {"id": 2}], "current": 1},
    {"id": 2, "frame": [1512, 0, 1920, 1080], "spaces": [{"id": 3}, {"id": 4}], "current": 3}],
  "dock": {"persistent-apps": ["com.apple.finder", "com.apple.mail", "com.example.Gone"]},
  "apps": [
    {"bundle": "com.apple.finder", "name": "Finder",
     "path": "/System/Library/CoreServices/Finder.app", "running": false},
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600], "space": 1}]},
    {"bundle": "com.example.Editor", "name": "Editor", "path": "/Applications/Editor.app",
     "windows": [{"title": "Doc", "frame": [200, 120, 700, 500], "space": 2}]},
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app"},
    {"bundle": "com.example.Notes", "name": "Notes", "path": "/Applications/Notes.app",
     "running": false, "windows": [{"title": "Note", "frame": [1600, 100, 600, 400], "space": 3}]}
  ]})";

class SectionsTest : public ModelTest {
 protected:
  void SetUp() override {
    boot(kSectionsDesk);
    start();
  }
  std::uint32_t window(const char* bundle, const char* title) {
    return *mac().findWindow(bundle, title);
  }
  std::int32_t pid(const char* bundle) { return mac().app(bundle)->pid; }
};

TEST_F(SectionsTest, StartsWithPinnedGroupsPerDisplayAndSpaceAndBackground) {
  const DockStore::Sections s = store().sections();
  EXPECT_EQ(s.pinned,
            (Ids{"com.apple.finder", "com.apple.mail"}));  // an app that is gone has no tile
  ASSERT_EQ(s.groups.size(), 2u);
  EXPECT_EQ(group(1, 1), Ids{"com.apple.Safari"});
  EXPECT_EQ(group(1, 2), Ids{"com.example.Editor"});
  EXPECT_EQ(s.background, Ids{"com.apple.mail"});

  const auto& groups = *store().windowAppGroups;
  EXPECT_EQ(groups[0].id(), "1:1");
  EXPECT_EQ(groups[0].display, std::optional<std::uint32_t>(1));
  EXPECT_FALSE(groups[0].isRing);
  EXPECT_TRUE(groups[1].isRing);
  EXPECT_EQ(store().pinnedItems->at(1).app,
            platform::RunningApplicationRef(mac().app("com.apple.mail")->object));
  EXPECT_EQ(*store().frontmostPID, mac().app(*mac().frontmostBundle())->pid);
  EXPECT_EQ(store().groupedScreens, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(SectionsTest, AppFollowsItsWindowToAnotherSpaceAndDisplay) {
  // To the second desktop of the same display: now off screen.
  mac().moveWindow(window("com.apple.Safari", "Start"), std::nullopt, 2);
  advance(0.5s);
  EXPECT_EQ(group(1, 1), Ids{});
  EXPECT_EQ(group(1, 2), (Ids{"com.apple.Safari", "com.example.Editor"}));
  EXPECT_EQ(store().windowDisplays.at(pid("com.apple.Safari")), std::set<std::uint32_t>{1});

  // Onto the other display's shown Space.
  mac().moveWindow(window("com.apple.Safari", "Start"), base::Rect{1700, 200, 800, 600}, 3);
  advance(0.5s);
  EXPECT_EQ(group(2, 3), Ids{"com.apple.Safari"});
  EXPECT_EQ(store().frontDisplays->at(pid("com.apple.Safari")), 2u);
  EXPECT_EQ(store().frontSpaces->at(pid("com.apple.Safari")), 3u);
  EXPECT_EQ(store().windowDisplays.at(pid("com.apple.Safari")), std::set<std::uint32_t>{2});
}

TEST_F(SectionsTest, TilesHoldStillWhileThePointerIsOnABar) {
  store().barFrames = {{0, 0, 1512, 72}};
  mac().movePointer({600, 30});
  store().isPointerOnBar = true;
  mac().closeWindow(window("com.apple.Safari", "Start"));
  mac().moveWindow(window("com.example.Editor", "Doc"), std::nullopt, 1);
  advance(1.0s);
  EXPECT_EQ(group(1, 1), Ids{"com.apple.Safari"});
  EXPECT_EQ(group(1, 2), Ids{"com.example.Editor"});

  // An app named for regrouping moves even under the pointer.
  store().regroupingIDs = {"com.example.Editor"};
  store().requestWindowRead(true);
  advance(0.1s);
  EXPECT_EQ(group(1, 1), (Ids{"com.apple.Safari", "com.example.Editor"}));

  mac().movePointer({600, 500});
  advance(0.5s);
  EXPECT_EQ(group(1, 1), Ids{"com.example.Editor"});
  EXPECT_EQ(store().sections().background, (Ids{"com.apple.Safari", "com.apple.mail"}));
  EXPECT_EQ(*store().leftWindowApps, std::set<std::string>{"com.apple.Safari"});
}

TEST_F(SectionsTest, FollowsLaunchesQuitsAndHides) {
  mac().launch("com.example.Notes");
  mac().setHidden("com.example.Editor", true);
  mac().terminate("com.apple.mail");
  advance(0.6s);
  EXPECT_EQ(group(2, 3), Ids{"com.example.Notes"});
  // A hidden app stays with the windows, at the Space it was last seen on.
  EXPECT_EQ(group(1, 2), Ids{"com.example.Editor"});
  EXPECT_EQ(store().sections().background, Ids{});
  EXPECT_EQ(store().sections().pinned, (Ids{"com.apple.finder", "com.apple.mail"}));
  EXPECT_FALSE(store().pinnedItems->at(1).app);
}

TEST_F(SectionsTest, WindowFillingAScreenIsReportedOnce) {
  std::vector<FullScreenState> reports;
  store().onFullScreenChange = [&](const FullScreenState& state) { reports.push_back(state); };
  mac().moveWindow(window("com.apple.Safari", "Start"), base::Rect{0.6, 0, 1512, 982},
                   std::nullopt);
  advance(1.0s);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].windows, std::vector<base::Rect>{base::Rect(0, 0, 1512, 982)});
  store().requestWindowRead(true);
  advance(0.1s);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(SectionsTest, ObserversHearOfChangesByTheFieldsRule) {
  int badges = 0;
  int launching = 0;
  int pinned = 0;
  auto a = store().badges.observe([&] { ++badges; });
  auto b = store().launchingIDs.observe([&] { ++launching; });
  auto c = store().pinnedItems.observe([&] { ++pinned; });
  store().badges.set({{"com.apple.mail", "3"}});
  store().badges.set({{"com.apple.mail", "3"}});
  EXPECT_EQ(badges, 1);
  store().markLaunching("com.example.Notes");
  store().markLaunching("com.example.Notes");
  EXPECT_EQ(launching, 2);
  // A build tells the tiles' observers, with the same tiles too.
  store().rebuildGroups();
  EXPECT_EQ(pinned, 1);
  mac().terminate("com.apple.mail");
  advance(0.6s);
  EXPECT_EQ(pinned, 2);

  advance(15.1s);
  EXPECT_FALSE(store().launchingIDs->count("com.example.Notes"));
}

// How often each published field's observers hear of a step.
struct Told {
  int pinned = 0;
  int groups = 0;
  int background = 0;
  int flyingIn = 0;
  int left = 0;
  friend bool operator==(const Told&, const Told&) = default;
};

void PrintTo(const Told& t, std::ostream* os) {
  *os << "{pinned " << t.pinned << ", groups " << t.groups << ", background " << t.background
      << ", flyingIn " << t.flyingIn << ", left " << t.left << "}";
}

TEST_F(SectionsTest, EveryBuildTellsTheTileListsAndTheHintsOnlyTheirChanges) {
  struct Step {
    const char* name;
    std::function<void()> run;
    Told told;
  };
  const Step steps[] = {
      {"RebuildThatChangesNothing", [this] { store().rebuildGroups(); }, {1, 1, 1, 0, 0}},
      {"ReadAskedToRebuild",
       [this] {
         store().requestWindowRead(true);
         advance(0.1s);
       },
       {1, 1, 1, 0, 0}},
      // Safari goes to the background: it left the window apps at this build.
      {"WindowAppLosesItsWindow",
       [this] {
         mac().closeWindow(window("com.apple.Safari", "Start"));
         advance(0.5s);
       },
       {1, 1, 1, 0, 1}},
      // Mail, opened from its pinned tile, flies in from it; Safari left at
      // the build before, not at this one.
      {"AppOpenedFromItsPinnedTileGetsAWindow",
       [this] {
         store().open(store().pinnedItems->at(1), base::Rect{5, 6, 7, 8});
         mac().openWindow("com.apple.mail", {.title = "Inbox", .space = 1});
         advance(0.5s);
       },
       {1, 1, 1, 1, 1}},
      // Mail is a window app already: nothing flies in any more.
      {"RebuildAfterTheFlight", [this] { store().rebuildGroups(); }, {1, 1, 1, 1, 0}},
      {"RebuildThatChangesNothingAgain", [this] { store().rebuildGroups(); }, {1, 1, 1, 0, 0}},
  };
  Told told;
  auto a = store().pinnedItems.observe([&] { ++told.pinned; });
  auto b = store().windowAppGroups.observe([&] { ++told.groups; });
  auto c = store().backgroundItems.observe([&] { ++told.background; });
  auto d = store().flyingIn.observe([&] { ++told.flyingIn; });
  auto e = store().leftWindowApps.observe([&] { ++told.left; });
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    told = {};
    step.run();
    EXPECT_EQ(told, step.told);
  }
  EXPECT_EQ(*store().leftWindowApps, std::set<std::string>{});
  EXPECT_EQ(group(1, 1), Ids{"com.apple.mail"});
}

TEST_F(SectionsTest, AGroupWithTheSameAppsButAChangedTileIsPublished) {
  int groups = 0;
  auto watch = store().windowAppGroups.observe([&] { ++groups; });
  const DockItem safari = store().windowAppGroups->at(0).items.at(0);
  ASSERT_EQ(safari.id, "com.apple.Safari");
  ASSERT_FALSE(safari.isPinned);
  // Pinning keeps every group's slot and apps; only the tile itself differs.
  store().togglePinned(safari);
  EXPECT_EQ(groups, 1);
  EXPECT_TRUE(store().windowAppGroups->at(0).items.at(0).isPinned);
  EXPECT_EQ(group(1, 1), Ids{"com.apple.Safari"});
  // A build with nothing new still tells them.
  store().rebuildGroups();
  EXPECT_EQ(groups, 2);
}

}  // namespace
}  // namespace strandle
