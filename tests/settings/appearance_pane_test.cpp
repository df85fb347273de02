// The Appearance pane: the height slider writes only the height under edit
// while it moves, and its release stores the height, lays the bars out and
// refits the Dock once; style and blur reach the look and the bars, and the
// pictures of the style and glass cards lay the bar's own glass over them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/app_controller.h"
#include "panelkit/bar_glass.h"
#include "settings/appearance_pane.h"
#include "settings/settings_fixture.h"
#include "settings/text_frames.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace strandle {
namespace {

class AppearancePaneTest : public SettingsTest {
 protected:
  // The pane hosted in a window of its own, with the shell's calls counted.
  void show() {
    SettingsServices services = settings().services();
    services.fitDock = [this] { ++fits_; };
    services.bars.rebuild = [this] { ++rebuilds_; };
    services.bars.setHeight = [this](double h) { barsHeight_ = h; };
    services.bars.applyLook = [this] { ++looks_; };
    own_ = std::make_unique<SettingsController>(services);
    host_ = std::make_shared<ui::HostingView>(AppearancePane{own_.get(), [this] { return height_; },
                                                             [this](double h) {
                                                               height_ = h;
                                                               host_->invalidate();
                                                             }}
                                                  .body()
                                                  .frame(480, 900));
    window_.setFrame({0, 0, 480, 900});
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    host_->update();
  }
  // Presses the slider labelled `label`, moves it through `values` and lets go at the last.
  void drag(const std::string& label, const std::vector<double>& values) {
    host_->update();
    const auto slider = window_.findAccessible(label);
    ASSERT_TRUE(slider && slider->track) << label;
    window_.mouseDown(slider->track->pointFor(values.front(), slider->screenFrame),
                      ui::MouseButton::left, true);
    for (double v : values) {
      window_.mouseDragged(slider->track->pointFor(v, slider->screenFrame));
      settle();
    }
    window_.mouseUp(slider->track->pointFor(values.back(), slider->screenFrame));
    settle();
  }

  ui::Window window_{"test"};
  std::shared_ptr<ui::HostingView> host_;
  std::unique_ptr<SettingsController> own_;
  double height_ = 72;
  int fits_ = 0, rebuilds_ = 0, looks_ = 0;
  std::optional<double> barsHeight_;
};

TEST(AppearanceTextTest, ValueTexts) {
  EXPECT_EQ(blurText(6), "6.0 pt");
  EXPECT_EQ(blurText(4.5), "4.5 pt");
  EXPECT_EQ(percentText(0.68), "68 %");
  EXPECT_EQ(percentText(0.685), "69 %");
  EXPECT_EQ(pointsText(14.9), "14 pt");
  // Stored values past the sliders are written as they are, however large.
  EXPECT_EQ(pointsText(1e6), "1000000 pt");
  EXPECT_EQ(pointsText(-5.9), "-5 pt");
  EXPECT_EQ(pointsText(-0.5), "0 pt");
  EXPECT_EQ(pointsText(0x1p53), "9007199254740992 pt");
  EXPECT_EQ(percentText(20), "2000 %");
  EXPECT_EQ(percentText(-5), "-500 %");
  EXPECT_EQ(percentText(0x1p53), "900719925474099200 %");
  EXPECT_EQ(blurText(1e6), "1000000.0 pt");
  // Up to the integer range, where a scaled value no longer fits an integer.
  EXPECT_EQ(pointsText(0x1p60), "1152921504606846976 pt");
  EXPECT_EQ(blurText(0x1p60), "1152921504606846976.0 pt");
  EXPECT_EQ(percentText(0x1p60), "115292150460684697600 %");
  EXPECT_EQ(pointsText(0x1.fffffffffffffp62), "9223372036854774784 pt");
  EXPECT_EQ(pointsText(-0x1.fffffffffffffp62), "-9223372036854774784 pt");
  EXPECT_EQ(percentText(-0x1.fffffffffffffp62), "-922337203685477449728 %");
  EXPECT_EQ(percentText(-0.001), "0 %");
}

// Numbers stored far past the sliders, past what a whole number holds too,
// are the badges' as they are (but a blur below 3, which reads as 3).
struct StoredBadges {
  const char* stored;  // under each of the four island and glass keys, as JSON
  const char* blur;
  const char* padding;
  const char* roundness;
};

class AppearanceBadgesTest : public AppearancePaneTest,
                             public testing::WithParamInterface<StoredBadges> {};

TEST_P(AppearanceBadgesTest, BadgesShowStoredNumbersAsTheyAre) {
  const StoredBadges& c = GetParam();
  const std::string n = c.stored;
  start(R"("style": "island", "glassBlur": )" + n + R"(, "islandPadding": )" + n +
            R"(, "islandRoundness": )" + n + R"(, "islandInset": )" + n,
        R"(, "system": {"version": "26.0"})");
  show();
  const std::string dump = host_->layoutDump();
  for (const char* badge : {c.blur, c.padding, c.roundness})
    EXPECT_NE(dump.find(std::string("\"") + badge + "\""), std::string::npos) << badge << dump;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, AppearanceBadgesTest,
    testing::Values(StoredBadges{"9007199254740994", "9007199254740994.0 pt", "9007199254740994 pt",
                                 "900719925474099456 %"},
                    StoredBadges{"1152921504606846976", "1152921504606846976.0 pt",
                                 "1152921504606846976 pt", "115292150460684697600 %"},
                    StoredBadges{"1.152921504606846976e18", "1152921504606846976.0 pt",
                                 "1152921504606846976 pt", "115292150460684697600 %"},
                    StoredBadges{"9.223372036854774784e18", "9223372036854774784.0 pt",
                                 "9223372036854774784 pt", "922337203685477449728 %"},
                    StoredBadges{"-9.223372036854774784e18", "3.0 pt", "-9223372036854774784 pt",
                                 "-922337203685477449728 %"},
                    StoredBadges{"9.223372036854775808e18", "9223372036854775808.0 pt",
                                 "9223372036854775808 pt", "922337203685477580800 %"},
                    StoredBadges{"-9.223372036854775808e18", "3.0 pt", "-9223372036854775808 pt",
                                 "-922337203685477580800 %"},
                    StoredBadges{"1e19", "10000000000000000000.0 pt", "10000000000000000000 pt",
                                 "1000000000000000000000 %"},
                    StoredBadges{"-1e19", "3.0 pt", "-10000000000000000000 pt",
                                 "-1000000000000000000000 %"}));

TEST_F(AppearancePaneTest, ReleasingTheHeightSliderRefitsTheDockOnce) {
  start();
  show();
  drag("Height", {80, 90, 73});
  EXPECT_EQ(height_, 73);
  EXPECT_EQ(defaults().number("barHeight"), 73);
  EXPECT_EQ(barsHeight_, 73);
  EXPECT_EQ(rebuilds_, 1);
  EXPECT_EQ(fits_, 1);
}

TEST_F(AppearancePaneTest, ADragBackToTheStoredHeightChangesNothingOutside) {
  start();
  show();
  drag("Height", {90, 72});
  EXPECT_EQ(height_, 72);
  EXPECT_EQ(rebuilds_, 0);
  EXPECT_EQ(fits_, 0);
  EXPECT_FALSE(barsHeight_);
}

// Text under "barHeight" is no height: the bars stand at 72, so letting go
// at the text's number stores that number, and letting go at 72 changes
// nothing.
TEST_F(AppearancePaneTest, AHeightStoredAsTextCountsAsNoneAtRelease) {
  start();
  defaults().set("barHeight", " 48 ");
  show();
  drag("Height", {60, 48});
  EXPECT_EQ(defaults().object("barHeight"), platform::PlistValue(48.0));
  EXPECT_EQ(barsHeight_, 48);
  EXPECT_EQ(rebuilds_, 1);
  EXPECT_EQ(fits_, 1);

  defaults().set("barHeight", " 48 ");
  drag("Height", {90, 72});
  EXPECT_EQ(defaults().object("barHeight"), platform::PlistValue(" 48 "));
  EXPECT_EQ(rebuilds_, 1);
  EXPECT_EQ(fits_, 1);
}

TEST_F(AppearancePaneTest, TheBlurWritesTheLookAndReappliesItAtEachStep) {
  start("", R"(, "system": {"version": "26.0"})");
  controller().look().style.set(BarStyle::bar);
  show();
  const int before = looks_;
  drag("Blur", {6});
  EXPECT_EQ(controller().look().glassBlur.get(), 6);
  EXPECT_GT(looks_, before);
  host_->update();
  EXPECT_NE(host_->layoutDump().find("\"6.0 pt\""), std::string::npos);
  // Choosing the island shows its shape card between the style and the glass.
  EXPECT_FALSE(window_.findAccessible("Roundness"));
  window_.click(window_.findAccessible("Island")->center(), true);
  settle();
  host_->update();
  EXPECT_EQ(controller().look().style.get(), BarStyle::island);
  EXPECT_TRUE(window_.findAccessible("Roundness"));
}

// The style pictures lay the look's glass at a blur of 2 over their desktop,
// the bar's along the bottom and the island's with round corners; the glass
// samples a strip of each kind at 0.6 of the look's blur, which follows the
// Blur slider.
TEST_F(AppearancePaneTest, ThePicturesHostTheBarsOwnGlass) {
  start("", R"(, "system": {"version": "26.0"})");
  controller().look().style.set(BarStyle::bar);
  controller().look().glass.set(GlassKind::regular);
  controller().look().glassBlur.set(12);
  show();
  using Glass = std::tuple<GlassKind, double, double>;  // kind, blur, corner radius
  const auto glasses = [this] {
    host_->update();
    std::vector<Glass> out;
    for (const auto& v : host_->subviews())
      if (const auto* glass = dynamic_cast<const BarGlass*>(v.get()))
        out.emplace_back(glass->glassKind().value_or(GlassKind::clear),
                         std::round(glass->blurRadius().value_or(-1) * 100) / 100,
                         glass->cornerRadius);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(glasses(), (std::vector<Glass>{{GlassKind::clear, 7.2, 10},
                                           {GlassKind::regular, 2, 0},
                                           {GlassKind::regular, 2, 6},
                                           {GlassKind::regular, 7.2, 10}}));
  drag("Blur", {4.5});
  EXPECT_EQ(glasses(), (std::vector<Glass>{{GlassKind::clear, 2.7, 10},
                                           {GlassKind::regular, 2, 0},
                                           {GlassKind::regular, 2, 6},
                                           {GlassKind::regular, 2.7, 10}}));
}

// The island's shape card comes in between the style and the glass inside
// the option card's spring: the glass and size cards stay the views they were
// and slide down to their new places rather than standing there at once.
TEST_F(AppearancePaneTest, TheCardsAfterTheIslandShapeSlideDownAsItComes) {
  start("", R"(, "system": {"version": "26.0"})");
  controller().look().style.set(BarStyle::bar);
  show();
  struct Card {
    const char* label;
    std::optional<base::Rect> before{}, after{};
  };
  std::vector<Card> cards{{"Frosted"}, {"Blur"}, {"Height"}};
  for (Card& c : cards) c.before = labelledFrame(host_->layoutDump(), c.label);
  window_.click(window_.findAccessible("Island")->center(), true);
  settle();
  host_->update();
  for (Card& c : cards) c.after = labelledFrame(host_->layoutDump(), c.label);
  advance(base::Seconds(0.03));
  const std::string presented = host_->layoutDump(true);
  for (const Card& c : cards) {
    ASSERT_TRUE(c.before && c.after) << c.label;
    ASSERT_GT(c.after->minY(), c.before->minY()) << c.label;
    const auto now = labelledFrame(presented, c.label);
    ASSERT_TRUE(now) << presented;
    EXPECT_GT(now->minY(), c.before->minY() + 1) << c.label;
    EXPECT_LT(now->minY(), c.after->minY() - 1) << c.label << " is already in its place";
  }
}

}  // namespace
}  // namespace strandle
