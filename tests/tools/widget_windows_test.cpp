// The desktop widgets read from a simulated Mac: the listing with its names
// and apps, what the permissions take away, the pictures at the windows'
// pixel sizes, removal through the widget's own menu in each way it can end,
// and Edit Widgets through the Finder's desktop menu.

#include "tools/widget_windows.h"

#include "tools/keep_awake_fixture.h"

namespace strandle {
namespace {

// Tests reach these widgets by position, so their order matters: 0 can be removed, 1 refuses, 2
// accepts but stays, and 3 opens no menu. Widget 0 also lies on the first display and 2 on the
// second, whose scale is 1, which the picture test needs.
constexpr const char* kWidgetWindowsDesk = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
               {"id": 2, "frame": [1512, 0, 1920, 1080], "scale": 1}],
  "apps": [{"bundle": "com.apple.clock", "name": "Clock"},
           {"bundle": "com.example.Editor", "name": "Editor",
            "windows": [{"title": "main.cpp", "frame": [100, 100, 800, 600]}]}],
  "widgets": [
    {"name": "Clock", "app": "com.apple.clock", "frame": [20, 40, 170, 170]},
    {"name": "Weather", "app": "com.apple.weather", "frame": [200, 40, 344, 170],
     "removal": "refused"},
    {"name": null, "frame": [1600, 100, 170, 170], "removal": "ignored"},
    {"name": "Notes", "frame": [1800, 100, 170, 170], "removal": "noMenu"}
  ]})";

base::Task<std::vector<WidgetEntry>> listing() {
  co_return co_await desktop_widgets::list();
}

// The widget is taken by value so that the coroutine keeps its own copy. A reference to the
// temporary made by widget(3) would dangle, because that task goes on after the statement that
// started it.
base::Task<bool> removing(DesktopWidget widget) {
  co_return desktop_widgets::remove(widget);
}

base::Task<bool> editing() {
  co_return desktop_widgets::editWidgets();
}

class WidgetWindowsTest : public KeepAwakeFixture {
 protected:
  WidgetWindowsTest() : KeepAwakeFixture(kWidgetWindowsDesk) {}

  std::vector<WidgetEntry> list() {
    const auto h = base::runOnMain(listing());
    advance(0.5);
    EXPECT_TRUE(h.isFinished());
    return h.isFinished() ? *h.result() : std::vector<WidgetEntry>{};
  }
  DesktopWidget widget(std::size_t i) {
    const auto& w = mac_.widgets().at(i);
    return {w.number, w.frame, w.name.value_or("Widget"), w.app, std::nullopt};
  }
  // Runs a blocking call off the main thread as the controller does.
  bool offMain(base::Task<bool> task, double seconds = 2) {
    // remove and editWidgets block while they wait for a menu, so they run on a detached task
    // while this thread moves the virtual clock.
    const auto h = base::detached(base::QoS::userInitiated, std::move(task));
    advance(seconds);
    EXPECT_TRUE(h.isFinished());
    return h.isFinished() && *h.result();
  }
};

TEST_F(WidgetWindowsTest, TheListNamesEachWidgetAndItsAppInWindowListOrder) {
  const auto entries = list();
  ASSERT_EQ(entries.size(), 4u);  // the app's own window is no widget
  EXPECT_EQ(entries[0].name, "Clock");
  EXPECT_EQ(entries[0].appID, "com.apple.clock");
  EXPECT_EQ(entries[0].frame, base::Rect(20, 40, 170, 170));
  EXPECT_EQ(entries[1].appID, "com.apple.weather");
  EXPECT_EQ(entries[2].name, "Widget");  // no description
  EXPECT_FALSE(entries[2].appID);
  EXPECT_EQ(entries[3].name, "Notes");
}

TEST_F(WidgetWindowsTest, WithoutScreenRecordingTheListIsEmpty) {
  mac_.setPermission(std::nullopt, false, std::nullopt);
  EXPECT_TRUE(list().empty());
}

TEST_F(WidgetWindowsTest, WithoutAccessibilityEveryWidgetIsListedUnnamed) {
  mac_.setPermission(false, std::nullopt, std::nullopt);
  const auto entries = list();
  // The windows are still found; only their names and apps depend on Accessibility, so even Clock
  // falls back to the default name.
  ASSERT_EQ(entries.size(), 4u);
  for (const auto& e : entries) {
    EXPECT_EQ(e.name, "Widget");
    EXPECT_FALSE(e.appID);
  }
}

TEST_F(WidgetWindowsTest, PicturesComeAtTheWindowsPixelSize) {
  const auto entries = list();
  ASSERT_EQ(entries.size(), 4u);
  // Both widgets are 170 points wide. The first display draws two pixels per point, giving 340,
  // and the second has scale 1, giving 170.
  for (const auto& [index, pixels] : {std::pair{0, 340}, std::pair{2, 170}}) {
    const auto h = base::runOnMain(desktop_widgets::captureImage(entries[index]));
    advance(0.5);
    ASSERT_TRUE(h.isFinished() && *h.result());
    EXPECT_EQ((*h.result())->pixelWidth(), pixels);
  }
}

TEST_F(WidgetWindowsTest, RemovalPressesTheWidgetsRemovingItem) {
  EXPECT_TRUE(offMain(removing(widget(0))));
  EXPECT_FALSE(mac_.systemMenu());
  advance(0.5);
  ASSERT_EQ(mac_.widgets().size(), 3u);
  EXPECT_EQ(mac_.widgets()[0].name, "Weather");
}

TEST_F(WidgetWindowsTest, RemovalEndsWithoutTheWidgetGoingInEveryOtherCase) {
  // Refused by the widget, taken but ignored, and a menu that never opens.
  EXPECT_FALSE(offMain(removing(widget(1))));
  // True means only that the menu item was taken: this widget stays, as the count of four below
  // confirms.
  EXPECT_TRUE(offMain(removing(widget(2))));
  // The blocked look gives up after 20 looks, 50 ms apart.
  const auto h = base::detached(base::QoS::userInitiated, removing(widget(3)));
  // Twenty looks 50 ms apart make about 1 s, so 0.9 s finds the call still waiting and 1.1 s finds
  // it over.
  advance(0.9);
  EXPECT_FALSE(h.isFinished());
  advance(0.2);
  ASSERT_TRUE(h.isFinished());
  EXPECT_FALSE(*h.result());
  advance(1);
  EXPECT_EQ(mac_.widgets().size(), 4u);
  // A widget whose window has gone opens no menu.
  DesktopWidget gone = widget(0);
  // The number still belongs to Clock; only the frame is wrong, so the failure shows that the menu
  // is sought at the widget's place.
  gone.frame = {900, 900, 10, 10};
  EXPECT_FALSE(offMain(removing(gone)));
  EXPECT_FALSE(mac_.systemMenu());
}

TEST_F(WidgetWindowsTest, WithoutAccessibilityNothingIsSent) {
  mac_.setPermission(false, std::nullopt, std::nullopt);
  EXPECT_FALSE(offMain(removing(widget(0))));
  EXPECT_FALSE(offMain(editing()));
  advance(1);
  EXPECT_FALSE(mac_.systemMenu());
  EXPECT_EQ(mac_.editWidgetsStarts(), 0);
}

TEST_F(WidgetWindowsTest, EditWidgetsPressesTheFinderDesktopMenusItem) {
  EXPECT_TRUE(offMain(editing()));
  EXPECT_EQ(mac_.editWidgetsStarts(), 1);
  EXPECT_FALSE(mac_.systemMenu());
}

// A process without an open menu: 30 tries, each failed one followed by
// 30 ms, so the look ends at 0.9 s with nothing.
TEST_F(WidgetWindowsTest, TheLookForAPopUpMenuGivesUpAfterThirtyTriesAndTheirPauses) {
  std::int32_t finder = 0;
  for (const auto& app : platform::Platform::current().workspace().runningApplications())
    if (app && app->bundleIdentifier() == "com.apple.finder") finder = app->processIdentifier();
  ASSERT_NE(finder, 0);
  // The process number is a parameter, not a capture: the lambda is a temporary that is gone when
  // the task resumes, while parameters are copied into the coroutine's frame.
  const auto h = base::detached(base::QoS::userInitiated, [](std::int32_t pid) -> base::Task<bool> {
    co_return desktop_widgets::popUpMenu(pid).has_value();
  }(finder));
  // The two checks stand 1 ms either side of 30 × 30 ms = 0.9 s. Without a pause after the last
  // try the look would end at 0.87 s and fail the first one.
  advance(0.899);
  EXPECT_FALSE(h.isFinished());
  advance(0.002);
  ASSERT_TRUE(h.isFinished());
  EXPECT_FALSE(*h.result());
}

TEST_F(WidgetWindowsTest, TheEntryOfAWindowIsNamedByTheFirstInfoOfTheSameIntegralFrame) {
  using desktop_widgets::WidgetAXInfo;
  // Frames are compared after growing to whole points: 10.2 to 110.3 becomes 10 to 111 and 20.7 to
  // 70.7 becomes 20 to 71, which is exactly the second frame. The window's 110.5 and 70.2 round
  // out to the same edges, so both infos match and the earlier one wins.
  const std::vector<WidgetAXInfo> infos = {{{10.2, 20.7, 100.1, 50}, "First", "a"},
                                           {{10, 20, 101, 51}, "Second", "b"}};
  const auto e = desktop_widgets::entry(5, {10, 20, 100.5, 50.2}, "Title", infos);
  EXPECT_EQ(e.name, "First");
  EXPECT_EQ(e.appID, "a");
  const auto unmatched = desktop_widgets::entry(5, {0, 0, 10, 10}, std::nullopt, infos);
  EXPECT_EQ(unmatched.name, "Widget");
  EXPECT_FALSE(unmatched.appID);
  EXPECT_EQ(desktop_widgets::entry(5, {0, 0, 10, 10}, "Title", infos).name, "Title");
  // An empty title counts as a title; only a missing one is replaced by Widget.
  EXPECT_EQ(desktop_widgets::entry(5, {0, 0, 10, 10}, "", infos).name, "");
}

class WidgetNamesTest : public KeepAwakeFixture {
 protected:
  WidgetNamesTest()
      : KeepAwakeFixture(R"({
          "widgets": [{"name": "", "frame": [20, 40, 170, 170]},
                      {"name": null, "frame": [200, 40, 170, 170]}]})") {}
};

TEST_F(WidgetNamesTest, AnEmptyDescriptionGivesAnEmptyNameAndAMissingOneGivesWidget) {
  const auto h = base::runOnMain(listing());
  advance(0.5);
  ASSERT_TRUE(h.isFinished());
  const auto& entries = *h.result();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "");
  EXPECT_EQ(entries[1].name, "Widget");
}

}  // namespace
}  // namespace strandle
