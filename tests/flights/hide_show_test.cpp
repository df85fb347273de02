// Hide and show flights on the virtual clock: pictures laid over the windows
// shrink into the tile in 0.28 s and grow back out of it, the app hidden at
// the start and shown as they land; a click during a flight turns it around
// from where the pictures are drawn; a hide without fresh pictures waits for
// them, and a show cancels such a hide.

#include <cmath>

#include "flights_fixture.h"
#include "sim/services.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Safari's windows on screen in the app's order (the front one first), and
// the first one's icon target in kTile.
constexpr base::Rect kStart{100, 550, 400, 300};
constexpr base::Rect kNewsInTile{704.8, 18.64, 38.4, 30.72};

TEST_F(FlightsTest, HideLaysThePicturesOverTheWindowsAndFliesThemIntoTheTile) {
  capture("com.apple.Safari");
  animator().hide(app("com.apple.Safari"), kTile);

  // Within the call: pictures over the windows, the app hidden beneath them.
  EXPECT_EQ(animator().phase(pid("com.apple.Safari")), WindowAnimator::Phase::hiding);
  EXPECT_TRUE(isHidden("com.apple.Safari"));
  ASSERT_TRUE(overlay() && overlay()->isVisible());
  ASSERT_EQ(pictures().size(), 2u);
  expectRect(drawn(*pictures()[0]).frame, kNews);
  expectRect(drawn(*pictures()[1]).frame, kStart);
  EXPECT_EQ(drawn(*pictures()[0]).opacity, 1);

  advance(0.14s);
  const Drawn middle = drawn(*pictures()[0]);
  EXPECT_LT(middle.frame.width(), kNews.width());
  EXPECT_GT(middle.frame.width(), kNewsInTile.width());
  EXPECT_LT(middle.opacity, 1);
  EXPECT_GT(middle.opacity, 0.15);

  advance(0.138s);  // easing in: close to the tile, not there yet
  ASSERT_EQ(pictures().size(), 2u);
  expectRect(drawn(*pictures()[0]).frame, kNewsInTile, 8.0);
  EXPECT_EQ(landings_, 0);
  advance(0.004s);
  EXPECT_TRUE(pictures().empty());
  EXPECT_FALSE(overlay()->isVisible());
  EXPECT_EQ(landings_, 1);
  EXPECT_FALSE(animator().phase(pid("com.apple.Safari")));
  EXPECT_EQ(animator().hiddenPictures.at(pid("com.apple.Safari")).size(), 2u);
}

TEST_F(FlightsTest, ShowGrowsTheKeptPicturesOutOfTheTileAndShowsTheAppAsTheyLand) {
  capture("com.apple.Safari");
  animator().hide(app("com.apple.Safari"), kTile);
  advance(0.3s);
  ASSERT_EQ(landings_, 1);

  EXPECT_TRUE(animator().show(app("com.apple.Safari"), kTile));
  EXPECT_EQ(animator().phase(pid("com.apple.Safari")), WindowAnimator::Phase::showing);
  EXPECT_FALSE(animator().hiddenPictures.count(pid("com.apple.Safari")));
  ASSERT_EQ(pictures().size(), 2u);
  expectRect(drawn(*pictures()[0]).frame, kNewsInTile);
  EXPECT_NEAR(drawn(*pictures()[0]).opacity, 0.15, 1e-9);

  advance(0.278s);
  EXPECT_TRUE(isHidden("com.apple.Safari"));
  advance(0.004s);
  EXPECT_FALSE(isHidden("com.apple.Safari"));
  EXPECT_EQ(mac().frontmostBundle(), "com.apple.Safari");
  EXPECT_EQ(animator().lastActivation->pid, pid("com.apple.Safari"));
  EXPECT_EQ(animator().phase(pid("com.apple.Safari")), WindowAnimator::Phase::settling);
  ASSERT_EQ(pictures().size(), 2u);
  expectRect(drawn(*pictures()[1]).frame, kStart);

  // The pictures stay 0.15 s over the real windows, then go.
  advance(0.145s);
  EXPECT_EQ(pictures().size(), 2u);
  advance(0.01s);
  EXPECT_TRUE(pictures().empty());
  EXPECT_EQ(landings_, 2);
  EXPECT_FALSE(animator().phase(pid("com.apple.Safari")));
}

TEST_F(FlightsTest, AShowAfterAHideDrawsThePicturesTheHideDrew) {
  // Each window's picture is drawn from one kit picture, its halvings and
  // shadows made once for every flight.
  capture("com.apple.Safari");
  advance(0s);
  animator().hide(app("com.apple.Safari"), kTile);
  ASSERT_EQ(pictures().size(), 2u);
  const ui::Bitmap news = pictures()[0]->contents(), start = pictures()[1]->contents();
  EXPECT_NE(news, start);
  advance(0.3s);
  ASSERT_TRUE(animator().show(app("com.apple.Safari"), kTile));
  ASSERT_EQ(pictures().size(), 2u);
  EXPECT_EQ(pictures()[0]->contents(), news);
  EXPECT_EQ(pictures()[1]->contents(), start);
}

TEST_F(FlightsTest, AClickDuringAHideTurnsTheFlightAroundFromWhereThePicturesAre) {
  capture("com.apple.Safari");
  animator().hide(app("com.apple.Safari"), kTile);
  advance(0.2s);
  const Drawn before = drawn(*pictures()[0]);

  EXPECT_TRUE(animator().show(app("com.apple.Safari"), kTile));
  // Frozen where it was drawn: the new leg starts there.
  const Drawn after = drawn(*pictures()[0]);
  expectRect(after.frame, before.frame, 1e-6);
  EXPECT_NEAR(after.opacity, before.opacity, 1e-6);

  const double full =
      std::hypot(kNews.midX() - kNewsInTile.midX(), kNews.midY() - kNewsInTile.midY());
  const double left =
      std::hypot(kNews.midX() - after.frame.midX(), kNews.midY() - after.frame.midY());
  const double duration = 0.28 * std::clamp(left / full, 0.3, 1.0);
  ASSERT_LT(duration, 0.279);
  advance(base::Seconds(duration - 0.003));
  EXPECT_EQ(animator().phase(pid("com.apple.Safari")), WindowAnimator::Phase::showing);
  advance(0.006s);
  EXPECT_EQ(animator().phase(pid("com.apple.Safari")), WindowAnimator::Phase::settling);
  expectRect(drawn(*pictures()[0]).frame, kNews);
  EXPECT_FALSE(isHidden("com.apple.Safari"));
  // The superseded hide leg never landed.
  EXPECT_EQ(landings_, 0);
}

TEST_F(FlightsTest, AHideWhileSettlingHidesAtOnceAndFliesBack) {
  capture("com.apple.Safari");
  animator().hide(app("com.apple.Safari"), kTile);
  advance(0.3s);
  animator().show(app("com.apple.Safari"), kTile);
  advance(0.3s);
  ASSERT_EQ(animator().phase(pid("com.apple.Safari")), WindowAnimator::Phase::settling);

  animator().hide(app("com.apple.Safari"), kTile);
  EXPECT_TRUE(isHidden("com.apple.Safari"));
  EXPECT_EQ(animator().phase(pid("com.apple.Safari")), WindowAnimator::Phase::hiding);
  advance(0.1s);  // the settle task of the old leg does nothing
  EXPECT_EQ(pictures().size(), 2u);
  advance(0.2s);
  EXPECT_TRUE(pictures().empty());
  EXPECT_EQ(animator().hiddenPictures.at(pid("com.apple.Safari")).size(), 2u);
}

// A leg's completion keeps its flight: a flight that nothing else holds any
// more (the app forgotten, its entry gone from `flights`) still lands, and
// nothing of it is left once it has.
TEST_F(FlightsTest, AFlightLetGoOfMidLegStillLandsAndThenGoes) {
  struct Case {
    const char* name;
    bool hiding;
  };
  for (const Case c : {Case{"hiding", true}, Case{"showing", false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    boot(kFlightsDesk);
    const std::int32_t safari = pid("com.apple.Safari");
    capture("com.apple.Safari");
    animator().hide(app("com.apple.Safari"), kTile);
    if (!c.hiding) {
      advance(0.3s);
      ASSERT_TRUE(animator().show(app("com.apple.Safari"), kTile));
    }
    const int landed = landings_;
    std::weak_ptr<WindowAnimator::Flight> flight = animator().flights.at(safari);
    advance(0.1s);
    animator().forget(safari);
    animator().flights.erase(safari);
    ASSERT_EQ(pictures().size(), 2u);

    advance(0.19s);
    if (c.hiding) {
      const auto kept = animator().hiddenPictures.find(safari);
      EXPECT_TRUE(kept != animator().hiddenPictures.end() && kept->second.size() == 2u);
    } else {
      EXPECT_FALSE(isHidden("com.apple.Safari"));
      EXPECT_EQ(mac().frontmostBundle(), "com.apple.Safari");
      advance(0.16s);  // the pictures settle over the windows first
    }
    EXPECT_TRUE(pictures().empty());
    EXPECT_EQ(landings_, landed + 1);
    EXPECT_TRUE(flight.expired());
  }
}

TEST_F(FlightsTest, AHideWithAStalePictureWaitsAndCapturesEveryVisibleWindow) {
  capture("com.apple.Safari");
  advance(2.9s);
  // Every picture at most 3.0 s old: the flight starts within the call.
  animator().hide(app("com.apple.Safari"), kTile);
  EXPECT_TRUE(animator().flights.count(pid("com.apple.Safari")));
  advance(0.3s);
  animator().show(app("com.apple.Safari"), kTile);
  advance(0.5s);
  ASSERT_FALSE(isHidden("com.apple.Safari"));

  advance(3.1s);
  animator().hide(app("com.apple.Safari"), kTile);
  EXPECT_FALSE(isHidden("com.apple.Safari"));
  EXPECT_FALSE(animator().flights.count(pid("com.apple.Safari")));
  EXPECT_EQ(animator().phase(pid("com.apple.Safari")), WindowAnimator::Phase::hiding);
  advance(1s);
  EXPECT_TRUE(isHidden("com.apple.Safari"));
  EXPECT_FALSE(animator().pendingHides.count(pid("com.apple.Safari")));
  EXPECT_EQ(animator().hiddenPictures.at(pid("com.apple.Safari")).size(), 2u);
}

TEST_F(FlightsTest, AHideWithOnePictureOlderThanThreeSecondsWaitsAndRetakesEveryVisibleWindow) {
  // Taken through the service, of windows that do not change; News again a
  // second later.
  const std::uint32_t start = window("com.apple.Safari", "Start");
  const std::uint32_t news = window("com.apple.Safari", "News");
  takePictures("com.apple.Safari");
  advance(1s);
  base::runOnMain(thumbnails_->image(news, false));
  advance(0.5s);
  advance(base::Seconds(3.1 - pictureAge(start)));
  ASSERT_LE(pictureAge(news), 3.0);
  const base::Date newsTaken = thumbnails_->cache().at(news).date;

  animator().hide(app("com.apple.Safari"), kTile);
  EXPECT_TRUE(animator().pendingHides.count(pid("com.apple.Safari")));
  EXPECT_FALSE(animator().flights.count(pid("com.apple.Safari")));
  EXPECT_FALSE(isHidden("com.apple.Safari"));
  advance(1s);
  EXPECT_TRUE(isHidden("com.apple.Safari"));
  EXPECT_LT(pictureAge(start), 1.0);
  EXPECT_GT(thumbnails_->cache().at(news).date, newsTaken);
  EXPECT_EQ(animator().hiddenPictures.at(pid("com.apple.Safari")).size(), 2u);
}

TEST_F(FlightsTest, AShowCancelsAHideThatWaitsForPictures) {
  animator().hide(app("com.apple.Safari"), kTile);
  ASSERT_TRUE(animator().pendingHides.count(pid("com.apple.Safari")));
  EXPECT_TRUE(animator().show(app("com.apple.Safari"), kTile));
  EXPECT_FALSE(animator().phase(pid("com.apple.Safari")));
  advance(1s);
  EXPECT_FALSE(isHidden("com.apple.Safari"));
  EXPECT_TRUE(animator().flights.empty());
  EXPECT_TRUE(pictures().empty());
}

TEST_F(FlightsTest, AWindowOnePointWideIsLeftOutOfTheFlight) {
  mac().moveWindow(window("com.apple.Safari", "News"), base::Rect{600, 100, 1, 400}, std::nullopt);
  capture("com.apple.Safari");
  animator().hide(app("com.apple.Safari"), kTile);
  ASSERT_EQ(pictures().size(), 1u);
  expectRect(drawn(*pictures()[0]).frame, kStart);
}

TEST_F(FlightsTest, AShowForAnAppWithOnlyAMinimisedWindowDropsThePictures) {
  capture("com.apple.mail");
  animator().hide(app("com.apple.mail"), kTile);
  advance(0.3s);
  ASSERT_TRUE(animator().hiddenPictures.count(pid("com.apple.mail")));
  mac().setMinimized(window("com.apple.mail", "Inbox"), true);
  EXPECT_FALSE(animator().show(app("com.apple.mail"), kTile));
  EXPECT_FALSE(animator().hiddenPictures.count(pid("com.apple.mail")));
  EXPECT_TRUE(animator().flights.empty());
}

TEST_F(FlightsTest, WithoutPicturesAHideOnlyHidesAndAShowOnlyShows) {
  mac().setPermission(std::nullopt, false, std::nullopt);
  animator().hide(app("com.apple.Safari"), kTile);
  advance(1s);
  EXPECT_TRUE(isHidden("com.apple.Safari"));
  EXPECT_TRUE(animator().flights.empty());
  EXPECT_TRUE(animator().show(app("com.apple.Safari"), kTile));
  EXPECT_FALSE(isHidden("com.apple.Safari"));
  EXPECT_EQ(animator().lastActivation->pid, pid("com.apple.Safari"));
  EXPECT_EQ(landings_, 0);
}

TEST_F(FlightsTest, TheProgramsOwnReopenEchoIsHiddenAgainDuringAHide) {
  capture("com.apple.Safari");
  animator().hide(app("com.apple.Safari"), kTile);
  animator().reopens[pid("com.apple.Safari")] = base::Date::now();
  mac().setHidden("com.apple.Safari", false);
  animator().appDidUnhide(app("com.apple.Safari"));
  EXPECT_TRUE(isHidden("com.apple.Safari"));

  // Un-hidden some other way with no flight: the kept pictures go.
  advance(0.3s);
  ASSERT_TRUE(animator().hiddenPictures.count(pid("com.apple.Safari")));
  mac().setHidden("com.apple.Safari", false);
  animator().appDidUnhide(app("com.apple.Safari"));
  EXPECT_FALSE(animator().hiddenPictures.count(pid("com.apple.Safari")));
}

// A show that lands while the app has no window open opens the app again;
// the open goes as the model's does, and a failure is the model's one error
// line.
TEST_F(FlightsTest, AShowLandingWithNoWindowOpenOpensTheAppAndLogsAFailedOpen) {
  auto& workspace = static_cast<sim::SimWorkspace&>(mac().workspace());
  workspace.failsToOpen.insert("/Applications/Mail.app");
  capture("com.apple.mail");
  animator().hide(app("com.apple.mail"), kTile);
  advance(0.1s);
  ASSERT_TRUE(animator().show(app("com.apple.mail"), kTile));
  mac().closeWindow(window("com.apple.mail", "Inbox"));
  advance(1s);
  EXPECT_TRUE(animator().reopens.count(pid("com.apple.mail")));
  std::vector<base::LogEntry> opens;
  for (const auto& entry : mac().logEntries())
    if (entry.message.starts_with("Could not open")) opens.push_back(entry);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].category, "DockStore");
  EXPECT_EQ(opens[0].level, base::LogLevel::error);
  EXPECT_EQ(opens[0].message,
            "Could not open /Applications/Mail.app: The application "
            "\"/Applications/Mail.app\" could not be launched.");
}

// The show reads the app afresh under the program's own time-out: an app
// that does not answer has no window to show, whatever pictures are kept.
TEST_F(FlightsTest, AShowForAnAppThatDoesNotAnswerDropsItsKeptPicturesAndReturnsFalse) {
  const std::int32_t slow = pid("com.example.Slow");
  animator().hiddenPictures[slow] = {
      {{300, 300, 400, 300}, platform::Image::filled(4, 4, 0xFF808080)}};
  EXPECT_FALSE(animator().show(app("com.example.Slow"), kTile));
  EXPECT_FALSE(animator().hiddenPictures.count(slow));
  EXPECT_TRUE(animator().flights.empty());
  EXPECT_TRUE(pictures().empty());
}

TEST_F(FlightsTest, AShowWaitsForAnAppThatAnswersWithinTheProgramsTimeOut) {
  mac().setHidden("com.apple.mail", true);
  mac().app("com.apple.mail")->answerDelay = 0.15;
  EXPECT_TRUE(animator().show(app("com.apple.mail"), kTile));
  EXPECT_FALSE(isHidden("com.apple.mail"));
  EXPECT_EQ(mac().frontmostBundle(), "com.apple.mail");
  EXPECT_EQ(animator().lastActivation->pid, pid("com.apple.mail"));
}

// At the landing the app is read afresh too, and one that no longer answers
// has no window open: it is opened again.
TEST_F(FlightsTest, AShowLandingOnAnAppThatStoppedAnsweringOpensItAgain) {
  auto& ax = mac().accessibility();
  ax.setMessagingTimeout(ax.createSystemWide(), WindowPresence::kMessagingTimeout);
  auto& workspace = static_cast<sim::SimWorkspace&>(mac().workspace());
  capture("com.apple.mail");
  animator().hide(app("com.apple.mail"), kTile);
  advance(0.3s);
  ASSERT_TRUE(animator().show(app("com.apple.mail"), kTile));
  mac().app("com.apple.mail")->answerDelay = sim::kNeverAnswers;
  advance(0.29s + base::Seconds(WindowPresence::kMessagingTimeout));
  EXPECT_FALSE(isHidden("com.apple.mail"));
  EXPECT_EQ(workspace.opened, (std::vector<std::string>{"/Applications/Mail.app"}));
  EXPECT_TRUE(animator().reopens.count(pid("com.apple.mail")));
}

// How much of a leg is left, from the first layer's position on a panel at
// the origin: the full leg runs from x = 0 to x = 100.
struct FactorCase {
  const char* name;
  double x;  // the layer's centre
  double factor;
};

class DurationFactorTest : public FlightsTest, public testing::WithParamInterface<FactorCase> {};

TEST_P(DurationFactorTest, TheLegLastsInProportionToTheDistanceLeft) {
  OverlayWindow& panel = animator().overlay({0, 0, 10, 10});
  auto layer = ui::Layer::make();
  layer->setFrame({100 - GetParam().x - 5, 0, 10, 10});
  const base::Rect from{-5, 0, 10, 10}, to{95, 0, 10, 10};
  EXPECT_NEAR(panel.durationFactor(layer.get(), from, to), GetParam().factor, 1e-9);
  EXPECT_NEAR(0.28 * panel.durationFactor(layer.get(), from, to), 0.28 * GetParam().factor, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Legs, DurationFactorTest,
                         testing::Values(FactorCase{"SixtyPercentLeft", 60, 0.6},
                                         FactorCase{"TenPercentLeftIsRaisedToTheFloor", 10, 0.3},
                                         FactorCase{"AllOfItLeft", 100, 1},
                                         FactorCase{"FartherThanTheFullLeg", 140, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightsTest, ALegWithSomethingMissingOrNoLengthTakesTheFullTime) {
  OverlayWindow& panel = animator().overlay({0, 0, 10, 10});
  auto layer = ui::Layer::make();
  EXPECT_EQ(panel.durationFactor(nullptr, base::Rect{0, 0, 1, 1}, base::Rect{9, 9, 1, 1}), 1);
  EXPECT_EQ(panel.durationFactor(layer.get(), std::nullopt, base::Rect{9, 9, 1, 1}), 1);
  EXPECT_EQ(panel.durationFactor(layer.get(), base::Rect{0, 0, 1, 1}, base::Rect{0.5, 0, 1, 1}), 1);
}

}  // namespace
}  // namespace strandle
