// The focused-window watcher thread and the full-screen watcher on a desk
// whose Dock keeps a 36 pt strip under a 72 pt bar: reports of a window that
// fills its screen, lifts of windows that reach behind the bar, the return
// after a second zoom, and the moves on the watcher's thread.

#include "system/full_screen_watcher.h"
#include "platform/screens.h"
#include "system/focused_window_watcher.h"
#include "system/space_switch_log.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFullScreenWatcherDesk = R"({
  "dock": {"tileSize": 0},
  "apps": [
    {"bundle": "com.example.Editor", "name": "Editor",
     "windows": [{"title": "Todo", "frame": [300, 200, 500, 400]},
                 {"title": "Notes", "frame": [100, 100, 800, 600]}]},
    {"bundle": "com.adobe.Sketch", "name": "Sketch",
     "windows": [{"title": "Canvas", "frame": [120, 120, 600, 500]}]}
  ]
})";

// A resize of the focused window reaches FullScreenWatcher, which reports it through onResize
// within 0.05 s and checks 0.3 s after the resize whether the window must be lifted clear of the
// bar. The tests advance the simulated clock to just before or after these moments.
class FullScreenWatcherTest : public SystemTest {
 protected:
  const char* desk() const override { return kFullScreenWatcherDesk; }
  void SetUp() override {
    SystemTest::SetUp();
    mac_->activate("com.example.Editor");
    // Editor is in front before the watcher is made, and the wait after makeWatcher() lets it
    // learn the frame of Notes, which a later lift keeps as before.
    scheduler_.advanceBy(0.5s);
    makeWatcher();
    scheduler_.advanceBy(0.5s);
  }
  void makeWatcher() {
    watcher = std::make_unique<FullScreenWatcher>();
    // Read from the fixture at call time, so a test can change barHeight on a watcher that is
    // already running.
    watcher->barHeight = [this] { return barHeight; };
    watcher->onResize = [this](const base::Rect& screen, bool fills) {
      reports.push_back({screen, fills});
    };
  }
  void TearDown() override {
    // The watcher must go first: as a member it would otherwise outlive SystemTest::TearDown.
    watcher.reset();
    SystemTest::TearDown();
  }
  platform::Screen screen() { return platform::Platform::current().screens().screens().front(); }
  // The visible area of the screen in window coordinates: a zoomed window.
  base::Rect zoomed() { return base::flipped(screen().visibleFrame, screen().frame.height()); }
  std::uint32_t window(const std::string& title) {
    for (const char* bundle : {"com.example.Editor", "com.adobe.Sketch"})
      if (auto n = mac_->findWindow(bundle, title)) return *n;
    return 0;
  }
  base::Rect frameOf(const std::string& title) { return mac_->windows().at(window(title)).frame; }
  void resize(const std::string& title, const base::Rect& frame) {
    mac_->moveWindow(window(title), frame, std::nullopt);
  }

  std::optional<double> barHeight = 72;
  std::unique_ptr<FullScreenWatcher> watcher;
  std::vector<std::pair<base::Rect, bool>> reports;
};

TEST_F(FullScreenWatcherTest, AZoomedWindowIsShortenedClearOfTheBar) {
  ASSERT_EQ(screen().visibleFrame.minY(), 36);
  const base::Rect filled = zoomed();
  resize("Notes", filled);
  // The check waits 0.3 s: at 0.29 s the window is untouched, and 0.2 s after the check the move
  // is over.
  scheduler_.advanceBy(0.29s);
  EXPECT_EQ(frameOf("Notes"), filled);
  scheduler_.advanceBy(0.01s + 0.2s);
  // Window coordinates run downwards. The zoomed window ends at 982 - 36 = 946 and the bar's top
  // is at 982 - 72 = 910, so the height loses 36 and the top edge stays.
  const base::Rect raised(filled.minX(), filled.minY(), filled.width(), filled.height() - 36);
  EXPECT_EQ(frameOf("Notes"), raised);
  ASSERT_EQ(watcher->lifts().count(window("Notes")), 1u);
  EXPECT_EQ(watcher->lifts().at(window("Notes")).before, base::Rect(100, 100, 800, 600));
  const auto log = lines("Diagnostics");
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "resizing window " + std::to_string(window("Notes")) + " of Editor from " +
                          std::to_string(int(filled.minY())) + "," +
                          std::to_string(int(filled.height())) + " to " +
                          std::to_string(int(filled.minY())) + "," +
                          std::to_string(int(filled.height() - 36)) + " (top, height)"),
            log.end());
}

TEST_F(FullScreenWatcherTest, ASecondZoomReturnsTheWindowToItsEarlierFrame) {
  const base::Rect filled = zoomed();
  resize("Notes", filled);
  scheduler_.advanceBy(1s);
  // The entry in lifts() tells a second zoom from a first. It is dropped at the check 0.3 s later,
  // yet the window still fills at 0.49 s and has its earlier frame by 0.69 s: the return comes
  // after a further delay.
  resize("Notes", filled);  // zoomed again: back to the filled frame
  scheduler_.advanceBy(0.3s);
  EXPECT_FALSE(watcher->lifts().count(window("Notes")));
  scheduler_.advanceBy(0.19s);
  EXPECT_EQ(frameOf("Notes"), filled);
  scheduler_.advanceBy(0.2s);
  EXPECT_EQ(frameOf("Notes"), base::Rect(100, 100, 800, 600));
}

TEST_F(FullScreenWatcherTest, WithoutAnEarlierFrameClearOfTheBarTheWindowIsLiftedAgain) {
  const base::Rect filled = zoomed();
  // Focused while already reaching behind the bar: no earlier frame to return to.
  resize("Notes", filled);
  // Called by hand to replace the frame the watcher learned in SetUp. The lift then has no earlier
  // frame clear of the bar to keep, so before is nullopt and the next zoom leads to another lift
  // instead of a return.
  watcher->focusedWindowChanged(window("Notes"), filled);
  scheduler_.advanceBy(1s);
  ASSERT_TRUE(watcher->lifts().count(window("Notes")));
  EXPECT_EQ(watcher->lifts().at(window("Notes")).before, std::nullopt);
  resize("Notes", filled);
  scheduler_.advanceBy(1s);
  EXPECT_EQ(frameOf("Notes").height(), filled.height() - 36);
}

TEST_F(FullScreenWatcherTest, WindowsThatStayWhereTheyAre) {
  struct Case {
    const char* what;
    std::optional<double> bar;
    double top;  // of the zoomed frame
  };
  // A bar of 36 is as high as the strip, so the zoomed window does not reach behind it. In the
  // last case the window's top is at 811 and the bar's at 910: shortened, it would be 99 high,
  // under the limit of 100.
  const Case cases[] = {
      {"bar no taller than the strip", 36, -1},
      {"system-Dock mode", std::nullopt, -1},
      {"less than 100 pt above the bar", 72, 982 - 72 - 99},
  };
  for (const Case& c : cases) {
    barHeight = c.bar;
    base::Rect frame = zoomed();
    // A top of -1 keeps the zoomed frame; otherwise the top moves and the bottom edge stays at
    // 946, still behind the bar.
    if (c.top >= 0) frame = base::Rect(frame.minX(), c.top, frame.width(), frame.maxY() - c.top);
    resize("Notes", frame);
    scheduler_.advanceBy(1s);
    EXPECT_EQ(frameOf("Notes"), frame) << c.what;
  }
}

TEST_F(FullScreenWatcherTest, AdobeWindowsAreNeverLifted) {
  mac_->activate("com.adobe.Sketch");
  scheduler_.advanceBy(0.5s);
  resize("Canvas", zoomed());
  scheduler_.advanceBy(1s);
  EXPECT_EQ(frameOf("Canvas"), zoomed());
  // The resize tried the timed check; this tries the other way to a lift, the call for a whole
  // screen.
  watcher->liftWindows(screen().frame);
  scheduler_.advanceBy(1s);
  EXPECT_EQ(frameOf("Canvas"), zoomed());
}

TEST_F(FullScreenWatcherTest, AFrontAppChangeCancelsThePendingCheck) {
  resize("Notes", zoomed());
  // 0.1 s is inside the 0.3 s wait, so the check is still pending when the other app comes to the
  // front.
  scheduler_.advanceBy(0.1s);
  EXPECT_TRUE(watcher->hasPendingLift());
  mac_->activate("com.adobe.Sketch");
  scheduler_.advanceBy(1s);
  EXPECT_EQ(frameOf("Notes"), zoomed());
}

TEST_F(FullScreenWatcherTest, FillingIsTheWholeWidthFromTheBottomUpWithRoomForTheMenuBar) {
  const double H = screen().frame.height();
  struct Case {
    double shorter;
    bool fills;
  };
  // The bottom edge stays at 982 while the top comes down. A gap of 60 still fills, 61 does not,
  // and each resize brings one report, also when the answer is false.
  for (const Case c : {Case{0, true}, Case{60, true}, Case{61, false}}) {
    reports.clear();
    resize("Notes", base::Rect(0, c.shorter, 1512, H - c.shorter));
    scheduler_.advanceBy(0.05s);
    ASSERT_EQ(reports.size(), 1u) << c.shorter;
    EXPECT_EQ(reports[0].first, screen().frame);
    EXPECT_EQ(reports[0].second, c.fills) << c.shorter;
  }
}

TEST_F(FullScreenWatcherTest, TheSystemsFullScreenFillsAScreenWithoutAStrip) {
  // An auto-hiding Dock keeps no strip, so the visible area reaches the bottom of the screen. Here
  // a window the size of the screen is reported as not filling; it takes the system's full-screen
  // state to make the answer true.
  mac_->setDock({{"autoHide", true}}, "test");
  scheduler_.advanceBy(1s);
  ASSERT_EQ(screen().visibleFrame.minY(), screen().frame.minY());
  reports.clear();
  resize("Notes", base::Rect(0, 0, 1512, 982));
  scheduler_.advanceBy(0.05s);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].second);

  resize("Notes", base::Rect(100, 100, 800, 600));
  mac_->setFullScreen(window("Notes"), true);
  scheduler_.advanceBy(0.05s);
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(reports.back().second);
}

TEST_F(FullScreenWatcherTest, LiftWindowsLiftsEveryWindowOfTheScreenReachingBehindTheBar) {
  resize("Todo", zoomed());
  resize("Canvas", zoomed());
  watcher->liftWindows(screen().frame);
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(frameOf("Todo").height(), zoomed().height() - 36);
  EXPECT_EQ(frameOf("Canvas"), zoomed());
  EXPECT_EQ(watcher->lifts().at(window("Todo")).before, std::nullopt);
  // Another screen's frame lifts nothing.
  resize("Todo", zoomed());
  watcher->liftWindows(base::Rect(1512, 0, 800, 600));
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(frameOf("Todo"), zoomed());
}

TEST_F(FullScreenWatcherTest, TheTableIsEmptiedOnlyFrom51Entries) {
  // The size is tested before the new lift is added. With 50 entries Notes becomes the 51st; with
  // 51 the table is emptied first and Notes is its only entry.
  for (const std::size_t before : {50u, 51u}) {
    makeWatcher();
    scheduler_.advanceBy(0.5s);
    std::vector<std::uint32_t> extra;
    for (std::size_t i = 0; i < before; ++i) {
      extra.push_back(mac_->openWindow("com.adobe.Sketch", {"x", zoomed(), std::nullopt, false}));
      // Called directly, checkLift records a lift for these com.adobe windows too, so the
      // exclusion of such apps does not happen in it.
      watcher->checkLift(zoomed(), extra.back());
    }
    ASSERT_EQ(watcher->lifts().size(), before);
    mac_->activate("com.example.Editor");
    scheduler_.advanceBy(0.5s);
    resize("Notes", zoomed());
    scheduler_.advanceBy(1s);
    EXPECT_EQ(watcher->lifts().size(), before == 51 ? 1u : 51u) << before;
    for (auto n : extra) mac_->closeWindow(n);
    resize("Notes", base::Rect(100, 100, 800, 600));
  }
}

// FocusedWindowWatcher on its own: no app is watched until a test calls watch(), and moveWindows()
// works without that call.
class FocusedWindowWatcherTest : public SystemTest {
 protected:
  const char* desk() const override { return kFullScreenWatcherDesk; }
  void SetUp() override {
    SystemTest::SetUp();
    mac_->activate("com.example.Editor");
    scheduler_.advanceBy(0.5s);
    watcher = std::make_unique<FocusedWindowWatcher>();
    watcher->onFocus = [this](std::uint32_t id, const base::Rect& frame) {
      focus.push_back({id, frame});
    };
    watcher->onResize = [this](std::uint32_t id, const base::Rect& frame, bool fullScreen) {
      resizes.push_back({id, frame, fullScreen});
    };
  }
  void TearDown() override {
    watcher.reset();
    SystemTest::TearDown();
  }
  std::uint32_t window(const std::string& title) {
    return *mac_->findWindow("com.example.Editor", title);
  }
  struct Resize {
    std::uint32_t id;
    base::Rect frame;
    bool fullScreen;
  };
  std::unique_ptr<FocusedWindowWatcher> watcher;
  std::vector<std::pair<std::uint32_t, base::Rect>> focus;
  std::vector<Resize> resizes;
};

TEST_F(FocusedWindowWatcherTest, ItRunsOnItsOwnThreadAndReportsOnTheMain) {
  // SetUp advances no time after making the watcher, so the run loop must exist as soon as the
  // constructor returns.
  ASSERT_TRUE(watcher->runLoop());
  const auto* info = scheduler_.info(watcher->runLoop()->thread());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "FullScreenWatcher");
  EXPECT_EQ(info->qos, base::QoS::userInitiated);
}

TEST_F(FocusedWindowWatcherTest, FocusMovesBetweenWindowsOfTheApp) {
  // The line looked for below belongs to the switch timeline, so one is opened first. It reads 0
  // ms because the simulated clock stands still while the work runs.
  SpaceSwitchLog::note("test", "open a timeline", SwitchClock::Kind::open);
  watcher->watch(pidOf("com.example.Editor"), "Editor");
  scheduler_.advanceBy(0.05s);
  const std::uint32_t front = window("Notes");
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0].first, front);
  const auto log = lines("SpaceSwitch");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.ends_with(
        "full screen: watching Editor's focused window took 0 ms off the main thread");
  }));

  // Todo comes to the front: it is watched, Notes no longer.
  auto& ax = platform::Platform::current().accessibility();
  const auto windows = ax.copyAttributeValue(ax.createApplication(pidOf("com.example.Editor")),
                                             platform::ax::kWindows);
  const auto elements = windows.value.elementArray().value_or(std::vector<platform::AXElement>{});
  for (const auto& element : elements)
    if (ax.copyAttributeValue(element, platform::ax::kTitle).value.string() == "Todo")
      ax.performAction(element, platform::ax::kRaise);
  scheduler_.advanceBy(0.05s);
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_EQ(focus[1].first, window("Todo"));
  EXPECT_EQ(focus[1].second, base::Rect(300, 200, 500, 400));

  // Both windows change size, but one report arrives: the watcher has let go of Notes.
  mac_->moveWindow(window("Notes"), base::Rect(100, 100, 820, 600), std::nullopt);
  mac_->moveWindow(window("Todo"), base::Rect(300, 200, 520, 400), std::nullopt);
  scheduler_.advanceBy(0.05s);
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0].id, window("Todo"));
  EXPECT_FALSE(resizes[0].fullScreen);
}

TEST_F(FocusedWindowWatcherTest, WatchingNothingLetsEverythingGo) {
  watcher->watch(pidOf("com.example.Editor"), "Editor");
  scheduler_.advanceBy(0.05s);
  // With a timeline open, watching an app would leave a line, so the empty log below means
  // something. The log size is taken after the note to leave the note's own line out.
  SpaceSwitchLog::note("test", "open a timeline", SwitchClock::Kind::open);
  const std::size_t from = logSize();
  watcher->watch(std::nullopt, "Editor");
  scheduler_.advanceBy(0.05s);
  mac_->moveWindow(window("Todo"), base::Rect(300, 200, 520, 400), std::nullopt);
  scheduler_.advanceBy(0.05s);
  EXPECT_TRUE(resizes.empty());
  EXPECT_TRUE(lines("SpaceSwitch", from).empty());
}

TEST_F(FocusedWindowWatcherTest, TheSystemsFullScreenIsReported) {
  watcher->watch(pidOf("com.example.Editor"), "Editor");
  scheduler_.advanceBy(0.05s);
  mac_->setFullScreen(window("Notes"), true);
  scheduler_.advanceBy(0.05s);
  ASSERT_FALSE(resizes.empty());
  EXPECT_TRUE(resizes.back().fullScreen);
}

TEST_F(FocusedWindowWatcherTest, AMoveEndsExactlyAtItsTargetAndOnlySetsWhatChanges) {
  // Only the height differs. Midway it lies between 333 and 400 while the origin is untouched, and
  // the target of 333.4 ends as a whole 333.
  const base::Rect from(300, 200, 500, 400), to(300, 200, 500, 333.4);
  watcher->moveWindows({{pidOf("com.example.Editor"), window("Todo"), from, to}});
  scheduler_.advanceBy(0.08s);
  const base::Rect halfway = mac_->windows().at(window("Todo")).frame;
  EXPECT_EQ(halfway.origin, from.origin);
  EXPECT_LT(halfway.height(), 400);
  EXPECT_GT(halfway.height(), 333);
  scheduler_.advanceBy(0.2s);
  EXPECT_EQ(mac_->windows().at(window("Todo")).frame, base::Rect(300, 200, 500, 333));
}

// The watcher lets go of its fields only: its thread stays, and a move in
// flight, which holds what it works on, runs to its end.
TEST_F(FocusedWindowWatcherTest, AMoveInFlightEndsAfterTheWatcherGoes) {
  const base::Rect from(300, 200, 500, 400), to(300, 200, 500, 300);
  watcher->moveWindows({{pidOf("com.example.Editor"), window("Todo"), from, to}});
  scheduler_.advanceBy(0.05s);
  const base::Rect halfway = mac_->windows().at(window("Todo")).frame;
  EXPECT_GT(halfway.height(), 300);
  EXPECT_LT(halfway.height(), 400);
  const base::ThreadId thread = watcher->runLoop()->thread();
  watcher.reset();
  scheduler_.advanceBy(0.2s);
  EXPECT_EQ(mac_->windows().at(window("Todo")).frame, to);
  EXPECT_TRUE(scheduler_.info(thread));
}

TEST_F(FocusedWindowWatcherTest, MovesGiveWay) {
  const auto pid = pidOf("com.example.Editor");
  const base::Rect from(300, 200, 500, 400);
  // A window not where the caller saw it, and one that closed, do not move.
  watcher->moveWindows({{pid, window("Todo"), base::Rect(0, 0, 500, 400), base::Rect(0, 0, 9, 9)},
                        {pid, 4242, from, base::Rect(0, 0, 9, 9)}});
  scheduler_.advanceBy(0.3s);
  EXPECT_EQ(mac_->windows().at(window("Todo")).frame, from);

  // The user drags the window during the move: the move stops there.
  watcher->moveWindows({{pid, window("Todo"), from, base::Rect(300, 200, 500, 200)}});
  scheduler_.advanceBy(0.05s);
  // Differs from the moving window in both origin and size, so a further step of the move would
  // show.
  const base::Rect dragged(400, 250, 500, 300);
  mac_->moveWindow(window("Todo"), dragged, std::nullopt);
  scheduler_.advanceBy(0.3s);
  EXPECT_EQ(mac_->windows().at(window("Todo")).frame, dragged);
}

TEST_F(FocusedWindowWatcherTest, ANewerMoveOfTheSameWindowReplacesTheOlder) {
  const auto pid = pidOf("com.example.Editor");
  const base::Rect from(300, 200, 500, 400);
  watcher->moveWindows({{pid, window("Todo"), from, base::Rect(300, 200, 500, 100)}});
  // Both moves expect the same start, and the second is asked for before any time passes. The wait
  // of 0.5 s is long enough for an older move that still ran to bring the height to 100.
  watcher->moveWindows({{pid, window("Todo"), from, base::Rect(300, 200, 500, 300)}});
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(mac_->windows().at(window("Todo")).frame, base::Rect(300, 200, 500, 300));
}

}  // namespace
}  // namespace strandle
