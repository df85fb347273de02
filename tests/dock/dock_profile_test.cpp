// Reading and applying the Dock profile through the Dock's private
// functions: only what differs is set, the tile size only beyond 0.002, and
// a missing getter or setter turns off exactly what it should.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dock/dock_profile.h"
#include "platform/private_functions.h"
#include "shell_fixture.h"

namespace strandle {
namespace {

// Dock functions that keep their values here and record every setter call.
class DockProfileTest : public ShellTest {
 protected:
  // Provides no Dock functions: each test calls provide itself, so that it can choose which are
  // missing.
  void SetUp() override { boot(); }

  // Provides the eight functions, except those named in `missing`.
  void provide(const std::vector<std::string>& missing = {}) {
    // The functions capture this and read the fixture at each call, so a test may change the
    // Dock's values after providing them.
    auto& table = mac().symbols();
    using namespace platform::sym;
    table.provide(CoreDockGetTileSize, std::function<float()>([this] { return now.tileSize; }));
    table.provide(CoreDockSetTileSize, std::function<void(int, float)>([this](int one, float v) {
                    // Records the first argument but not the size, so the tests check which flag
                    // is passed as well as how often the setter runs.
                    calls.push_back("tileSize(" + std::to_string(one) + ")");
                    now.tileSize = v;
                  }));
    table.provide(CoreDockGetAutoHideEnabled,
                  std::function<bool()>([this] { return now.autoHide; }));
    table.provide(CoreDockSetAutoHideEnabled, std::function<void(bool)>([this](bool v) {
                    calls.push_back("autoHide");
                    now.autoHide = v;
                  }));
    table.provide(
        CoreDockGetOrientationAndPinning,
        std::function<void(std::int32_t*, std::int32_t*)>([this](std::int32_t* o, std::int32_t* p) {
          *o = now.orientation;
          *p = now.pinning;
        }));
    table.provide(CoreDockSetOrientationAndPinning, std::function<void(std::int32_t, std::int32_t)>(
                                                        [this](std::int32_t o, std::int32_t p) {
                                                          // One setter carries both fields, so a change of
                                                          // either is recorded as a single call.
                                                          calls.push_back("orientationAndPinning");
                                                          now.orientation = o;
                                                          now.pinning = p;
                                                        }));
    table.provide(CoreDockIsMagnificationEnabled,
                  std::function<bool()>([this] { return now.magnification; }));
    table.provide(CoreDockSetMagnificationEnabled, std::function<void(bool)>([this](bool v) {
                    calls.push_back("magnification");
                    now.magnification = v;
                  }));
    // Runs last, because everything above is provided regardless of the list.
    for (const auto& name : missing) table.remove(name);
  }

  // The pretend Dock's state, in the order tile size, auto-hide, orientation, pinning,
  // magnification. Setters write to it, so it carries over from one apply to the next within a
  // test.
  DockProfile now{0.5f, false, 2, 1, false};
  // Setter calls in the order they were made; getters leave no trace. A test that applies more
  // than once clears it in between, unless it expects no earlier calls.
  std::vector<std::string> calls;
};

TEST_F(DockProfileTest, TileSizeIsSetTwiceOnlyBeyondTheThreshold) {
  // Differences are taken from 0.5 in both directions: 0.501 and 0.4985 are 0.001 and 0.0015 away
  // and are left alone, while 0.5025 and 0.4975 are 0.0025 away and are set, each with two calls.
  struct Case {
    float next;
    std::vector<std::string> calls;
  } cases[] = {
      {0.5f, {}},
      {0.501f, {}},
      {0.4985f, {}},
      {0.5025f, {"tileSize(1)", "tileSize(1)"}},
      {0.4975f, {"tileSize(1)", "tileSize(1)"}},
  };
  provide();
  for (const Case& c : cases) {
    // A case that sets the size moves the Dock, so without this the next one would be measured
    // from 0.5025 rather than 0.5.
    now.tileSize = 0.5f;
    calls.clear();
    DockProfile::apply({c.next, false, 2, 1, false});
    EXPECT_EQ(calls, c.calls) << c.next;
  }
}

TEST_F(DockProfileTest, AppliesOnlyWhatDiffers) {
  provide();
  DockProfile::apply(now);
  EXPECT_TRUE(calls.empty());

  // The bar mode's profile on a Dock at the bottom keeps orientation and pinning.
  DockProfile::apply({0.0022f, false, 2, 1, false});
  EXPECT_EQ(calls, (std::vector<std::string>{"tileSize(1)", "tileSize(1)"}));

  // A Dock on the left gets the bottom edge with its own pinning.
  now.orientation = 3;
  now.pinning = 0;
  calls.clear();
  // The earlier apply left the tile size at 0.0022, so only the edge differs here and no tile size
  // call is expected.
  DockProfile::apply({0.0022f, false, 2, 0, false});
  EXPECT_EQ(calls, (std::vector<std::string>{"orientationAndPinning"}));
  EXPECT_EQ(now.orientation, 2);
  EXPECT_EQ(now.pinning, 0);
}

TEST_F(DockProfileTest, MissingSetterLeavesOnlyItsOwnField) {
  provide({"CoreDockSetMagnificationEnabled"});
  now.magnification = true;
  // All five fields differ from the Dock's, so each setter that is present must run, in this
  // order, and magnification alone stays on.
  DockProfile::apply({0.3f, true, 3, 2, false});
  EXPECT_EQ(calls, (std::vector<std::string>{"tileSize(1)", "tileSize(1)", "autoHide",
                                             "orientationAndPinning"}));
  EXPECT_TRUE(now.magnification);
}

TEST_F(DockProfileTest, MissingGetterMeansNoProfileAndNothingApplied) {
  provide({"CoreDockGetAutoHideEnabled"});
  EXPECT_FALSE(DockProfile::current());
  // Every setter is present and every field differs, yet nothing is called: without a complete
  // current profile there is nothing to compare against.
  DockProfile::apply({0.3f, true, 3, 2, true});
  EXPECT_TRUE(calls.empty());
}

TEST_F(DockProfileTest, CurrentReadsTheFiveValues) {
  provide();
  // Orientation and pinning have different values, so reading the pair in the wrong order would
  // fail.
  now = {0.4f, true, 3, 2, true};
  EXPECT_EQ(DockProfile::current(), now);
}

TEST_F(DockProfileTest, HoldsComparesWhatTheDockCanBeGivenBack) {
  // The tile size may be further off here than apply's threshold allows: 0.504 is 0.004 away and
  // still counts as held, while 0.51 is 0.01 away and does not. The other fields must match
  // exactly. A missing getter gives false even when the values are equal.
  const DockProfile wanted{0.5f, true, 3, 2, true};
  const struct Case {
    const char* name;
    DockProfile dock;
    std::vector<std::string> missing;
    bool holds;
  } cases[] = {
      {"equal", wanted, {}, true},
      {"tile size within half a pixel", {0.504f, true, 3, 2, true}, {}, true},
      {"tile size off", {0.51f, true, 3, 2, true}, {}, false},
      {"auto-hide off", {0.5f, false, 3, 2, true}, {}, false},
      {"other edge", {0.5f, true, 2, 2, true}, {}, false},
      {"other place on the edge", {0.5f, true, 3, 1, true}, {}, false},
      {"no magnification", {0.5f, true, 3, 2, false}, {}, false},
      // A field that cannot be set cannot be given back: it is not waited for.
      {"no magnification setter",
       {0.5f, true, 3, 2, false},
       {"CoreDockSetMagnificationEnabled"},
       true},
      {"no getter", wanted, {"CoreDockIsMagnificationEnabled"}, false},
  };
  for (const Case& c : cases) {
    TearDown();
    boot();
    provide(c.missing);
    // The pretend Dock's values belong to the fixture, not to the booted shell, so each case has
    // to set them itself.
    now = c.dock;
    EXPECT_EQ(DockProfile::holds(wanted), c.holds) << c.name;
  }
}

// A profile the Dock cannot take as it is (tiles under 16 px) is held by a
// Dock that shows what it makes of it.
TEST_F(DockProfileTest, HoldsAProfileOfTilesUnderTheSmallestAtTheSmallest) {
  provide();
  // The Dock shows 16 px. A wanted 1 px is raised to 16 before comparing and so is held; a wanted
  // 18 px is within the Dock's range and two pixels off, so it is not.
  now = {dockTileScale(16), false, 2, 1, false};
  EXPECT_TRUE(DockProfile::holds({dockTileScale(1), false, 2, 1, false}));
  EXPECT_FALSE(DockProfile::holds({dockTileScale(18), false, 2, 1, false}));
}

// The Dock's domain is judged as a starting Dock reads it: whatever form a
// value was written in, what the Dock shows from it is compared.
TEST_F(DockProfileTest, IsStoredReadsTheDomainAsAStartingDockDoes) {
  using platform::PlistValue;
  // The two base profiles differ in every field but pinning, so a case can start from either a
  // bottom Dock with both switches off or a left Dock with both on.
  const DockProfile smallest{dockTileScale(16), false, 2, 1, false};
  const DockProfile left{dockTileScale(48), true, 3, 1, true};
  // Must follow the order of the keys array below, since the loop pairs them by index.
  const PlistValue atLeft[] = {48, true, "left", true};
  // Each case changes one key of an otherwise matching domain. Tile sizes under 16 count as 16,
  // and numbers written as text are read. Only the exact text "left" gives the left edge here;
  // "Left", "top" and the numbers 2 and 3 all give the bottom. A switch value that cannot be read,
  // such as "yes " with its space, counts as off.
  const struct Case {
    const char* name;
    DockProfile profile;
    const char* key;
    std::optional<PlistValue> value;
    bool stored;
  } cases[] = {
      {"tile size 16", smallest, "tilesize", 16, true},
      {"tile size 10 is the smallest", smallest, "tilesize", 10, true},
      {"tile size 0", smallest, "tilesize", 0, true},
      {"tile size -3", smallest, "tilesize", -3, true},
      {"tile size 15.6", smallest, "tilesize", 15.6, true},
      {"tile size as text", smallest, "tilesize", "16", true},
      {"tile size 17", smallest, "tilesize", 17, false},
      {"tile size absent", smallest, "tilesize", std::nullopt, false},
      {"tile size no number", smallest, "tilesize", "small", false},
      {"profile at 1 px", {dockTileScale(1), false, 2, 1, false}, "tilesize", 16, true},
      {"profile at 1 px, tiles 10", {dockTileScale(1), false, 2, 1, false}, "tilesize", 10, true},
      {"auto-hide as text 0", smallest, "autohide", "0", true},
      {"auto-hide unreadable is off", smallest, "autohide", "yes ", true},
      {"auto-hide YES", smallest, "autohide", "YES", false},
      {"auto-hide 1", smallest, "autohide", 1, false},
      {"magnification as text 0", smallest, "magnification", "0", true},
      {"magnification absent", smallest, "magnification", std::nullopt, true},
      {"edge Left is the bottom", smallest, "orientation", "Left", true},
      {"edge top is the bottom", smallest, "orientation", "top", true},
      {"edge 2 is the bottom", smallest, "orientation", 2, true},
      {"edge left", smallest, "orientation", "left", false},
      {"left edge stored", left, "orientation", "left", true},
      {"left edge as Left", left, "orientation", "Left", false},
      {"left edge as 3", left, "orientation", 3, false},
      {"auto-hide on as yes and a space", left, "autohide", "yes ", false},
      {"magnification on as text 1", left, "magnification", "1", true},
  };
  // Four keys for five fields: pinning has no key here, and every profile in the cases has it at
  // 1.
  const char* keys[] = {"tilesize", "autohide", "orientation", "magnification"};
  for (const Case& c : cases) {
    TearDown();
    boot();
    provide();
    auto& preferences = mac().preferences();
    // Every other key as the profile has it, written as the Dock writes it.
    const bool isLeft = c.profile == left;
    // The values for each profile that is not the left one. Those at 1 px also start from 16, the
    // size a Dock would show for them.
    const PlistValue atSmallest[] = {16, false, "bottom", false};
    for (std::size_t i = 0; i < std::size(keys); ++i)
      preferences.setAppValue(keys[i], isLeft ? atLeft[i] : atSmallest[i], "com.apple.dock");
    // Comes after the loop so that it replaces the matching value; an empty optional removes the
    // key.
    preferences.setAppValue(c.key, c.value, "com.apple.dock");
    // The pretend Dock still has its starting tile size of 0.5, which no profile here uses, so a
    // true result must come from the stored domain and not from the getters.
    EXPECT_EQ(DockProfile::isStored(c.profile), c.stored) << c.name;
  }
}

TEST_F(DockProfileTest, TileSizePairDecidesWhetherFittingIsOffered) {
  // The getter is still there: one half of the pair is not enough.
  provide({"CoreDockSetTileSize"});
  EXPECT_FALSE(DockProfile::hasTileSizeFunctions());
}

}  // namespace
}  // namespace strandle
