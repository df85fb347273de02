// The live bar preview: its sizes from the bar height and the look, the
// topping up of the user's icons, the preview following the look and the
// height under edit, and its Trash drawn from the system's picture as the
// bar's is.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/app_controller.h"
#include "bar/bar_controller.h"
#include "bar/bar_hosting_view.h"
#include "model/dock_store.h"
#include "settings/bar_preview.h"
#include "settings/desktop_picture.h"
#include "settings/icon_bitmaps.h"
#include "settings/settings_fixture.h"
#include "sim/desktop.h"
#include "stores/bar_look.h"
#include "ui/format.h"
#include "ui/ink.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

class BarPreviewTest : public SettingsTest {
 protected:
  BarLook& look() { return controller().look(); }
  // A look with `style`, the Trash shown and every tool.
  void shape(BarStyle style) {
    look().style.set(style);
    look().showsTrash.set(true);
    look().islandPadding.set(14);
    for (const BarTool tool : kAllBarTools) look().setTool(tool, true);
  }
  static FavoriteTile tileOf(int items) {
    FavoriteTile tile;
    for (int i = 0; i < items; ++i)
      tile.items.push_back(FavoriteItem::file(FileURL::fromPath("/tmp/f" + std::to_string(i))));
    return tile;
  }
};

TEST_F(BarPreviewTest, TheMetricsFollowTheHeightAndTheLook) {
  start();
  struct Case {
    BarStyle style;
    double height;
    std::vector<int> favorites;  // items per tile
    double width;
    double natural, scale, cell;
  };
  const std::vector<Case> cases = {
      {BarStyle::bar, 72, {}, 400, 738.8, 400 / 738.8, 31 * 400 / 738.8},
      {BarStyle::island, 72, {1, 3}, 400, 940.4, 400 / 940.4, 31 * 400 / 940.4},
      // Wide enough: the scale stops at 0.62; narrow: at 0.2.
      {BarStyle::bar, 120, {}, 5000, 0, 0.62, 55 * 0.62},
      {BarStyle::bar, 48, {}, 10, 0, 0.2, 19 * 0.2},
  };
  for (const Case& c : cases) {
    shape(c.style);
    std::vector<FavoriteTile> favorites;
    for (int n : c.favorites) favorites.push_back(tileOf(n));
    if (c.natural > 0) {
      EXPECT_NEAR(PreviewMetrics::naturalWidth(c.height, look(), favorites), c.natural, 1e-9);
    }
    const PreviewMetrics m = PreviewMetrics::make(c.height, c.width, look(), favorites);
    EXPECT_NEAR(m.scale, c.scale, 1e-9) << c.height;
    EXPECT_NEAR(m.cell, c.cell, 1e-9) << c.height;
    EXPECT_NEAR(m.barHeight, c.height * c.scale, 1e-9) << c.height;
  }
  // Halves go up: at 75 the large icon is 47 and the window-app icon 56.
  const PreviewMetrics m = PreviewMetrics::make(75, 5000, look(), {});
  EXPECT_NEAR(m.largeIcon, 47 * 0.62, 1e-9);
  EXPECT_NEAR(m.windowAppIcon, 56 * 0.62, 1e-9);
}

TEST_F(BarPreviewTest, IconsAreToppedUpWithSamplesFromTheirOffset) {
  start();
  const auto& samples = sampleIcons();
  ASSERT_FALSE(samples.empty());
  const ui::Bitmap own = ui::Bitmap::solid({8, 8}, ui::Color::red());
  EXPECT_EQ(toppedUpIcons({own}, 3, 0),
            (std::vector<ui::Bitmap>{own, samples[0], samples[1 % samples.size()]}));
  EXPECT_EQ(toppedUpIcons({own, own, own, own, own}, 2, 6).size(), 2u);
  const auto wrapped = toppedUpIcons({}, 2, samples.size() - 1);
  EXPECT_EQ(wrapped, (std::vector<ui::Bitmap>{samples.back(), samples[0]}));
  DockItem a, b;
  a.id = "A";
  b.id = "B";
  const auto unique = uniqueApps({a, b, a});
  ASSERT_EQ(unique.size(), 2u);
  EXPECT_EQ(unique[1].id, "B");
}

TEST_F(BarPreviewTest, ThePreviewFollowsTheLookAndTheHeightUnderEdit) {
  start();
  look().style.set(BarStyle::bar);
  open();
  clickOn("Appearance");
  EXPECT_NE(dump().find("\"Live · Bar · 72 pt\""), std::string::npos) << dump();
  controller().setStyle(BarStyle::island);
  settle();
  EXPECT_NE(dump().find("\"Live · Island · 72 pt\""), std::string::npos);
  // Dragging the height moves the preview; the stored height waits for the release.
  panel().hosting().update();
  const auto slider = panel().findAccessible("Height");
  ASSERT_TRUE(slider && slider->track);
  ASSERT_EQ(ui::scrollIntoView({&panel()}, "Height"), true);
  const auto shown = panel().findAccessible("Height");
  panel().mouseDown(shown->center(), ui::MouseButton::left, true);
  panel().mouseDragged(shown->track->pointFor(90, shown->screenFrame));
  settle();
  EXPECT_NE(dump().find("\"Live · Island · 90 pt\""), std::string::npos) << dump();
  EXPECT_EQ(defaults().number("barHeight"), 72);
  panel().mouseUp(shown->track->pointFor(90, shown->screenFrame));
  settle();
  EXPECT_EQ(defaults().number("barHeight"), 90);
}

// The tools' symbols are drawn in the secondary label colour of the
// appearance, light and dark.
TEST_F(BarPreviewTest, TheToolSymbolsTakeTheSecondaryLabelColour) {
  for (const auto& [appearance, alpha] :
       std::vector<std::pair<std::string, double>>{{"light", 0.5}, {"dark", 0.55}}) {
    start("", R"(, "system": {"appearance": ")" + appearance + R"("})");
    look().setTool(BarTool::xcode, true);
    open();
    clickOn("Tools");
    panel().hosting().update();
    const ui::Bitmap beneath = ui::renderWindow(panel(), 1);
    std::optional<ui::Color> ink;
    for (const ui::InkSample& s : ui::inkSamples(panel(), beneath, panel().frame()))
      if (s.content == "hammer" && s.frame.width() < 10) ink = s.ink;  // the preview's
    ASSERT_TRUE(ink) << appearance;
    EXPECT_NEAR(ink->a, alpha, 0.005) << appearance;
    EXPECT_EQ(ink->r, appearance == "dark" ? 1 : 0) << appearance;
  }
}

// The caption names the stored height as it is, and the miniature draws the
// height as stored: a 2,000 pt bar is a band 400 pt high at the least scale,
// standing on the strip's bottom edge, which clips what lies above it, with
// the caption still in the strip's corner. Only a negative height draws as
// none, which is what a frame takes of it.
TEST_F(BarPreviewTest, AHeightPastTheScreenIsNamedAndDrawnAsStored) {
  struct Drawn {
    std::string picture;  // the miniature's subtree up to its caption
    base::Rect strip, band, caption;
  };
  // The miniature for a stored height, once the caption is seen to name it.
  const auto drawn = [&](double stored, const std::string& caption) {
    start();
    look().style.set(BarStyle::bar);
    defaults().set("barHeight", stored);
    open();
    clickOn("Appearance");
    const std::string d = dump();
    EXPECT_NE(d.find("\"Live · Bar · " + caption + " pt\""), std::string::npos) << stored;
    TearDown();
    const auto from = d.rfind('\n', d.find("id=\"barPreview\"")) + 1;
    const auto to = d.rfind('\n', d.find("id=\"previewCaption\"")) + 1;
    const std::string picture = d.substr(from, to - from);
    const auto frameAt = [](const std::string& text, std::size_t at) {
      double x = 0, y = 0, w = 0, h = 0;
      std::sscanf(text.c_str() + text.find('[', at), "[%lf, %lf, %lf, %lf]", &x, &y, &w, &h);
      return base::Rect{x, y, w, h};
    };
    // The bar's glass is the first background in the miniature.
    return Drawn{picture, frameAt(picture, 0), frameAt(picture, picture.find("Background [")),
                 frameAt(d, to)};
  };
  const Drawn tall = drawn(2000, "2000");
  SCOPED_TRACE(tall.picture);
  EXPECT_NEAR(tall.band.height(), 2000 * PreviewMetrics::kLeastScale, 0.01);
  EXPECT_NEAR(tall.band.maxY(), tall.strip.maxY(), 0.01);
  EXPECT_NEAR(tall.caption.minX(), tall.strip.minX(), 0.01);
  EXPECT_NEAR(tall.caption.minY(), tall.strip.minY(), 0.01);
  // Past the screen's 982 pt the miniature still grows, the caption aside.
  EXPECT_NE(drawn(1e6, "1000000").picture, drawn(982, "982").picture);
  EXPECT_EQ(drawn(-5, "-5").picture, drawn(0, "0").picture);
}

// The caption names a stored height past what a whole number holds as the
// whole number it is, its fraction dropped.
TEST_F(BarPreviewTest, TheCaptionNamesAHeightPastTheIntegersAsStored) {
  for (const auto& [stored, caption] : {std::pair{0x1p63, "9223372036854775808"},
                                        {1e19, "10000000000000000000"},
                                        {-1e19, "-10000000000000000000"}}) {
    start();
    look().style.set(BarStyle::island);
    defaults().set("barHeight", stored);
    open();
    clickOn("Appearance");
    EXPECT_NE(dump().find(std::string("\"Live · Island · ") + caption + " pt\""), std::string::npos)
        << stored;
    TearDown();
  }
}

// The miniature's island as the bar's, scaled: (h − 2 × inset) × scale
// high, centred on the band of the bar's height, and padded by padding ×
// scale on each side of its row, also below zero.
TEST_F(BarPreviewTest, TheMiniaturesIslandTakesTheEdgeGapAndPaddingAsStored) {
  const struct {
    const char* name;
    double inset, padding;
    double height = 72;  // the bar's
  } cases[] = {
      {"Standard", 0, 14},
      {"NegativeGap", -4, 14},  // 80 pt on the 72 pt bar
      {"NoPadding", -4, 0},
      {"NegativePadding", -4, -6},     // 12 pt narrower than no padding
      {"GapPastHalf", 40, -6},         // no height
      {"PastTheScreen", 4, 14, 2000},  // 398.4 pt at the least scale, taller than the strip
  };
  for (const auto& c : cases) {
    start();
    defaults().set("barHeight", c.height);
    look().style.set(BarStyle::island);
    look().islandInset.set(c.inset);
    look().islandPadding.set(c.padding);
    open();
    clickOn("Appearance");
    const std::string d = dump();
    const auto frameIn = [](const std::string& line) {
      double x = 0, y = 0, w = 0, h = 0;
      const auto at = line.find('[');
      EXPECT_EQ(std::sscanf(line.c_str() + (at == std::string::npos ? 0 : at),
                            "[%lf, %lf, %lf, %lf]", &x, &y, &w, &h),
                4)
          << line;
      return base::Rect{x, y, w, h};
    };
    // In the preview: the first padding is the island's, the line above it
    // the island's frame, the line below it the row.
    std::istringstream lines(d.substr(d.rfind('\n', d.find("id=\"barPreview\"")) + 1));
    std::string first, above, line, below;
    std::getline(lines, first);
    while (std::getline(lines, line) && line.find("Padding [") == std::string::npos) above = line;
    std::getline(lines, below);
    ASSERT_NE(line.find("Padding ["), std::string::npos) << c.name << d;
    const base::Rect preview = frameIn(first), island = frameIn(above), row = frameIn(below);
    const PreviewMetrics m = PreviewMetrics::make(c.height, preview.width(), look(),
                                                  controller().store().favorites.get());
    EXPECT_NEAR(island.height(), std::max(c.height - 2 * c.inset, 0.0) * m.scale, 0.01) << c.name;
    EXPECT_NEAR(island.width() - row.width(), 2 * c.padding * m.scale, 0.02) << c.name;
    EXPECT_NEAR(island.midX(), row.midX(), 0.01) << c.name;
    // Centred on the band of the bar's height on the preview's bottom edge.
    EXPECT_NEAR(island.midY(), preview.maxY() - m.barHeight / 2, 0.01) << c.name;
    TearDown();
  }
}

TEST_F(BarPreviewTest, TheDesktopPictureIsLoadedOncePerFile) {
  start("", R"(, "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "wallpaper": "#3A6EA5"}])");
  auto& pictures = dynamic_cast<sim::SimDesktopPictures&>(*mac().desktopPictures());
  open();
  ASSERT_TRUE(DesktopPicture::shared().image());
  EXPECT_EQ(DesktopPicture::shared().image()->pixelWidth(), DesktopPicture::kMaxPixelSize);
  settings().close();
  open();
  settle();
  EXPECT_EQ(pictures.decodeCount(), 1);
}

TEST_F(BarPreviewTest, AnUnreadablePictureGivesTheGradientAndIsNotTriedAgain) {
  start("", R"(, "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "wallpaper": "broken"}])");
  auto& pictures = dynamic_cast<sim::SimDesktopPictures&>(*mac().desktopPictures());
  open();
  EXPECT_EQ(pictures.decodeCount(), 1);
  EXPECT_FALSE(DesktopPicture::shared().image());
  settings().close();
  open();
  EXPECT_EQ(pictures.decodeCount(), 1);
}

// The Trash's picture in the preview and on the bar, by what the system has
// and what the Trash holds: the preview always shows the empty Trash's
// picture, the bar the one of the Trash's state, and either keeps the
// tile's room with nothing drawn in it when the system has no such picture.
struct TrashCase {
  std::string name;
  std::string missing;  // the system's pictures it lacks, a JSON array
  bool full;            // the Trash holds a file
  std::string preview, bar;
};

class PreviewTrashTest : public SettingsTest, public testing::WithParamInterface<TrashCase> {
 protected:
  // The dump's line of the last picture under the line holding `anchor`
  // (among the lines indented more than it).
  static std::string lastImageUnder(const std::string& dump, const std::string& anchor) {
    std::istringstream in(dump.substr(dump.rfind('\n', dump.find(anchor)) + 1));
    std::string line, found;
    std::getline(in, line);
    const std::size_t level = line.find_first_not_of(' ');
    while (std::getline(in, line) && line.find_first_not_of(' ') > level)
      if (line.find("Image [") != std::string::npos) found = line;
    return found;
  }
  static std::string pictureSize(const std::string& line) {
    return line.substr(line.find("bitmap="));
  }
};

TEST_P(PreviewTrashTest, ThePreviewsTrashIsTheSystemsEmptyTrashPictureOrRoomWithNothingDrawn) {
  const TrashCase& c = GetParam();
  start(R"("showsTrash": true)",
        R"(, "system": {"missingImages": )" + c.missing + "}" +
            (c.full ? R"(, "files": {".Trash/old.txt": {"text": "x"}})" : ""));
  open();
  clickOn("Appearance");
  const std::string preview = lastImageUnder(dump(), "id=\"barPreview\"");
  ASSERT_FALSE(preview.empty()) << dump();
  EXPECT_EQ(pictureSize(preview), c.preview);
  EXPECT_EQ(dump().find("\"trash\""), std::string::npos);  // no symbol stands in
  // The tile keeps its room whether or not something is drawn in it.
  const std::string text = dump();
  const std::string frame = text.substr(text.rfind('[', text.find("id=\"barPreview\"")));
  const double width = std::stod(frame.substr(frame.find(", ", frame.find(", ") + 2) + 2));
  const double large =
      PreviewMetrics::make(72, width, controller().look(), controller().store().favorites.get())
          .largeIcon;
  EXPECT_NE(preview.find(", " + ui::formatNumber(large) + ", " + ui::formatNumber(large) + "]"),
            std::string::npos)
      << preview;

  auto& bar = controller().bars().bars.at(0);
  bar.hosting->layoutSubtreeIfNeeded();
  const std::string onBar = lastImageUnder(bar.hosting->layoutDump(), "label=\"Trash\"");
  ASSERT_FALSE(onBar.empty());
  EXPECT_EQ(pictureSize(onBar), c.bar);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewTrashTest,
    testing::ValuesIn(std::vector<TrashCase>{
        {"SystemHasBoth", "[]", false, "bitmap=64x64", "bitmap=64x64"},
        {"NoEmptyPicture", R"(["NSTrashEmpty"])", false, "bitmap=0x0", "bitmap=0x0"},
        // A full Trash changes the bar's picture, never the preview's.
        {"FullWithoutFullPicture", R"(["NSTrashFull"])", true, "bitmap=64x64", "bitmap=0x0"},
        {"FullWithoutEmptyPicture", R"(["NSTrashEmpty"])", true, "bitmap=0x0", "bitmap=64x64"},
    }),
    [](const testing::TestParamInfo<TrashCase>& info) { return info.param.name; });

}  // namespace
}  // namespace strandle
