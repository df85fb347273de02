// Window lists from the simulated window server: what passes the filter and
// what each entry carries.

#include <algorithm>

#include "system/window_presence.h"
#include "system_fixture.h"

namespace strandle {
namespace {

// The tests ask WindowPresence for lists of this desk and compare the Editor's sorted titles or
// single entries found by title. Three windows sit at or just under the size limit, one is on
// Space 2 while Space 1 is current, and one is minimised. Two tests take a permission or a
// function away from the simulated Mac before they ask.
constexpr const char* kWindowListsDesk = R"({
  "displays": [{"id": 1, "spaces": [{"id": 1}, {"id": 2}], "current": 1}],
  "apps": [{"bundle": "com.example.Editor", "name": "Editor",
            "windows": [{"title": "Wide", "frame": [10, 10, 60, 40]},
                        {"title": "Narrow", "frame": [10, 10, 59.9, 400]},
                        {"title": "Flat", "frame": [10, 10, 400, 39.9]},
                        {"title": "Away", "frame": [100, 100, 500, 400], "space": 2},
                        {"title": "Down", "frame": [100, 100, 500, 400], "minimized": true}]}]
})";

class WindowListsTest : public SystemTest {
 protected:
  const char* desk() const override { return kWindowListsDesk; }
  // Entries are chosen by pid, which still works when titles are empty, and sorted so that list
  // order does not matter. Duplicates stay, so the result also counts windows.
  std::vector<std::string> titles(const std::vector<WindowInfo>& list) {
    std::vector<std::string> out;
    for (const auto& w : list)
      if (w.pid == pidOf("com.example.Editor")) out.push_back(w.title);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The title must be in the list, as the search result is dereferenced unchecked. The reference
  // points into `list`, so callers keep the list in a variable.
  const WindowInfo& find(const std::vector<WindowInfo>& list, const std::string& title) {
    return *std::find_if(list.begin(), list.end(),
                         [&](const WindowInfo& w) { return w.title == title; });
  }
};

TEST_F(WindowListsTest, TheFullListHoldsEveryAppWindowOfAtLeast60By40) {
  const auto full = WindowPresence::windowList(WindowPresence::kFullList);
  // Wide is exactly 60 by 40 and passes; Narrow at 59.9 wide and Flat at 39.9 high fail although
  // their other side is 400, so both sides must reach the limit.
  EXPECT_EQ(titles(full), (std::vector<std::string>{"Away", "Down", "Wide"}));
  EXPECT_FALSE(find(full, "Down").isOnScreen);
  EXPECT_FALSE(find(full, "Away").isOnScreen);
  const auto& wide = find(full, "Wide");
  EXPECT_TRUE(wide.isOnScreen);
  EXPECT_EQ(wide.bounds, base::Rect(10, 10, 60, 40));
  EXPECT_EQ(wide.id, *mac_->findWindow("com.example.Editor", "Wide"));
  // The Dock's window lies on another layer.
  EXPECT_TRUE(std::all_of(full.begin(), full.end(),
                          [&](const WindowInfo& w) { return w.pid != pidOf("com.apple.dock"); }));
}

TEST_F(WindowListsTest, TheOnScreenListLeavesOutOtherSpacesAndMinimisedWindows) {
  EXPECT_EQ(titles(WindowPresence::windowList(WindowPresence::kOnScreenList)),
            std::vector<std::string>{"Wide"});
}

TEST_F(WindowListsTest, WithoutScreenRecordingTitlesAreEmpty) {
  mac_->setPermission(std::nullopt, false, std::nullopt);
  const auto full = WindowPresence::windowList(WindowPresence::kFullList);
  // Away, Down and Wide are still listed; only their titles are gone.
  EXPECT_EQ(titles(full), (std::vector<std::string>{"", "", ""}));
}

TEST_F(WindowListsTest, ListsDifferingInATitleOrHalfAPointDiffer) {
  const auto list = WindowPresence::windowList(WindowPresence::kOnScreenList);
  EXPECT_EQ(list, WindowPresence::windowList(WindowPresence::kOnScreenList));
  auto retitled = list;
  retitled.front().title += " ";
  EXPECT_NE(list, retitled);
  auto moved = list;
  // Half a point is enough: equality does not round frames to whole points.
  moved.front().bounds = moved.front().bounds.offsetBy(0.5, 0);
  EXPECT_NE(list, moved);
}

TEST_F(WindowListsTest, TheFastListGivesTheNumbersUnlessTheFunctionIsMissing) {
  const auto create = WindowPresence::windowListCreate();
  // The function and its answer can each be missing, so each is asserted before it is
  // dereferenced.
  ASSERT_TRUE(create);
  const auto numbers = (*create)(WindowPresence::kFullList, 0);
  ASSERT_TRUE(numbers);
  EXPECT_TRUE(std::count(numbers->begin(), numbers->end(),
                         *mac_->findWindow("com.example.Editor", "Away")));
}

TEST_F(WindowListsTest, WithoutCGWindowListCreateThereIsNoFastList) {
  mac_->removePrivateFunction("CGWindowListCreate");
  EXPECT_FALSE(WindowPresence::windowListCreate());
}

}  // namespace
}  // namespace strandle
