// The widest and the tallest windows a desk allows, on 1x, 2x and 3x
// displays: their pictures (up to 49,152 pixels a side, past what one image
// surface holds) are taken, shown in the cards, flown into the tile and out
// again, risen and held during a file drag, and drawn in the snapshots.

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <fmt/format.h>

#include "scenario_fixture.h"
#include "ui/bitmap.h"

namespace strandle {
namespace {

struct BigDesk {
  const char* name;
  double scale;
  bool wide;
};

void PrintTo(const BigDesk& desk, std::ostream* out) {
  *out << desk.name;
}

// A small display: the snapshots at 3x stay quick to write and read.
constexpr double kDisplayWidth = 900, kDisplayHeight = 700;

// Two apps with one window each, the Viewer's lying over the Editor's, 50
// points down and right; the Viewer is in front.
nlohmann::json bigDesk(const BigDesk& c) {
  const double across = c.wide ? 16384 : 100, down = c.wide ? 100 : 16384;
  const double x = c.wide ? 100 : 500, y = 100;
  const auto window = [&](double dx) {
    return nlohmann::json{{"title", "Big"}, {"frame", {x + dx, y + dx, across, down}}};
  };
  return {
      {"permissions", {{"accessibility", true}, {"screenRecording", true}}},
      {"displays",
       {{{"id", 1}, {"frame", {0, 0, kDisplayWidth, kDisplayHeight}}, {"scale", c.scale}}}},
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
      {"pointer", {700, 400}},
      // Snapshots every 0.1 s: the cards from 0.5 s, the hide flight from
      // 1.5 s, the show flight from 2.2 s, the Editor risen from 2.8 s, the
      // Viewer risen and the Editor held from 3.8 s.
      {"timeline",
       {{{"at", 0.4}, {"do", "hover"}, {"target", "Editor"}},
        {{"at", 1.0}, {"do", "movePointer"}, {"to", {700, 400}}},
        {{"at", 1.4}, {"do", "click"}, {"target", "Viewer"}},
        {{"at", 2.1}, {"do", "click"}, {"target", "Viewer"}},
        {{"at", 2.6}, {"do", "activate"}, {"bundle", "com.apple.finder"}},
        {{"at", 2.8},
         {"do", "drag"},
         {"files", {"Documents/report.txt"}},
         {"from", {700, 400}},
         {"via", {{{"target", "Editor"}, {"rest", 1.0}}, {{"target", "Viewer"}, {"rest", 1.0}}}},
         {"to", {700, 400}}}}},
      {"run", 4.9}};
}

double channelGap(const ui::Color& a, const ui::Color& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class BigPicturesTest : public ScenarioRunTest, public testing::WithParamInterface<BigDesk> {};

TEST_P(BigPicturesTest, TheLargestWindowsPicturesAreShownFlownRisenAndHeld) {
  const BigDesk& c = GetParam();
  const std::string folder = path(c.name);
  std::ofstream(path("desk.json")) << bigDesk(c).dump();
  const auto o = run({"--scenario", path("desk.json"), "--snapshots", folder, "--snapshot-every",
                      "0.1", "--dump", folder + "/state.json"});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto snapshot = [&](const std::string& at) {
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
  const double x = c.wide ? 100 : 500, y = 100;
  const base::Rect windows{x - 40, y - 40, (c.wide ? 16384.0 : 100.0) + 130,
                           (c.wide ? 100.0 : 16384.0) + 130};
  const auto ink = [&](const ui::Bitmap& picture) {
    const ui::Color wallpaper = ui::Color::rgb(0x33 / 255.0, 0x55 / 255.0, 0x77 / 255.0);
    int count = 0;
    for (double py = 2; py < kDisplayHeight - 90; py += 4)
      for (double px = 2; px < kDisplayWidth; px += 4)
        if (!windows.contains({px, py}) && channelGap(colour(picture, px, py), wallpaper) > 0.1)
          ++count;
    return count;
  };

  // The most of `measure` over the snapshots from `first` to `last` tenths
  // of a second: what moves is caught whenever its frames fall.
  const auto most = [&](int first, int last,
                        const std::function<double(const ui::Bitmap&)>& measure) {
    double out = 0;
    for (int tenth = first; tenth <= last; ++tenth)
      out = std::max(out, measure(snapshot(fmt::format("{:.1f}", tenth / 10.0))));
    return out;
  };
  const ui::Bitmap still = snapshot("0.2");
  EXPECT_EQ(ink(still), 0);
  EXPECT_GT(most(5, 9, ink), 500);    // the cards
  EXPECT_GT(most(15, 18, ink), 200);  // the Viewer's picture flying into its tile
  EXPECT_GT(most(22, 25, ink), 200);  // and out again

  // Where the Viewer lies over the Editor: the Editor's picture rising
  // over the Viewer, then the Viewer's over the Editor's held one. Only a
  // picture fading in or out shows neither window's own colour there.
  const base::Point editorOnly = c.wide ? base::Point{120, 170} : base::Point{520, 550};
  const base::Point viewerOnly = c.wide ? base::Point{800, 240} : base::Point{640, 550};
  const base::Point both = c.wide ? base::Point{800, 190} : base::Point{590, 550};
  const ui::Color editor = colour(still, editorOnly.x, editorOnly.y);
  const ui::Color viewer = colour(still, viewerOnly.x, viewerOnly.y);
  ASSERT_GT(channelGap(editor, viewer), 0.05);
  EXPECT_LT(channelGap(colour(still, both.x, both.y), viewer), 0.02);
  const auto blend = [&](const ui::Bitmap& picture) {
    const ui::Color shown = colour(picture, both.x, both.y);
    return std::min(channelGap(shown, editor), channelGap(shown, viewer));
  };
  EXPECT_GT(most(29, 38, blend), 0.03);  // rising
  EXPECT_GT(most(39, 48, blend), 0.03);  // rising and held
}

INSTANTIATE_TEST_SUITE_P(Desks, BigPicturesTest,
                         testing::Values(BigDesk{"wide1x", 1, true}, BigDesk{"wide2x", 2, true},
                                         BigDesk{"wide3x", 3, true}, BigDesk{"tall1x", 1, false},
                                         BigDesk{"tall2x", 2, false}, BigDesk{"tall3x", 3, false}),
                         [](const testing::TestParamInfo<BigDesk>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace strandle
