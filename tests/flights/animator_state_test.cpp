// The window animator's common ground: phases, cached window lists, apps
// that do not answer, preparing pictures, the overlay panel and its
// ordering, the coordinate conversion, and what forgetting an app clears.

#include "flights_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

TEST_F(FlightsTest, APendingHideIsHidingAndAnAppWithNeitherHasNoPhase) {
  EXPECT_FALSE(animator().phase(42));
  animator().pendingHides.insert(42);
  EXPECT_EQ(animator().phase(42), WindowAnimator::Phase::hiding);
}

// The date stored with the list tells a reuse from a fresh read, since a reused list keeps its
// date. The later reads fall 1.99 s and 2.01 s after the first.
TEST_F(FlightsTest, AWindowListIsReusedForTwoSecondsAndAnEmptyOneIsReadOnEveryCall) {
  const std::int32_t safari = pid("com.apple.Safari");
  ASSERT_EQ(animator().windows(safari).size(), 2u);
  const base::Date read = animator().windowLists.at(safari).date;
  advance(1.99s);
  animator().windows(safari);
  EXPECT_EQ(animator().windowLists.at(safari).date, read);
  advance(0.02s);
  animator().windows(safari);
  EXPECT_GT(animator().windowLists.at(safari).date, read);

  // An empty list is not kept: a window that comes meanwhile is seen at once.
  const std::int32_t mail = pid("com.apple.mail");
  ASSERT_EQ(animator().windows(mail).size(), 1u);
  mac().closeWindow(window("com.apple.mail", "Inbox"));
  // Past the two seconds, so the kept list that still names Inbox has run out; any sooner and the
  // closed window would be returned.
  advance(2.01s);
  EXPECT_TRUE(animator().windows(mail).empty());
  EXPECT_FALSE(animator().windowLists.count(mail));  // the older list went too
  mac().openWindow("com.apple.mail", sim::ScenarioWindow{"Draft", {200, 200, 600, 400}, 1, false});
  ASSERT_EQ(animator().windows(mail).size(), 1u);
  EXPECT_EQ(animator().windows(mail).front().title, "Draft");
}

// Slow never answers, so its empty list means no reply rather than no windows, and `unanswered`
// keeps the two apart.
TEST_F(FlightsTest, AnAppThatDidNotAnswerIsNotAskedAgainUntilAPreparationReadsIt) {
  const std::int32_t slow = pid("com.example.Slow");
  EXPECT_TRUE(animator().windows(slow).empty());
  EXPECT_TRUE(animator().unanswered.count(slow));
  EXPECT_TRUE(animator().windows(slow).empty());
  // Preparation without a time-out still gives up on an app that never answers.
  animator().preparePictures(app("com.example.Slow"));
  advance(2s);
  EXPECT_TRUE(animator().unanswered.count(slow));

  // A read that succeeds lets the pid out again.
  animator().unanswered.insert(pid("com.apple.mail"));
  animator().preparePictures(app("com.apple.mail"));
  advance(1s);
  EXPECT_FALSE(animator().unanswered.count(pid("com.apple.mail")));
  EXPECT_FALSE(animator().preparing.count(pid("com.apple.mail")));
  EXPECT_TRUE(thumbnails_->cachedImage(window("com.apple.mail", "Inbox"), 2.0));
}

// preparePictures marks the pid in `preparing` before it returns, while the work itself ends only
// as the clock moves on.
TEST_F(FlightsTest, ASecondPreparationWhileTheFirstRunsStartsNothing) {
  const std::int32_t mail = pid("com.apple.mail");
  animator().preparePictures(app("com.apple.mail"));
  ASSERT_TRUE(animator().preparing.count(mail));
  animator().preparePictures(app("com.apple.mail"));
  EXPECT_EQ(animator().preparing.size(), 1u);
  advance(1s);
  EXPECT_TRUE(animator().preparing.empty());
}

// The clock stands still, so the later calls find the first preparation running, yet the record
// still fills to kPreparedRecord. Its entries are all Mail's, and forget drops every one, not just
// the first.
TEST_F(FlightsTest, TheRecordOfPreparedAppsStaysBounded) {
  for (int i = 0; i < 200; ++i) animator().preparePictures(app("com.apple.mail"));
  EXPECT_EQ(animator().preparedPIDs.size(), WindowAnimator::kPreparedRecord);
  animator().forget(pid("com.apple.mail"));
  EXPECT_TRUE(animator().preparedPIDs.empty());
}

TEST_F(FlightsTest, WaitingWhilePreparingEndsAtOnceOrAtTheTimeOut) {
  bool done = false;
  // The coroutine reads its captures through the closure after it has suspended, so the lambda is
  // a named local that outlives each wait; a temporary would leave it with dangling references.
  auto wait = [&](std::int32_t pid) -> base::Task<void> {
    co_await animator().waitWhilePreparing(pid, 0.1s);
    done = true;
  };
  base::runOnMain(wait(42));
  advance(0.001s);
  EXPECT_TRUE(done);

  done = false;
  // Nothing erases 42 here, so only the 0.1 s time-out can end the wait: it still runs at 0.095 s
  // and is over at 0.115 s.
  animator().preparing.insert(42);
  base::runOnMain(wait(42));
  advance(0.095s);
  EXPECT_FALSE(done);
  advance(0.02s);
  EXPECT_TRUE(done);

  done = false;
  // 42 is still in the set from the wait above. Erased 0.03 s in, it lets the wait end by 0.041 s,
  // well before the time-out.
  base::runOnMain(wait(42));
  advance(0.03s);
  animator().preparing.erase(42);
  advance(0.011s);
  EXPECT_TRUE(done);
}

TEST_F(FlightsTest, TheOverlayComesWithItsFirstPictureAndGoesWithItsLast) {
  OverlayWindow& panel = animator().overlay({10, 10, 100, 100});
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(panel.frame(), (base::Rect{0, 0, 1440, 900}));
  EXPECT_EQ(panel.level(), platform::WindowLevel::dock);
  EXPECT_TRUE(panel.ignoresMouseEvents());
  EXPECT_FALSE(panel.canBecomeKeyWindow());

  const auto image = platform::Image::filled(4, 4, 0xFF336699);
  const auto a = panel.addPicture(image, {100, 100, 40, 40}, 1);
  const auto b = panel.addPicture(image, {200, 100, 40, 40}, 0.5);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(a->frame(), (base::Rect{100, 100, 40, 40}));
  EXPECT_EQ(b->opacity(), 0.5);

  // A panel that carries pictures is not moved.
  panel.fit({0, 0, 800, 600});
  // Picture layers are placed relative to the panel, so a change of its frame in mid-flight would
  // shift them on screen; fit takes effect only once the last is gone.
  EXPECT_EQ(panel.frame(), (base::Rect{0, 0, 1440, 900}));
  panel.removePictures({a});
  EXPECT_TRUE(panel.isVisible());
  panel.removePictures({b});
  EXPECT_FALSE(panel.isVisible());
  panel.fit({0, 0, 800, 600});
  EXPECT_EQ(panel.frame(), (base::Rect{0, 0, 800, 600}));
  EXPECT_EQ(&animator().overlay({10, 10, 100, 100}), &panel);
}

TEST_F(FlightsTest, AWindowFrameBecomesAScreenRectangleOnTheFirstScreen) {
  // Window frames count y down from the top, screen rectangles up from the bottom: 900 - 50 - 300
  // = 550 is the window's lower edge.
  EXPECT_EQ(WindowAnimator::screenFrame({100, 50, 400, 300}), (base::Rect{100, 550, 400, 300}));
}

TEST_F(FlightsTest, ForgettingAnAppClearsWhatWasKeptForItsProcessButNotItsFlightOrItsSets) {
  const std::int32_t safari = pid("com.apple.Safari");
  // Fresh pictures let the hide start its flight within the call; without them it would wait, and
  // `flights` would have no entry to check below.
  capture("com.apple.Safari");
  animator().hide(app("com.apple.Safari"), kTile);
  animator().windows(safari);
  animator().hiddenPictures[safari] = {};
  animator().unanswered.insert(safari);
  animator().pendingHides.insert(safari);
  animator().preparing.insert(safari);
  animator().reopens[safari] = base::Date::now();
  animator().lastActivation = WindowAnimator::Activation{safari, base::Date::now()};

  animator().forget(safari);
  EXPECT_FALSE(animator().hiddenPictures.count(safari));
  EXPECT_FALSE(animator().windowLists.count(safari));
  EXPECT_FALSE(animator().reopens.count(safari));
  EXPECT_FALSE(animator().lastActivation);
  // Left as they are: a pid leaves `unanswered` at its next preparation.
  EXPECT_TRUE(animator().unanswered.count(safari));
  EXPECT_TRUE(animator().pendingHides.count(safari));
  EXPECT_TRUE(animator().preparing.count(safari));
  // The flight runs to its end.
  EXPECT_TRUE(animator().flights.count(safari));
  advance(0.3s);
  EXPECT_TRUE(animator().flights.empty());
}

}  // namespace
}  // namespace strandle
