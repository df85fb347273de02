// The widest and the tallest windows a desk allows, on 1x, 2x and 3x
// displays: their pictures (up to 49,152 pixels a side, past what one image
// surface holds) are taken, shown in the cards, flown into the tile and out
// again, risen and held during a file drag, and drawn in the snapshots.

#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "scenario_fixture.h"
#include "ui/bitmap.h"

namespace strandle {
namespace {

struct BigDesk {
  const char* name;
  double scale;
  bool wide;
};

// Two apps with one window each, the Viewer's lying over the Editor's, 50
// points down and right; the Viewer is in front.
nlohmann::json bigDesk(const BigDesk& c) {
  const double across = c.wide ? 16384 : 100, down = c.wide ? 100 : 16384;
  const double x = c.wide ? 100 : 900, y = 100;
  const auto window = [&](double dx) {
    return nlohmann::json{{"title", "Big"}, {"frame", {x + dx, y + dx, across, down}}};
  };
  return {
      {"permissions", {{"accessibility", true}, {"screenRecording", true}}},
      {"displays", {{{"id", 1}, {"frame", {0, 0, 1512, 982}}, {"scale", c.scale}}}},
      {"files", {{"Documents/report.txt", {{"text", "report"}}}}},
      {"apps",
       {{{"bundle", "com.example.Editor"},
         {"name", "Editor"},
         {"icon", "#FF9500"},
         {"windows", {window(0)}}},
        {{"bundle", "com.example.Viewer"},
         {"name", "Viewer"},
         {"icon", "#30B0C7"},
         {"windows", {window(50)}}}}},
      {"pointer", {700, 500}},
      // Snapshots every 0.5 s: the cards at 1.5, the hide flight at 2.5, the
      // show flight at 3.5, the Editor risen at 4.5, the Viewer risen with
      // the Editor held at 5.5.
      {"timeline",
       {{{"at", 0.9}, {"do", "hover"}, {"target", "Editor"}},
        {{"at", 1.6}, {"do", "movePointer"}, {"to", {700, 500}}},
        {{"at", 2.3}, {"do", "click"}, {"target", "Viewer"}},
        {{"at", 3.4}, {"do", "click"}, {"target", "Viewer"}},
        {{"at", 3.8}, {"do", "activate"}, {"bundle", "com.apple.finder"}},
        {{"at", 4.3},
         {"do", "drag"},
         {"files", {"Documents/report.txt"}},
         {"from", {700, 500}},
         {"via", {{{"target", "Editor"}, {"rest", 1.0}}, {{"target", "Viewer"}, {"rest", 1.0}}}},
         {"to", {700, 500}}}}},
      {"run", 6}};
}

double channelGap(const ui::Color& a, const ui::Color& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST_F(ScenarioRunTest, TheLargestWindowsPicturesAreShownFlownRisenAndHeld) {
  for (const BigDesk& c :
       {BigDesk{"wide 1x", 1, true}, BigDesk{"wide 2x", 2, true}, BigDesk{"wide 3x", 3, true},
        BigDesk{"tall 1x", 1, false}, BigDesk{"tall 2x", 2, false}, BigDesk{"tall 3x", 3, false}}) {
    SCOPED_TRACE(c.name);
    const std::string folder = path(c.name);
    std::ofstream(path("desk.json")) << bigDesk(c).dump();
    const auto o = run({"--scenario", path("desk.json"), "--snapshots", folder, "--snapshot-every",
                        "0.5", "--dump", folder + "/state.json"});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto snapshot = [&](const char* at) {
      auto picture = ui::Bitmap::readPNG(folder + "/display-1-" + at + "s.png");
      EXPECT_TRUE(picture) << at;
      return picture.value_or(ui::Bitmap());
    };
    // A point of the display (y down) on a snapshot.
    const auto colour = [&](const ui::Bitmap& picture, double x, double y) {
      return picture.pixel(static_cast<int>(x * c.scale), static_cast<int>(y * c.scale));
    };
    // Pixels away from both windows (and their shadows) and above the bar
    // that are not the wallpaper: what flies, and the cards.
    const double x = c.wide ? 100 : 900, y = 100;
    const base::Rect windows{x - 40, y - 40, (c.wide ? 16384.0 : 100.0) + 130,
                             (c.wide ? 100.0 : 16384.0) + 130};
    const auto ink = [&](const ui::Bitmap& picture) {
      const ui::Color wallpaper = ui::Color::rgb(0x33 / 255.0, 0x55 / 255.0, 0x77 / 255.0);
      int count = 0;
      for (double py = 2; py < 982 - 90; py += 4)
        for (double px = 2; px < 1512; px += 4)
          if (!windows.contains({px, py}) && channelGap(colour(picture, px, py), wallpaper) > 0.1)
            ++count;
      return count;
    };

    const ui::Bitmap still = snapshot("0.5");
    EXPECT_EQ(ink(still), 0);
    EXPECT_GT(ink(snapshot("1.5")), 500);  // the cards
    EXPECT_GT(ink(snapshot("2.5")), 200);  // the Viewer's picture flying into its tile
    EXPECT_GT(ink(snapshot("3.5")), 200);  // and out again

    // Where the Viewer lies over the Editor, the Editor's picture risen
    // above it; then the Viewer's over the Editor's held one.
    const base::Point editorOnly = c.wide ? base::Point{120, 170} : base::Point{920, 600};
    const base::Point viewerOnly = c.wide ? base::Point{800, 240} : base::Point{1040, 600};
    const base::Point both = c.wide ? base::Point{800, 190} : base::Point{990, 600};
    const ui::Color editor = colour(still, editorOnly.x, editorOnly.y);
    const ui::Color viewer = colour(still, viewerOnly.x, viewerOnly.y);
    ASSERT_GT(channelGap(editor, viewer), 0.05);
    EXPECT_LT(channelGap(colour(still, both.x, both.y), viewer), 0.02);
    EXPECT_GT(channelGap(colour(snapshot("4.5"), both.x, both.y), viewer), 0.03);
    EXPECT_GT(channelGap(colour(snapshot("5.5"), both.x, both.y), editor), 0.03);
    const ui::Bitmap held = snapshot("5.5");
    EXPECT_LT(channelGap(colour(held, editorOnly.x, editorOnly.y), editor), 0.02);
  }
}

}  // namespace
}  // namespace strandle
