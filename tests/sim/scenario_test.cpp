// Loading scenarios: defaults, faults named with their place, a full desk.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

// A scenario with a fault and the whole text of the error it must give. The text is compared
// exactly, so rewording a message or changing how a place is written means changing the case here
// too.
struct BadCase {
  const char* json;
  const char* message;
};

class ScenarioErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ScenarioErrorTest, NamesTheFaultAndItsPlace) {
  try {
    Scenario::parse(GetParam().json);
    // Reached only when parse returns. Without it, a scenario accepted by mistake would pass the
    // test, as the one comparison is in the handler.
    FAIL() << "loaded";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// Places are written as a path with indices from zero: the third app's first window is
// apps[2].windows[0]. An unknown or missing key is reported at the object concerned, as in
// timeline[0], while a bad value is reported at its own key, as in timeline[0].do. Numbers meet
// different limits: 1e10 is whole but outside the 32-bit range of dock.orientation, and
// 18446744073709551615 does not fit a signed 64-bit integer and gets a message of its own. An
// exitStatus of 256 is just one past its limit.
INSTANTIATE_TEST_SUITE_P(
    Faults, ScenarioErrorTest,
    ::testing::Values(
        BadCase{R"({"apps": [{"bundle": "a.b"}, {"bundle": "c.d"},
                  {"bundle": "e.f", "windows": [{"titel": "x"}]}]})",
                "apps[2].windows[0]: unknown key \"titel\""},
        BadCase{R"({"colour": 1})", "scenario: unknown key \"colour\""},
        BadCase{R"({"displays": [{"frame": [0, 0, 10]}]})",
                "displays[0].frame: expected [x, y, width, height]"},
        BadCase{R"({"timeline": [{"at": 1, "do": "explode"}]})",
                "timeline[0].do: unknown action \"explode\""},
        BadCase{R"({"timeline": [{"at": 1, "do": "launch", "bundel": "x"}]})",
                "timeline[0]: unknown key \"bundel\""},
        BadCase{R"({"dock": {"tileSize": 2}})", "dock.tileSize: expected 0 to 1"},
        BadCase{R"({"power": {"charge": 50.5}})", "power.charge: expected an integer"},
        BadCase{R"({"childProcesses": {"/usr/bin/pmset": {"duraton": 2}}})",
                "childProcesses./usr/bin/pmset: unknown key \"duraton\""},
        BadCase{R"({"childProcesses": {"pmset": {"duration": 2}}})",
                "childProcesses.pmset: expected the absolute path of a program"},
        BadCase{R"({"childProcesses": {"/usr/bin/pmset": {"duration": -1}}})",
                "childProcesses./usr/bin/pmset.duration: expected a time of 0 to 1000000000 s"},
        BadCase{R"({"childProcesses": {"/usr/bin/pmset": {"exitStatus": 256}}})",
                "childProcesses./usr/bin/pmset.exitStatus: expected 0 to 255"},
        BadCase{R"({"dock": {"orientation": 1e10}})",
                "dock.orientation: expected -2147483648 to 2147483647"},
        BadCase{R"({"dock": {"pinning": 18446744073709551615}})",
                "dock.pinning: integer out of range"},
        BadCase{R"({"displays": [{"current": -5}]})",
                "displays[0].current: expected a Space id above 0"},
        BadCase{R"({"displays": [{"scale": 0}]})", "displays[0].scale: expected 1 to 4"},
        BadCase{R"({"apps": [{"bundle": "a.b", "responds": 1e12}]})",
                "apps[0].responds: expected a time of 0 to 1000000000 s"},
        BadCase{R"({"timeline": [{"do": "setResponds", "bundle": "a.b", "responds": "no"}]})",
                "timeline[0].responds: expected a number"},
        BadCase{R"({"timeline": [{"do": "setResponds", "bundle": "a.b", "responds": -1}]})",
                "timeline[0].responds: expected a time of 0 to 1000000000 s"},
        BadCase{R"({"timeline": [{"do": "setResponds", "bundle": "a.b"}]})",
                "timeline[0]: missing key \"responds\""},
        BadCase{R"({"system": {"missingImages": "NSTrashEmpty"}})",
                "system.missingImages: expected an array"},
        BadCase{R"({"system": {"missingImages": [3]}})",
                "system.missingImages[0]: expected a string"}));

// JSON text such as 5e1 or 2.0 is written as a floating-point number, yet it is accepted where an
// integer is expected as long as it has no fraction: 5e1 is 50. The charge of 50.5 among the
// faults above is refused for its fraction.
TEST(ScenarioLoadTest, WholeNumbersCountAsIntegersHoweverTheyAreWritten) {
  const auto s = Scenario::parse(
      R"({"power": {"charge": 5e1}, "displays": [{"id": 2.0, "current": 1e0, "spaces": [{"id": 1}]}]})");
  EXPECT_EQ(s.power.charge, 50);
  EXPECT_EQ(s.displays[0].id, 2u);
  EXPECT_EQ(s.displays[0].current, 1u);
}

// Text that breaks off inside an array and a file that cannot be opened both come out as
// ScenarioError, so a caller has a single type to catch for syntax, content and file faults.
TEST(ScenarioLoadTest, BrokenJSONIsAClearError) {
  EXPECT_THROW(Scenario::parse("{\"apps\": ["), ScenarioError);
  EXPECT_THROW(Scenario::load("/nonexistent/desk.json"), ScenarioError);
}

class ScenarioDeskTest : public SimTest {};

TEST_F(ScenarioDeskTest, EmptyScenarioIsTheDefaultDesk) {
  load("{}");
  auto& p = platform::Platform::current();
  auto screens = p.screens().screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].frame, base::Rect(0, 0, 1512, 982));
  // The Dock at the bottom reserves a strip under the visible frame.
  EXPECT_GT(screens[0].visibleFrame.minY(), 0);
  auto front = p.workspace().frontmostApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->bundleIdentifier(), "com.apple.finder");
  auto spaces = p.spaces().managedDisplaySpaces();
  ASSERT_EQ(spaces.array()->size(), 1u);
  EXPECT_EQ(spaces.array()->at(0).find("Spaces")->array()->size(), 1u);
  // Reads the Dock's own domain through the simulated preferences, the way a program would look up
  // the Dock's tiles.
  platform::UserDefaults dock(p.preferences(), "com.apple.dock");
  auto tiles = dock.array("persistent-apps");
  // The size is checked together with the presence of the array, and the assertion ends the test,
  // so at(0) below is never reached on an empty list.
  ASSERT_TRUE(tiles && tiles->size() == 1);
  EXPECT_EQ(*tiles->at(0).find("tile-data")->find("bundle-identifier")->string(),
            "com.apple.finder");
  // The simulated home is a real directory on the host's disk, which is why std::filesystem can
  // look into it.
  EXPECT_TRUE(std::filesystem::is_directory(mac_->home() + "/Library/Application Support"));
}

// Display 1 names Space 2 as current, while display 5 names none and shows 7, the first in its
// list. The windows are spread over Spaces 1, 7 and 8, so that just one of them is on a Space
// being shown.
TEST_F(ScenarioDeskTest, TwoDisplaysWithSpacesAppsAndWindowsLoad) {
  load(R"({
    "displays": [
      {"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}, {"id": 2}], "current": 2},
      {"id": 5, "frame": [1512, 0, 1920, 1080], "scale": 1, "spaces": [{"id": 7},
        {"id": 8, "fullScreen": "com.example.Editor"}]}],
    "apps": [
      {"bundle": "com.apple.Safari", "name": "Safari", "icon": "#1E90FF",
       "windows": [{"title": "Start Page", "frame": [120, 80, 900, 640], "space": 1},
                   {"title": "Docs", "frame": [1600, 100, 800, 600], "space": 7}]},
      {"bundle": "com.example.Editor", "windows": [{"title": "Main", "space": 8}]},
      {"bundle": "com.example.Idle", "running": false}]
  })");
  auto& p = platform::Platform::current();
  EXPECT_EQ(p.windowServer().activeDisplayList(), (std::vector<std::uint32_t>{1, 5}));
  auto entries = *p.spaces().managedDisplaySpaces().array();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(*entries[0].find("Current Space")->find("id64")->integer(), 2);
  // The second Space of display 5 is the one given to a full-screen app, and the list tells it
  // apart by type 4.
  EXPECT_EQ(*entries[1].find("Spaces")->array()->at(1).find("type")->integer(), 4);
  EXPECT_EQ(*entries[1].find("Display Identifier")->string(), *p.windowServer().displayUUID(5));

  // Safari's window on Space 1 is not shown (Space 2 is); the one on Space 7 is.
  auto onScreen = p.windowServer().copyWindowInfo(17, 0);
  std::vector<std::string> titles;
  // Entries without a name are skipped before their layer is read, and those on a layer other than
  // 0 are left out, so the comparison below covers only ordinary titled windows. Main is missing
  // from it as well, as its Space 8 is not the one display 5 shows.
  for (const auto& e : *onScreen)
    if (auto n = e.find("kCGWindowName"); n && *e.find("kCGWindowLayer")->integer() == 0)
      titles.push_back(*n->string());
  EXPECT_EQ(titles, (std::vector<std::string>{"Docs"}));
  // An app that is not running is still installed, so its URL can be found.
  EXPECT_FALSE(p.workspace().urlForApplication("com.example.Idle") == std::nullopt);
  // Scenario frames have their origin at the top left with y growing downwards, whereas screens
  // measure y upwards from the bottom of the main display. The second display's lower edge is thus
  // at 982 - (0 + 1080) = -98, and x stays 1512.
  EXPECT_EQ(p.screens().screens()[1].frame, base::Rect(1512, -98, 1920, 1080));
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(SimulatedMacLifetimeTest, WorkQueuedByAMacThatIsGoneNeverRuns) {
  // Declared outside the block so that it outlives the Mac and still holds whatever the Mac
  // queued.
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  {
    // The windows of a launch (0.4 s after it) and a later timeline entry
    // are both still queued when the Mac goes.
    SimulatedMac mac(Scenario::parse(R"({
      "apps": [{"bundle": "com.example.Editor", "name": "Editor",
                "path": "/Applications/Editor.app", "running": false,
                "windows": [{"title": "Untitled", "frame": [0, 0, 400, 300]}]}],
      "timeline": [{"at": 2.0, "do": "terminate", "bundle": "com.example.Editor"}]})"));
    mac.scheduleTimeline();
    scheduler.advanceBy(base::Seconds(0.8));
    // The launch comes 0.8 s in, so its windows are due at 1.2 s and the termination at 2.0 s.
    // Time must not advance again before the block ends, or the windows would open while the Mac
    // is still there.
    mac.launch("com.example.Editor");
  }
  // Runs the clock to 5.8 s, past both due times.
  scheduler.advanceBy(base::Seconds(5.0));  // the sanitizers catch a use after free
  // A second Mac on the same scheduler must start with no trace of the first one's work.
  SimulatedMac next(Scenario::parse("{}"));
  scheduler.advanceBy(base::Seconds(1.0));
  EXPECT_TRUE(next.processesRun().empty());
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(ScenarioCopyTest, APictureIsOfferedAsTIFFAndPNGByTheAppThatCopies) {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  // The first copy names no format and is offered in both. The second asks for TIFF and gets that
  // alone.
  SimulatedMac mac(Scenario::parse(R"({
      "apps": [{"bundle": "com.example.Editor", "name": "Editor",
                "path": "/Applications/Editor.app", "running": true}],
      "timeline": [
        {"at": 1.0, "do": "copy", "app": "com.example.Editor",
         "image": {"width": 30, "height": 20, "color": "#FF0000"}},
        {"at": 2.0, "do": "copy", "image": {"width": 5, "height": 4, "format": "tiff"}}]})"));
  platform::ScopedPlatform installed(mac);
  mac.scheduleTimeline();
  // Stops at 1.5 s, between the copies at 1.0 s and 2.0 s, so the board holds the first picture.
  scheduler.advanceBy(base::Seconds(1.5));
  auto& board = mac.pasteboards().general();
  EXPECT_EQ(mac.frontmostBundle(), "com.example.Editor");
  const auto tiff = board.data(platform::pbtype::kTIFF);
  ASSERT_TRUE(tiff);
  const auto image = platform::decodeTIFF(*tiff);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 30);
  EXPECT_EQ(image->height, 20);
  // Pixels carry alpha in the top byte, then red, green and blue: #FF0000 at full opacity is
  // 0xFFFF0000.
  EXPECT_EQ(image->pixels[0], 0xFFFF0000u);
  EXPECT_TRUE(board.data(platform::pbtype::kPNG));

  // At 2.5 s the second copy has replaced the first. The missing PNG also shows that nothing of
  // the earlier picture is left on the board.
  scheduler.advanceBy(base::Seconds(1.0));
  EXPECT_TRUE(board.data(platform::pbtype::kTIFF));
  EXPECT_FALSE(board.data(platform::pbtype::kPNG)) << "TIFF alone";
}

}  // namespace
}  // namespace sim
