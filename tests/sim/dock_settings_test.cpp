// The Dock's own settings as it keeps them in "com.apple.dock": a setter
// writes only its own key, stored values are read the way the preferences
// system reads them, and what the Dock reports is what it holds, also while
// it restarts.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
namespace sym = platform::sym;

// The Dock's settings as its getters report them.
struct Reading {
  // Cases below fill this struct by position, in the order tile size, auto-hide, orientation,
  // pinning, magnification, so reordering the fields would silently change what they expect.
  // Equality is exact, for the float too.
  float tileSize = 0;
  bool autoHide = false;
  std::int32_t orientation = 0;
  std::int32_t pinning = 0;
  bool magnification = false;
  friend bool operator==(const Reading&, const Reading&) = default;
};

// Tests change the Dock through its looked-up functions or its domain, then compare what read()
// reports with what stored() finds.
class DockSettingsTest : public SimTest {
 protected:
  // Only the keys are gathered, as a set, so two domains compare equal whatever their order or
  // values.
  std::set<std::string> domainKeys() {
    std::set<std::string> keys;
    for (const auto& [key, value] :
         platform::Platform::current().preferences().copyDomain(platform::dock::kDomain))
      keys.insert(key);
    return keys;
  }
  // Synchronizes the domain before copying, so the answer comes from the stored preferences. It is
  // empty when the key is absent.
  std::optional<platform::PlistValue> stored(const char* key) {
    auto& preferences = platform::Platform::current().preferences();
    preferences.appSynchronize(platform::dock::kDomain);
    return preferences.copyAppValue(key, platform::dock::kDomain);
  }
  platform::SymbolTable& symbols() { return platform::Platform::current().symbols(); }
  // Asks the Dock's own getters, not the simulator's state. The lookups are dereferenced
  // unchecked, so a test must not load a Dock that lacks one of these functions.
  Reading read() {
    Reading r;
    (*symbols().lookup(sym::CoreDockGetOrientationAndPinning))(&r.orientation, &r.pinning);
    r.tileSize = (*symbols().lookup(sym::CoreDockGetTileSize))();
    r.autoHide = (*symbols().lookup(sym::CoreDockGetAutoHideEnabled))();
    r.magnification = (*symbols().lookup(sym::CoreDockIsMagnificationEnabled))();
    return r;
  }
  void setOrientation(std::int32_t orientation, std::int32_t pinning) {
    (*symbols().lookup(sym::CoreDockSetOrientationAndPinning))(orientation, pinning);
  }
  // Needs a running Dock, since its pid is dereferenced. The Dock is only gone when this returns:
  // a test must advance the scheduler before it is back.
  void restartDock() {
    auto& p = platform::Platform::current();
    ASSERT_EQ(p.processes().kill(*p.dock().pid(), platform::kSigTerm), 0);
  }
};

TEST_F(DockSettingsTest, SettingOneSettingWritesOnlyItsKey) {
  const struct Case {
    const char* key;
    std::function<void(platform::SymbolTable&)> set;
  } cases[] = {
      {"tilesize", [](auto& t) { (*t.lookup(sym::CoreDockSetTileSize))(1, 0.25f); }},
      {"autohide", [](auto& t) { (*t.lookup(sym::CoreDockSetAutoHideEnabled))(true); }},
      {"orientation", [](auto& t) { (*t.lookup(sym::CoreDockSetOrientationAndPinning))(3, 1); }},
      {"magnification", [](auto& t) { (*t.lookup(sym::CoreDockSetMagnificationEnabled))(true); }},
  };
  // Loading anew for each case keeps the key written by one out of the next one's domain.
  for (const Case& c : cases) {
    load("{}");
    const auto before = domainKeys();
    // Were the key there already, inserting it into the expected set would prove nothing.
    ASSERT_FALSE(before.count(c.key)) << c.key;
    c.set(symbols());
    auto expected = before;
    expected.insert(c.key);
    // The orientation case passes a pinning as well, and still only "orientation" may appear.
    EXPECT_EQ(domainKeys(), expected) << c.key;
  }
}

TEST_F(DockSettingsTest, StoredBooleansAreReadAsThePreferencesSystemReadsThem) {
  const struct Case {
    const char* value;
    bool on;
  } cases[] = {
      {"1", true},   {"0", false},      {"true", true},    {"false", false},
      {"1.0", true}, {"\"YES\"", true}, {"\"no\"", false},
  };
  for (const Case& c : cases) {
    // The value is spliced in as raw JSON, so 1 arrives as a number, true as a boolean and "YES"
    // with its quotes as a string.
    load(std::string(R"({"defaults": {"com.apple.dock": {"magnification": )") + c.value +
         R"(, "autohide": )" + c.value + "}}}");
    EXPECT_EQ(read().magnification, c.on) << c.value;
    EXPECT_EQ(read().autoHide, c.on) << c.value;
  }
}

TEST_F(DockSettingsTest, TileSizeIsKeptInHundredthsOfAPixel) {
  load("{}");
  (*symbols().lookup(sym::CoreDockSetTileSize))(1, static_cast<float>((53 + 0.25 - 16) / 112));
  // The scale 37.25 / 112 means 16 + 37.25 = 53.25, kept as 53 with the 0.25 taken off. The float
  // cannot hold that scale exactly, yet the stored size must be exactly 53.
  EXPECT_EQ(stored("tilesize"), platform::PlistValue(53.0));
  EXPECT_EQ(mac_->dockState().tileSize, 53.0);
  EXPECT_EQ(read().tileSize, static_cast<float>((53 + 0.25 - 16) / 112));
}

TEST_F(DockSettingsTest, EdgeOrPlaceTheDockDoesNotKnowIsIgnored) {
  load(R"({"dock": {"orientation": 3, "pinning": 1}})");
  const Reading before = read();
  for (const auto& [orientation, pinning] :
       std::vector<std::pair<int, int>>{{99, 1}, {1, 1}, {0, 1}, {2, 7}, {4, -1}}) {
    // The first three pairs have a bad edge. The pair 2, 7 has a known edge with a bad pinning,
    // and the whole call is dropped, edge included.
    setOrientation(orientation, pinning);
    EXPECT_EQ(read(), before) << orientation << " " << pinning;
  }
  EXPECT_EQ(stored("orientation"), platform::PlistValue("left"));
  // A restart reads the domain again, so a bad value that had slipped into it would show now.
  restartDock();
  scheduler_.advanceBy(2s);
  EXPECT_EQ(read(), before);
}

TEST_F(DockSettingsTest, RestartingDockTakesNoSettingsAndReportsWhatItComesBackWith) {
  load(R"({"dock": {"orientation": 3, "autoHide": true}})");
  const Reading before = read();
  restartDock();
  setOrientation(2, 1);
  (*symbols().lookup(sym::CoreDockSetAutoHideEnabled))(false);
  (*symbols().lookup(sym::CoreDockSetTileSize))(1, 0.9f);
  // With no Dock running the setters change nothing, while the getters go on reporting the values
  // from before.
  EXPECT_EQ(read(), before);
  EXPECT_EQ(stored("orientation"), platform::PlistValue("left"));
  EXPECT_EQ(stored("autohide"), platform::PlistValue(true));

  scheduler_.advanceBy(2s);
  ASSERT_TRUE(platform::Platform::current().dock().pid());
  // The calls made during the restart were not queued either: the old settings are back.
  EXPECT_EQ(read(), before);
  // Now it takes them again.
  setOrientation(2, 1);
  EXPECT_EQ(read().orientation, 2);
  EXPECT_EQ(stored("orientation"), platform::PlistValue("bottom"));
}

// A starting Dock takes each setting from its domain alone: a value it does
// not read as one of its own, or none, starts at its default, whatever the
// Dock showed before it quit.
TEST_F(DockSettingsTest, StartingDockReadsEveryFormItsOwnWay) {
  // The scale the getter reports for a tile size: 16 gives 0.25 / 112, 128 gives 112.25 / 112,
  // slightly above 1, and 71.75 gives exactly 0.5, the size loaded below.
  const auto scaleOf = [](double pixels) { return static_cast<float>((pixels + 0.25 - 16) / 112); };
  const struct Case {
    const char* key;
    // The type matters as much as the content: the string "64" is read as a size, but the number 3
    // is no orientation, which is stored as a word.
    platform::PlistValue value;
    Reading expected;
  } cases[] = {
      {"tilesize", 10, {scaleOf(16), true, 3, 1, true}},
      {"tilesize", -3, {scaleOf(16), true, 3, 1, true}},
      {"tilesize", 500, {scaleOf(128), true, 3, 1, true}},
      {"tilesize", "64", {scaleOf(64), true, 3, 1, true}},
      {"tilesize", "big", {scaleOf(48), true, 3, 1, true}},
      {"autohide", "0", {scaleOf(71.75), false, 3, 1, true}},
      {"autohide", "yes ", {scaleOf(71.75), false, 3, 1, true}},
      {"magnification", "0", {scaleOf(71.75), true, 3, 1, false}},
      {"orientation", "Left", {scaleOf(71.75), true, 2, 1, true}},
      {"orientation", "top", {scaleOf(71.75), true, 2, 1, true}},
      {"orientation", 3, {scaleOf(71.75), true, 2, 1, true}},
  };
  for (const Case& c : cases) {
    // The orientation loaded is not the default 2, so a fall back to the default can be told from
    // a value carried over from before the restart.
    load(R"({"dock": {"orientation": 3, "pinning": 1, "autoHide": true, "magnification": true,
                      "tileSize": 0.5}})");
    // Written to the domain past the Dock's setters, so the value reaches the Dock when it starts
    // and reads its settings.
    platform::Platform::current().preferences().setAppValue(c.key, c.value,
                                                            platform::dock::kDomain);
    restartDock();
    scheduler_.advanceBy(2s);
    EXPECT_EQ(read(), c.expected) << c.key << " " << c.value.string().value_or("(number)");
  }
}

}  // namespace
}  // namespace sim
