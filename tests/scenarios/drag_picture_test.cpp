// While the drag of a bar's tile runs, the Mac draws the tile's picture
// under the pointer, where the tile lay relative to it when the drag began;
// the drop takes the picture away.

#include <cmath>

#include "scenario_fixture.h"
#include "ui/bitmap.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, TheDraggedTileShowsUnderThePointerUntilTheDrop) {
  // The drag starts at 1 s at the centre of Safari's tile and rests at
  // (700, 300) until 3 s; a run of 4 s ends after the drop.
  const auto runFor = [&](const char* seconds) {
    const auto o =
        run({"--scenario", scenario("drag_picture.json"), "--run", seconds, "--snapshots",
             path("pictures"), "--snapshot-every", "0.9", "--dump", path("state.json")});
    EXPECT_EQ(o.status, kExitCompleted) << o.err;
  };
  const auto picture = [&](const char* name) {
    return ui::Bitmap::readPNG(path("pictures") + "/" + name);
  };
  // A pixel of a picture `dx` points right of a point in screen coordinates.
  const auto pixel = [](const ui::Bitmap& picture, double x, double y, double dx) {
    return picture.pixel(static_cast<int>(std::lround(2 * (x + dx))),
                         static_cast<int>(std::lround(2 * (982 - y))));
  };

  runFor("4");
  const auto dropped = picture("display-1.png");
  ASSERT_TRUE(dropped);
  const auto state = readJSON(path("state.json"));
  ASSERT_EQ(state["drags"].size(), 1u) << state["drags"];
  const double fromX = state["drags"][0]["from"][0], fromY = state["drags"][0]["from"][1];
  EXPECT_EQ(pixel(*dropped, 700, 300, 0).hexString(), "#335577");  // the wallpaper

  runFor("2");
  const auto before = picture("display-1-0.9s.png");
  const auto resting = picture("display-1.png");
  ASSERT_TRUE(before && resting);
  // Left and right of the letter on the icon, as the tile showed it in the
  // bar before the drag; pressed when the drag began, it lets a quarter of
  // the desktop through, as a pressed button's label does.
  for (const double dx : {-8.0, 8.0}) {
    const ui::Color dragged = pixel(*resting, 700, 300, dx);
    const ui::Color tile = pixel(*before, fromX, fromY, dx);
    EXPECT_NEAR(dragged.r, tile.r, 0.12) << dx;
    EXPECT_NEAR(dragged.g, tile.g, 0.12) << dx;
    EXPECT_NEAR(dragged.b, tile.b, 0.12) << dx;
  }
}

}  // namespace
}  // namespace strandle
