// The island's glass: made once and updated in place, the blur re-applied
// only when the kind or the radius changes, and clicks passing through to
// the island beneath it; before macOS 26 the island has no glass.

#include "barview/island_glass.h"
#include "bar/bar_background.h"
#include "barview_fixture.h"
#include "panelkit/bar_glass.h"
#include "platform/preferences.h"
#include "stores/bar_look.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

// The radius on the glass's own backdrop layer.
double backdropRadius(const BarGlass& glass) {
  for (const auto& layer : glass.layer()->sublayers())
    if (layer->name == BarGlass::kBackdropLayerClass)
      if (auto v = layer->value(BarGlass::kBlurKeyPath)) return std::get<double>(*v);
  return -1;
}

void setBackdropRadius(BarGlass& glass, double radius) {
  for (const auto& layer : glass.layer()->sublayers())
    if (layer->name == BarGlass::kBackdropLayerClass)
      layer->setValue(BarGlass::kBlurKeyPath, radius);
}

TEST(IslandGlassTest, UpdatesReapplyTheBlurOnlyWhenTheKindOrTheRadiusChanges) {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  const auto glass = IslandGlass::make();
  EXPECT_TRUE(glass->passesClicks);
  const double own = backdropRadius(*glass);

  IslandGlass{GlassKind::regular, 6.0, 20}.update(*glass);
  EXPECT_EQ(glass->style, ui::GlassEffectView::Style::regular);
  EXPECT_EQ(backdropRadius(*glass), 6.0);
  EXPECT_EQ(glass->cornerRadius, 20);

  // Only the corner radius changes: style and blur are left alone.
  setBackdropRadius(*glass, 9);
  IslandGlass{GlassKind::regular, 6.0, 12}.update(*glass);
  EXPECT_EQ(glass->cornerRadius, 12);
  EXPECT_EQ(backdropRadius(*glass), 9);

  // A new kind re-applies the blur.
  IslandGlass{GlassKind::clear, 6.0, 12}.update(*glass);
  EXPECT_EQ(glass->style, ui::GlassEffectView::Style::clear);
  EXPECT_EQ(backdropRadius(*glass), 6.0);

  // No radius gives the glass back its own, once.
  IslandGlass{GlassKind::clear, std::nullopt, 12}.update(*glass);
  EXPECT_EQ(backdropRadius(*glass), own);
  setBackdropRadius(*glass, 9);
  IslandGlass{GlassKind::clear, std::nullopt, 12}.update(*glass);
  EXPECT_EQ(backdropRadius(*glass), 9);
}

TEST_F(BarViewTest, TheIslandStandsOnOneGlassThatFollowsTheLook) {
  boot(desk(72, "26.0", R"(, "style": "island", "glass": "regular", "glassBlur": 7,
                          "islandInset": 4, "islandRoundness": 1)"));
  const BarGlass* glass = islandGlass();
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->glassKind(), GlassKind::regular);
  EXPECT_EQ(glass->blurRadius(), 7.0);
  EXPECT_EQ(glass->cornerRadius, 32);  // half of the island's 64 pt

  controller().look().glass.set(GlassKind::clear);
  controller().look().glassBlur.set(3);
  controller().look().islandRoundness.set(0.5);
  advance(0.1);
  EXPECT_EQ(islandGlass(), glass);  // the same view, updated in place
  EXPECT_EQ(glass->style, ui::GlassEffectView::Style::clear);
  EXPECT_EQ(glass->blurRadius(), 3.0);
  EXPECT_EQ(glass->cornerRadius, 16);

  // A click on the island's empty glass goes to the bar's content beneath it.
  const base::Rect island = frameOf(line(dump(), "id=\"island\""));
  const base::Point inIsland{island.maxX() - 3, island.midY()};
  const ui::NativeView* hit = bar().panel->contentView()->hitTest(inIsland);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->kind(), "BarHostingView");
}

// A change of appearance gives the system's glass its own blur back; the
// bar's glass (full width) and the island's put the look's on again once the
// main queue has run, after each change either way.
TEST_F(BarViewTest, TheLooksBlurIsBackOnTheGlassAfterEachAppearanceChange) {
  for (const std::string style : {"bar", "island"}) {
    SCOPED_TRACE(style);
    boot(desk(72, "26.0", R"(, "style": ")" + style + R"(", "glassBlur": 7)"));
    const BarGlass* glass = style == "bar" ? bar().background->glass().get() : islandGlass();
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(glass->window(), nullptr);
    EXPECT_EQ(backdropRadius(*glass), 7);
    for (const std::string appearance : {"dark", "light"}) {
      sim::TimelineAction change;
      change.action = "setAppearance";
      change.fields = {{"do", change.action}, {"appearance", appearance}};
      mac().perform(change);
      EXPECT_EQ(backdropRadius(*glass), ui::GlassEffectView::kSystemBlurRadius);
      advance(0.1);
      EXPECT_EQ(backdropRadius(*glass), 7);
    }
    TearDown();
  }
}

// The look's numbers past the settings' sliders reach the island as they
// are, held only where the system holds them: no negative height, corners
// no rounder than half circles. A negative edge gap makes the island taller
// than its bar, and the panel clips it; a negative padding lets the row
// reach past the island's ends, and one that makes the island wider than the
// panel leaves the row's tiles at their size. The look and the stored values
// keep them.
TEST_F(BarViewTest, AnIslandPastTheSlidersIsDrawnAsItsNumbersGiveIt) {
  const struct {
    const char* name;
    const char* stored;
    double height;        // the island's, in a 72 pt bar
    double cornerRadius;  // its glass's
    double widthChange;   // against the standard padding of 14 pt
  } cases[] = {
      {"WideGap", R"("islandInset": 30)", 12, 4, 0},
      {"GapPastHalf", R"("islandInset": 130)", 0, 0, 0},
      {"NegativeGap", R"("islandInset": -4)", 80, 27, 0},
      {"RoundNegativeGap", R"("islandInset": -5, "islandRoundness": 1)", 82, 41, 0},
      {"RoundnessPastOne", R"("islandRoundness": 20)", 72, 36, 0},
      {"NegativeRoundness", R"("islandRoundness": -5)", 72, 0, 0},
      {"WidePadding", R"("islandPadding": 30)", 72, 24, 32},
      {"NoPadding", R"("islandPadding": 0)", 72, 24, -28},
      // Wider than the panel: the row still fits it, so its tiles keep their
      // size, and the panel clips the island's ends.
      {"PaddingPastThePanel", R"("islandPadding": 600)", 72, 24, 2 * (600 - 14)},
      {"PaddingPastTwoPanels", R"("islandPadding": 1000)", 72, 24, 2 * (1000 - 14)},
      // 12 pt narrower than no padding.
      {"NegativePadding", R"("islandPadding": -6)", 72, 24, -40},
  };
  boot(desk(72, "26.0", R"(, "style": "island")"));
  const base::Rect standard = frameOf(line(dump(), "id=\"island\""));
  for (const auto& c : cases) {
    TearDown();
    boot(desk(72, "26.0", R"(, "style": "island", )" + std::string(c.stored)));
    const std::string d = dump();
    const base::Rect island = frameOf(line(d, "id=\"island\""));
    EXPECT_EQ(island.height(), c.height) << c.name;
    // Centred in the panel, past its top and bottom edges when taller.
    EXPECT_EQ(island.midY(), 36) << c.name;
    EXPECT_NEAR(island.width(), standard.width() + c.widthChange, 1e-9) << c.name;
    EXPECT_NEAR(island.midX(), standard.midX(), 1e-9) << c.name;
    // The row keeps its width: a negative padding lets it reach past the
    // island's ends.
    const base::Rect row = frameOf(line(d.substr(d.find("id=\"island\"")), "HStack"));
    EXPECT_EQ(row.width(), standard.width() - 28) << c.name;
    const base::Rect mail = frameOf(line(d, "label=\"Mail\""));
    EXPECT_NEAR(mail.width(), 1.28 * 53, 1e-9) << c.name;
    EXPECT_NEAR(mail.height(), 1.24 * 53, 1e-9) << c.name;
    const BarGlass* glass = islandGlass();
    ASSERT_NE(glass, nullptr) << c.name;
    EXPECT_EQ(glass->cornerRadius, c.cornerRadius) << c.name;
  }
  EXPECT_EQ(controller().look().islandPadding.get(), -6);
  EXPECT_EQ(platform::UserDefaults::standard().number("islandPadding"), -6);
}

// Numbers far past the sliders draw as the window clips them. An edge gap
// of −10^15 gives an island 2 × 10^15 points high, and the panel shows the
// same glass as for one a little taller than the bar; a padding of −10^6
// leaves an island of no width with its row as it was, centred on it.
TEST_F(BarViewTest, AnIslandFarPastThePanelIsDrawnAsThePanelClipsIt) {
  const auto drawn = [&](const std::string& stored) {
    TearDown();
    boot(desk(72, "26.0", R"(, "style": "island", "islandRoundness": 0, )" + stored));
    dump();
    return ui::renderWindow(*bar().panel, 2);
  };
  const ui::Bitmap tall = drawn(R"("islandInset": -4)");
  const ui::Bitmap taller = drawn(R"("islandInset": -1e15)");
  EXPECT_EQ(frameOf(line(dump(), "id=\"island\"")).height(), 2e15 + 72);
  ASSERT_EQ(taller.pixelWidth(), tall.pixelWidth());
  ASSERT_EQ(taller.pixelHeight(), tall.pixelHeight());
  for (int y = 0; y < tall.pixelHeight(); ++y)
    for (int x = 0; x < tall.pixelWidth(); ++x)
      ASSERT_EQ(taller.rawPixel(x, y), tall.rawPixel(x, y)) << x << ", " << y;

  drawn(R"("islandPadding": 0)");
  const std::string standard = dump();
  const base::Rect row = frameOf(line(standard.substr(standard.find("id=\"island\"")), "HStack"));
  drawn(R"("islandPadding": -1e6)");
  const std::string d = dump();
  const base::Rect island = frameOf(line(d, "id=\"island\""));
  EXPECT_EQ(island.width(), 0);
  EXPECT_EQ(island.midX(), 756);
  EXPECT_EQ(frameOf(line(d.substr(d.find("id=\"island\"")), "HStack")), row);
}

// A blur past what any screen shows is the glass's blur as the look has it,
// written as it is on the glass's backdrop layers (the renderer holds it to
// what it draws), past what a whole number holds too.
TEST_F(BarViewTest, AnIslandsBlurPastAnyScreenIsWrittenOnItsGlassAsItIs) {
  for (const auto& [stored, blur] : {std::pair{"1e6", 1e6}, {"1e19", 1e19}, {"1e300", 1e300}}) {
    TearDown();
    boot(desk(72, "26.0", std::string(R"(, "style": "island", "glassBlur": )") + stored));
    EXPECT_EQ(controller().look().glassBlur.get(), blur);
    const BarGlass* glass = islandGlass();
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->blurRadius(), blur);
    EXPECT_EQ(backdropRadius(*glass), blur);
    ui::renderWindow(*bar().panel, 2);
  }

  controller().look().glassBlur.set(20);
  advance(0.1);
  EXPECT_EQ(backdropRadius(*islandGlass()), 20);
}

TEST_F(BarViewTest, BeforeMacOS26TheIslandHasNoGlass) {
  boot(desk(72, "15.4"));
  controller().look().style.set(BarStyle::island);
  advance(0.1);
  EXPECT_NE(line(dump(), "id=\"island\""), "");
  EXPECT_EQ(islandGlass(), nullptr);
}

}  // namespace
}  // namespace strandle
