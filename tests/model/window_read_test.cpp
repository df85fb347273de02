// The window read pipeline: requests folded into one read and one
// follow-up, held while Spaces slide, a baseline reused for less than
// 2.0 s, reads after a click or a Command key in another app, and the
// pointer check of the 0.5 s tick.

#include <gtest/gtest.h>

#include "model/model_fixture.h"
#include "platform/private_functions.h"
#include "platform/spaces.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWindowReadDesk = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}, {"id": 2}], "current": 1}],
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600], "space": 1}]},
    {"bundle": "com.example.Editor", "name": "Editor", "path": "/Applications/Editor.app",
     "windows": [{"title": "Doc", "frame": [200, 120, 700, 500], "space": 2}]}
  ]})";

constexpr const char* kRead = "window list read in ";

class WindowReadTest : public ModelTest {
 protected:
  virtual const char* desk() const { return kWindowReadDesk; }
  void SetUp() override {
    boot(desk());
    start();
    started_ = base::mediaTime();
  }
  // Moves to `seconds` after start-up (ticks fall on every half second).
  void advanceTo(double seconds) { advance(base::Seconds(started_ + seconds - base::mediaTime())); }
  double started_ = 0;
};

TEST_F(WindowReadTest, RequestsDuringAReadFoldIntoOneFollowUp) {
  advanceTo(0.6);
  openTimeline();
  store().requestWindowRead(false);
  store().requestWindowRead(true);
  store().requestWindowRead(false);
  store().requestWindowRead(false);
  EXPECT_TRUE(store().isReadingWindows);
  EXPECT_TRUE(store().readAgain);
  EXPECT_TRUE(store().rebuildAfterRead);

  int rebuilds = 0;
  auto watch = store().windowAppGroups.observe([&] { ++rebuilds; });
  advance(0.1s);
  EXPECT_EQ(windowLines(kRead), 2);
  EXPECT_EQ(windowLines("icons regrouped in "), 1);
  // The one rebuild found the groups as they were and told their observers.
  EXPECT_EQ(rebuilds, 1);
  EXPECT_FALSE(store().isReadingWindows);
  EXPECT_FALSE(store().readAgain);
  EXPECT_FALSE(store().rebuildAfterRead);
}

TEST_F(WindowReadTest, RequestsWhileSpacesSlideWaitForTheSlideToEnd) {
  advanceTo(0.6);
  openTimeline();
  store().isSwitchingSpaces = true;
  store().requestWindowRead(true);
  advance(0.1s);
  EXPECT_EQ(windowLines(kRead), 0);
  EXPECT_TRUE(store().hasHeldRead);

  // The active-Space notification releases the held read first; the request
  // with rebuild that follows it becomes the one follow-up.
  store().appsChanged({platform::wsnote::kActiveSpaceDidChange, nullptr});
  EXPECT_FALSE(store().isSwitchingSpaces);
  EXPECT_FALSE(store().hasHeldRead);
  EXPECT_TRUE(store().readAgain);
  advance(0.1s);
  EXPECT_EQ(windowLines(kRead), 2);
  EXPECT_EQ(windowLines("icons regrouped in "), 1);
}

TEST_F(WindowReadTest, ReadThatFinishesWhileSpacesSlideIsDropped) {
  advanceTo(0.6);
  openTimeline();
  const auto baseline = store().lastFullRead;
  const auto slots = store().windowSlots;
  store().requestWindowRead(false);
  store().requestWindowRead(false);
  store().isSwitchingSpaces = true;
  mac().moveWindow(*mac().findWindow("com.apple.Safari", "Start"), std::nullopt, 2);
  advance(0.1s);
  EXPECT_EQ(windowLines("ms, dropped since Spaces are sliding"), 1);
  EXPECT_EQ(windowLines(kRead), 1);
  EXPECT_TRUE(store().hasHeldRead);
  EXPECT_FALSE(store().readAgain);
  EXPECT_EQ(store().windowSlots, slots);
  EXPECT_EQ(store().lastFullRead.has_value(), baseline.has_value());
}

TEST_F(WindowReadTest, QuietDeskReusesTheFullReadForLessThanTwoSeconds) {
  advanceTo(0.1);  // the launches at start-up asked for a full read
  ASSERT_TRUE(store().lastFullRead);
  EXPECT_DOUBLE_EQ(store().lastFullRead->time, started_);

  advanceTo(1.99);
  openTimeline();
  store().requestWindowRead(false);  // 1.99 s after the full read
  advance(0s);
  EXPECT_EQ(windowLines("no window came, went or changed on screen"), 1);
  EXPECT_DOUBLE_EQ(store().lastFullRead->time, started_);

  advanceTo(2.0);  // the tick, exactly 2.0 s after it
  EXPECT_DOUBLE_EQ(store().lastFullRead->time, started_ + 2.0);
  EXPECT_EQ(windowLines("nothing to regroup"), 1);
}

TEST_F(WindowReadTest, ChangedWindowTakesTheFullPathAtTheNextTick) {
  advanceTo(0.9);
  const double full = store().lastFullRead->time;
  mac().setMinimized(*mac().findWindow("com.apple.Safari", "Start"), true);
  advanceTo(1.1);
  EXPECT_EQ(store().lastFullRead->time, started_ + 1.0);
  EXPECT_NE(store().lastFullRead->time, full);
}

TEST_F(WindowReadTest, ClickOrCommandKeyInAnotherAppReadsFiveTimesOverSevenTenths) {
  struct Case {
    std::uint64_t flags;
    int reads;  // the tick at 1.0 reads once as well
  } cases[] = {{0, 1}, {platform::modifier::kCommand, 6}};
  double at = 0.55;
  for (const Case& c : cases) {
    advanceTo(at);
    openTimeline();
    const int before = windowLines(kRead);
    mac().perform({0, "key", {{"do", "key"}, {"code", 8}, {"flags", c.flags}}, "test"});
    advanceTo(at + 0.72);
    EXPECT_EQ(windowLines(kRead) - before, c.reads) << c.flags;
    at += 2.0;
  }
}

TEST_F(WindowReadTest, PointerCheckNoticesThePointerLeftTheBars) {
  advanceTo(0.6);
  store().barFrames = {{0, 0, 1512, 72}};
  store().isPointerOnBar = true;
  store().regroupingIDs = {"com.apple.Safari"};
  mac().movePointer({700, 30});
  advanceTo(1.1);
  EXPECT_TRUE(store().isPointerOnBar);
  EXPECT_FALSE(store().regroupingIDs.empty());

  openTimeline();
  mac().movePointer({700, 500});
  advanceTo(1.6);
  EXPECT_FALSE(store().isPointerOnBar);
  EXPECT_TRUE(store().regroupingIDs.empty());
  EXPECT_EQ(windowLines(kRead), 2);
  EXPECT_EQ(windowLines("icons regrouped in "), 1);
}

TEST_F(WindowReadTest, PicturesOfAWindowThatWentAreLeftToTheCachesByteBound) {
  const std::uint32_t start = *mac().findWindow("com.apple.Safari", "Start");
  const std::uint32_t doc = *mac().findWindow("com.example.Editor", "Doc");
  advanceTo(0.6);
  for (const std::uint32_t window : {start, doc})
    thumbnails_->store(platform::Image::filled(8, 8, 0xFF000000), window);
  advanceTo(1.1);
  ASSERT_TRUE(thumbnails_->small().count(start));

  // The reads that see the window close and the app quit take nothing away.
  openTimeline();
  mac().closeWindow(start);
  mac().terminate("com.example.Editor");
  advanceTo(2.6);
  ASSERT_GE(windowLines("icons regrouped in "), 1);
  for (const std::uint32_t window : {start, doc}) {
    EXPECT_TRUE(thumbnails_->cache().count(window)) << window;
    EXPECT_TRUE(thumbnails_->small().count(window)) << window;
  }
}

// A full read describes the Spaces for its Space map off the main thread,
// and the regroup describes them again on the main thread for the screens
// that full-screen Spaces take, as they are then.
class SpaceDescriptionTest : public ModelTest {};

TEST_F(SpaceDescriptionTest, AFullReadDescribesTheSpacesForItsMapAndTheRegroupForFullScreen) {
  boot(kWindowReadDesk);
  std::vector<bool> onMain;
  mac().symbols().provide(
      platform::sym::CGSCopyManagedDisplaySpaces,
      std::function<std::optional<platform::PlistValue>(platform::CGSConnectionID)>(
          [&](platform::CGSConnectionID) {
            onMain.push_back(base::Scheduler::current().isMainThread());
            return std::optional<platform::PlistValue>(mac().spaces().managedDisplaySpaces());
          }));
  start();
  onMain.clear();
  store().requestWindowRead(true);
  advance(100ms);
  EXPECT_FALSE(store().isReadingWindows);
  EXPECT_EQ(onMain, (std::vector<bool>{false, true}));
  ASSERT_TRUE(store().spaceMap);
  EXPECT_EQ(store().spaceMap->spaces.size(), 1u);
}

// The screens taken by full-screen Spaces are read when the regroup runs on
// the main thread, not with the window lists: a Space that went full screen
// while the main thread was busy, after the lists were read, is reported by
// that read.
constexpr const char* kFullScreenReadDesk = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982],
                "spaces": [{"id": 1}, {"id": 2, "fullScreen": "com.example.Movie"}], "current": 1}],
  "apps": [
    {"bundle": "com.example.Movie", "name": "Movie", "path": "/Applications/Movie.app",
     "windows": [{"title": "Film", "frame": [0, 0, 1512, 982], "space": 2}]},
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600], "space": 1}]}
  ]})";

class FullScreenReadTest : public WindowReadTest {
 protected:
  const char* desk() const override { return kFullScreenReadDesk; }
};

TEST_F(FullScreenReadTest, ASpaceThatWentFullScreenBeforeTheRegroupIsReportedByIt) {
  advanceTo(3.05);
  ASSERT_TRUE(store().fullScreen.spaces.empty());
  openTimeline();
  // How many reads had come back when the change was reported.
  std::vector<int> readsAtReport;
  store().onFullScreenChange = [&](const FullScreenState&) {
    readsAtReport.push_back(windowLines(kRead));
  };
  auto& s = base::Scheduler::current();
  store().requestWindowRead(true);
  // The main thread is held up for 0.3 s (a slow call): the lists are read
  // meanwhile, and the Space changes before the read comes back to it.
  s.post(s.mainThread(), [&s] { s.blockCurrentUntil([] { return false; }, s.now() + 0.3s); });
  const base::ThreadId other = s.createThread("elsewhere", base::ThreadKind::serialQueue);
  s.post(
      other, [this] { mac().switchToSpace(2); }, 0.1s);
  advance(0.2s);
  ASSERT_TRUE(store().isReadingWindows);
  advance(0.15s);
  // The first read reported it, not the one the Space change asked for.
  EXPECT_EQ(readsAtReport, std::vector<int>{0});
  EXPECT_EQ(store().fullScreen.spaces, std::vector<base::Rect>{base::Rect(0, 0, 1512, 982)});
}

}  // namespace
}  // namespace strandle
