// Screens on the simulated Mac: their display numbers and order, and the
// strip the Dock reserves at the bottom.

#include "dock/dock_geometry.h"
#include "dock/display.h"
#include "shell_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Boots a simulated Mac from a JSON description and checks what the Dock and display code read
// back from it, then tests the display number on a bare screen that needs no boot. After a boot or
// a Dock change the clock is advanced before the bands are read.
class DockGeometryTest : public ShellTest {};

TEST_F(DockGeometryTest, OneStripAtTheBottomOfTheScreenWithTheDock) {
  boot(R"({"dock": {"tileSize": 0.00223}})");
  advance(1s);
  const auto bands = DockGeometry::bands();
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].frame, (base::Rect{0, 0, 1512, 36}));
  EXPECT_EQ(displayID(bands[0].screen), 1u);

  mac().setDock(nlohmann::json{{"autoHide", true}}, "test");
  advance(1s);
  EXPECT_TRUE(DockGeometry::bands().empty());
}

TEST_F(DockGeometryTest, DisplaysAreListedLeftToRight) {
  boot(R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
                        {"id": 2, "frame": [-1440, 0, 1440, 900]}]})");
  const auto displays = Display::all();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].id, 2u);
  EXPECT_EQ(displays[0].bounds, (base::Rect{-1440, 0, 1440, 900}));
  EXPECT_EQ(displays[1].id, 1u);
}

TEST(DisplayIDTest, ScreenWithoutANumberIsDisplayZero) {
  platform::Screen screen;
  EXPECT_EQ(displayID(screen), 0u);
  // A value of the wrong type counts as no number and gives 0, the same as a missing key; only the
  // numeric 7 is taken as it stands.
  screen.deviceDescription[platform::kNSScreenNumber] = "one";
  EXPECT_EQ(displayID(screen), 0u);
  screen.deviceDescription[platform::kNSScreenNumber] = 7;
  EXPECT_EQ(displayID(screen), 7u);
}

}  // namespace
}  // namespace strandle
