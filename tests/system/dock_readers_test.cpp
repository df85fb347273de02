// The system Dock's badges and bounces read from its Accessibility tree on
// the simulated Mac: labels by URL re-keyed by bundle identifier, and lifted
// tiles confirmed by a second measurement while the Dock's list stands still.

#include <gtest/gtest.h>

#include "pictures_fixture.h"
#include "system/diagnostics.h"
#include "system/dock_badges.h"
#include "system/dock_bounces.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Reads badges and bounces from a simulated Dock whose state each test changes first. Badges come
// as labels keyed by tile URL and are then re-keyed by bundle identifier; bounces come from a poll
// that measures tiles twice and answers only if the list stood still. Both keep state between
// calls: the identifiers found for URLs, and the Dock's list and tiles in DockBounces::known().
// Safari and Mail run on this desk, and Mail starts with a badge though it is not among the
// persistent apps.
constexpr const char* kDockReadersDesk = R"({
  "dock": {"persistent-apps": ["com.apple.finder", "com.apple.Safari"],
           "badges": {"com.apple.mail": "3"}},
  "apps": [{"bundle": "com.apple.Safari", "name": "Safari"},
           {"bundle": "com.apple.mail", "name": "Mail"},
           {"bundle": "com.example.Idle", "name": "Idle", "running": false}]
})";

class DockReadersTest : public PicturesTest {
 protected:
  void SetUp() override { load(kDockReadersDesk); }
  // Builds the URL from the app's path on the simulated disk, giving the same key that the badge
  // reader uses.
  std::string urlOf(const std::string& bundle) {
    return mac().fileSystem().fileURLString(mac().app(bundle)->path);
  }
  void badge(const std::string& bundle, const std::string& text) {
    mac().setDock({{"badges", {{bundle, text}}}}, "test");
  }
  void bounce(const std::string& bundle, bool on) {
    mac().perform({0, "dockBounce", {{"do", "dockBounce"}, {"bundle", bundle}, {"on", on}}, "t"});
  }
  // A poll as the model runs it: in a detached task at utility priority.
  // Measured against the other running apps' tiles.
  const std::set<std::string> running_{"com.apple.finder", "com.apple.Safari", "com.apple.mail"};
  std::set<std::string> poll(const std::set<std::string>& running) {
    // The set is passed as a parameter, not captured, because a coroutine copies its parameters
    // into its own frame, while captures live in the lambda object, which is gone once this
    // statement ends.
    auto handle = base::detached(
        base::QoS::utility, [](std::set<std::string> running) -> base::Task<std::set<std::string>> {
          co_return DockBounces::poll(running);
        }(running));
    // Gives the task time to finish both measurements; the result is dereferenced right after, so
    // it must be there by then.
    advance(1s);
    return *handle.result();
  }
};

TEST_F(DockReadersTest, ABadgedTileGivesItsLabelByURLAndThenByBundleIdentifier) {
  const DockLabels labels = readDockBadges();
  EXPECT_EQ(labels, (DockLabels{{urlOf("com.apple.mail"), "3"}}));
  EXPECT_EQ(badgesByBundleID(labels), (DockBadges{{"com.apple.mail", "3"}}));
  // Every read was timed for the Dock's process.
  EXPECT_TRUE(Diagnostics::takeAXCalls().count(mac().dockState().pid));
}

TEST_F(DockReadersTest, LabelsPassThroughUnchangedAndAnEmptyOneIsNoBadge) {
  for (const std::string text : {"1", "99+", "•", "New messages waiting", "\xF0\x9F\x94\xA5"}) {
    badge("com.apple.Safari", text);
    EXPECT_EQ(badgesByBundleID(readDockBadges()).at("com.apple.Safari"), text);
  }
  badge("com.apple.Safari", "");
  EXPECT_FALSE(badgesByBundleID(readDockBadges()).count("com.apple.Safari"));
}

TEST_F(DockReadersTest, WithoutAccessibilityNothingIsRead) {
  // Empties the table first, so that finding it empty at the end proves neither reader made a
  // single read.
  Diagnostics::takeAXCalls();
  mac().setPermission(false, std::nullopt, std::nullopt);
  EXPECT_TRUE(readDockBadges().empty());
  EXPECT_TRUE(poll({"com.apple.mail"}).empty());
  EXPECT_TRUE(Diagnostics::takeAXCalls().empty());
}

TEST_F(DockReadersTest, AURLWithoutABundleIdentifierIsNeverRemembered) {
  const DockLabels labels{{"file:///Applications/Gone.app/", "2"},
                          {urlOf("com.apple.mail"), "3"},
                          {"https://example.com/", "1"}};
  // The second pass is the one that could go wrong through a remembered miss. Only Mail's URL may
  // be kept, so the count is 1 after both passes.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(badgesByBundleID(labels), (DockBadges{{"com.apple.mail", "3"}}));
    EXPECT_EQ(rememberedBundleIDs(), 1u);
  }
}

TEST_F(DockReadersTest, ABouncingTileIsFoundAmongTheRunningApps) {
  const std::set<std::string> running{"com.apple.finder", "com.apple.Safari", "com.apple.mail"};
  EXPECT_TRUE(poll(running).empty());
  bounce("com.apple.mail", true);
  EXPECT_EQ(poll(running), std::set<std::string>{"com.apple.mail"});
  // Only running apps are measured.
  EXPECT_TRUE(poll({"com.apple.Safari"}).empty());
  // With no running apps there is nothing to measure, though Mail is still bouncing here.
  EXPECT_TRUE(poll({}).empty());
  bounce("com.apple.mail", false);
  EXPECT_TRUE(poll(running).empty());
}

TEST_F(DockReadersTest, LiftedTilesStandMoreThanTwoPointsAboveTheFullHeightLine) {
  using M = DockBounces::Measured;
  // Smaller y is higher up. With full-height tiles at 900, a tile at 890 is ten points up and
  // lifted, while one at 898 is exactly two up and is not. A 40-point tile among 48-point ones is
  // left out however high it stands, yet 47.5 still passes as full height.
  const struct {
    const char* what;
    std::vector<M> tiles;
    std::set<std::string> lifted;
  } cases[] = {
      {"ten points up",
       {{"a", {0, 900, 48, 48}}, {"b", {48, 900, 48, 48}}, {"c", {96, 890, 48, 48}}},
       {"c"}},
      {"two points up", {{"a", {0, 900, 48, 48}}, {"c", {96, 898, 48, 48}}}, {}},
      {"one point up", {{"a", {0, 900, 48, 48}}, {"c", {96, 899, 48, 48}}}, {}},
      {"a short tile", {{"a", {0, 900, 48, 48}}, {"s", {48, 850, 48, 40}}}, {}},
      {"nearly full", {{"a", {0, 900, 48, 48}}, {"n", {48, 890, 48, 47.5}}}, {"n"}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DockBounces::liftedTiles(c.tiles), c.lifted) << c.what;
}

TEST_F(DockReadersTest, TilesAreIdentifiedOnceAndForgottenWhenTheyLeave) {
  // This is the state shared by all polls, held by reference, so the checks after the second poll
  // see its changes.
  auto& shared = DockBounces::known();
  poll({"com.apple.mail"});
  std::map<std::string, int> byBundle;
  for (const auto& [tile, bundle] : shared.known.apps) ++byBundle[bundle];
  // Finder, Safari, Mail and the Trash, which is no application tile.
  EXPECT_EQ(byBundle,
            (std::map<std::string, int>{
                {"", 1}, {"com.apple.Safari", 1}, {"com.apple.finder", 1}, {"com.apple.mail", 1}}));
  mac().terminate("com.apple.mail");
  advance(1s);
  poll({"com.apple.Safari"});
  for (const auto& [tile, bundle] : shared.known.apps) EXPECT_NE(bundle, "com.apple.mail");
  // Mail's tile is gone, which leaves Finder, Safari and the Trash. The Trash is kept with an
  // empty identifier.
  EXPECT_EQ(shared.known.apps.size(), 3u);
}

TEST_F(DockReadersTest, AListThatMovesBetweenTheMeasurementsDiscardsTheAnswer) {
  bounce("com.apple.mail", true);
  // Each of the Dock's answers takes a moment, long enough for a slide to show.
  mac().app("com.apple.dock")->answerDelay = 0.02;
  // The slide lasts 0.5 s and each answer takes 0.02 s, so the list has moved by the second
  // measurement and even a truly bouncing Mail is not reported. Once the slide is over, the same
  // poll finds it.
  mac().slideDock(true, 0.5);
  EXPECT_TRUE(poll(running_).empty());
  advance(1s);
  EXPECT_EQ(poll(running_), std::set<std::string>{"com.apple.mail"});
}

// Recovery takes two polls: the first meets the dead list, answers nothing and clears what was
// remembered, and the second walks down from the new Dock process and finds Mail still bouncing.
TEST_F(DockReadersTest, ARestartedDockIsWalkedAgainFromItsApplication) {
  bounce("com.apple.mail", true);
  EXPECT_EQ(poll(running_), std::set<std::string>{"com.apple.mail"});
  mac().processes().kill(mac().dockState().pid, platform::kSigTerm);
  advance(2s);
  // The remembered list is gone with the old process: this poll resets.
  EXPECT_TRUE(poll(running_).empty());
  EXPECT_TRUE(DockBounces::known().known.lists.empty());
  EXPECT_EQ(poll(running_), std::set<std::string>{"com.apple.mail"});
}

}  // namespace
}  // namespace strandle
