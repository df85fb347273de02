// Which of an app's windows belong to one of its tiles on a desk of two
// displays: a window lying mostly on the display of the app's other group
// goes to that group, a window exactly half on each counts for the earlier
// display, and a window on a Space the app has no group of on this display
// counts for its first group there.

#include <gtest/gtest.h>

#include <algorithm>

#include "flights/window_animator.h"
#include "model/model_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
using Titles = std::vector<std::string>;

constexpr const char* kTileWindowsDesk = R"({
  "permissions": {"accessibility": true, "screenRecording": true},
  "displays": [
    {"id": 1, "frame": [0, 0, 1000, 800], "spaces": [{"id": 1}, {"id": 2}], "current": 1},
    {"id": 2, "frame": [1000, 0, 1000, 800], "spaces": [{"id": 3}], "current": 3}],
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Left", "frame": [100, 100, 600, 400], "space": 1},
                 {"title": "Mostly right", "frame": [900, 100, 600, 400], "space": 3},
                 {"title": "Right", "frame": [1200, 100, 600, 400], "space": 3}]}
  ]})";

class TileWindowsTest : public ModelTest {
 protected:
  void SetUp() override {
    boot(kTileWindowsDesk);
    start();
    advance(0.6s);
  }
  // The titles of the Safari windows that the tile in group `groupID` holds.
  Titles titles(const std::string& groupID, const std::vector<AppWindow>& list) {
    for (const DisplayGroup& g : *store().windowAppGroups) {
      if (g.id() != groupID) continue;
      Titles out;
      for (const AppWindow& w : store().windows(g.items.front(), &g, list)) out.push_back(w.title);
      return out;
    }
    ADD_FAILURE() << "no group " << groupID;
    return {};
  }
  std::vector<AppWindow> safariWindows() {
    std::vector<AppWindow> list = animator_->windows(mac().app("com.apple.Safari")->pid);
    std::sort(list.begin(), list.end(),
              [](const AppWindow& a, const AppWindow& b) { return a.title < b.title; });
    return list;
  }
};

TEST_F(TileWindowsTest, WindowsGoToTheGroupOfTheDisplayThatHoldsMostOfThem) {
  const auto list = safariWindows();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(titles("1:1", list), Titles{"Left"});
  EXPECT_EQ(titles("2:3", list), (Titles{"Mostly right", "Right"}));
  EXPECT_EQ(store().windows(DockItem{}, nullptr, list).size(), 3u);  // no group: all of them
}

TEST_F(TileWindowsTest, HalfOnEachDisplayCountsForTheEarlierOne) {
  auto list = safariWindows();
  list[0].frame = base::Rect{700, 100, 600, 400};  // "Left": 300 points on each display
  EXPECT_EQ(titles("1:1", list), Titles{"Left"});
  EXPECT_EQ(titles("2:3", list), (Titles{"Mostly right", "Right"}));
}

TEST_F(TileWindowsTest, WindowOnASpaceWithoutAGroupHereCountsForTheFirstGroup) {
  auto list = safariWindows();
  AppWindow unknown = list[0];
  unknown.id = 999999;  // a window the Space map does not place
  unknown.title = "Unplaced";
  list.push_back(unknown);
  EXPECT_EQ(titles("1:1", list), (Titles{"Left", "Unplaced"}));
}

}  // namespace
}  // namespace strandle
