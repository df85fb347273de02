// The Indicators pane: the colour texts, the swatches and the colour panel
// writing the stored dot colours, the standard swatch and "Reset" removing
// them, and "Copy as Text".

#include <gtest/gtest.h>

#include <limits>

#include "app/app_controller.h"
#include "platform/pasteboards.h"
#include "settings/color_panel.h"
#include "settings/indicators_pane.h"
#include "settings/settings_fixture.h"
#include "settings/text_frames.h"
#include "sim/desktop.h"

namespace strandle {
namespace {

class IndicatorsPaneTest : public SettingsTest {
 protected:
  BarLook& look() { return controller().look(); }
  sim::SimColorPanel& colorPanel() {
    return dynamic_cast<sim::SimColorPanel&>(*mac().colorPanel());
  }
  void showPane() {
    open();
    clickOn("Indicators");
  }
  // The stored list under `key`, or none.
  std::optional<std::vector<double>> stored(const char* key) {
    const auto list = defaults().array(key);
    if (!list) return std::nullopt;
    std::vector<double> out;
    for (const auto& n : *list) out.push_back(n.real().value_or(-1));
    return out;
  }
};

TEST(ColorTextTest, HexAndDescriptions) {
  struct Case {
    RGBA rgba;
    std::string hex, shortText, longText;
  };
  const std::vector<Case> cases = {
      {{0, 155.0 / 255, 254.0 / 255, 1}, "#009BFE", "#009BFE", "#009BFE, sRGB 0.000 0.608 0.996"},
      {{1, 1, 1, 0.6}, "#FFFFFF", "#FFFFFF · 60%", "#FFFFFF, opacity 60%, sRGB 1.000 1.000 1.000"},
      // Below 1 shows the opacity, even when it reads as 100 %.
      {{1, 0, 0, 0.996},
       "#FF0000",
       "#FF0000 · 100%",
       "#FF0000, opacity 100%, sRGB 1.000 0.000 0.000"},
      // Out of range: limited in the hex text, as it is in the list.
      {{1.2, -0.1, 0.5, 1}, "#FF0080", "#FF0080", "#FF0080, sRGB 1.200 -0.100 0.500"},
      // An opacity whose hundredfold lies past 2^63 (2^60 and 10^17 below
      // zero): the nearest whole number, written from the real.
      {{0, 0.5, 1, -0x1p60},
       "#0080FF",
       "#0080FF · -115292150460684697600%",
       "#0080FF, opacity -115292150460684697600%, sRGB 0.000 0.500 1.000"},
      {{0, 0.5, 1, -1e17},
       "#0080FF",
       "#0080FF · -10000000000000000000%",
       "#0080FF, opacity -10000000000000000000%, sRGB 0.000 0.500 1.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hexText(c.rgba), c.hex);
    EXPECT_EQ(colorDescription(c.rgba, true), c.shortText);
    EXPECT_EQ(colorDescription(c.rgba, false), c.longText);
  }
  const RGBA swatch{48.0 / 255, 209.0 / 255, 88.0 / 255, 1};
  EXPECT_TRUE(sameColor({48.4 / 255, 209.0 / 255, 88.0 / 255, 1}, swatch));
  EXPECT_FALSE(sameColor({48.6 / 255, 209.0 / 255, 88.0 / 255, 1}, swatch));
}

// A stored colour whose opacity lies far below zero shows its opacity, and
// "Copy as Text" copies it, as the whole number it is. A colour holding NaN
// is unreadable: the row shows the standard colour, as for a list of three
// numbers, and so does the copied text.
TEST_F(IndicatorsPaneTest, AStoredOpacityPastTheIntegersAndAColourHoldingNaN) {
  boot(R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
           "defaults": {"com.tarnell.Morvane": {"dotColorRGBA": [0, 0.5, 1, -1e17]}}})");
  defaults().set("dotGrayRGBA",
                 platform::PlistArray{0.5, std::numeric_limits<double>::quiet_NaN(), 0.5, 1.0});
  launch();
  advance(base::Seconds(2));
  showPane();
  EXPECT_NE(dump().find("\"#0080FF · -10000000000000000000%\""), std::string::npos) << dump();
  EXPECT_NE(dump().find("\"#81858E\""), std::string::npos) << dump();
  EXPECT_FALSE(look().dotGray.get());
  clickOn("copyDotColors");
  EXPECT_EQ(mac().pasteboards().general().string(),
            "Strandle running dot colors:\nColor: #0080FF, opacity -10000000000000000000%, sRGB "
            "0.000 0.500 1.000\nGray: #81858E, sRGB 0.506 0.522 0.557");
}

TEST_F(IndicatorsPaneTest, TheRowCaptionsTakeTheRoomUpToTheColourText) {
  start();
  showPane();
  const std::string d = dump();
  for (const char* caption :
       {"Under apps on the display the pointer is on.", "Under apps on your other displays."}) {
    const auto frame = textFrame(d, caption);
    ASSERT_TRUE(frame) << d;
    EXPECT_LT(frame->height(), 20) << caption << " keeps one line";
  }
}

TEST_F(IndicatorsPaneTest, ASwatchStoresItsColourAndTheStandardOneRemovesIt) {
  start();
  showPane();
  EXPECT_NE(dump().find("\"#009BFE\""), std::string::npos);
  EXPECT_FALSE(shows("resetDotColors"));
  clickOn("#30D158");
  EXPECT_EQ(stored("dotColorRGBA"), (std::vector<double>{48.0 / 255, 209.0 / 255, 88.0 / 255, 1}));
  EXPECT_TRUE(shows("resetDotColors"));
  clickOn("#009BFE");
  EXPECT_EQ(stored("dotColorRGBA"), std::nullopt);
  // The last grey swatch: white at 60 %.
  clickOn("#FFFFFF · 60%");
  EXPECT_EQ(look().dotGray.get(), (RGBA{1, 1, 1, 153.0 / 255}));
  clickOn("resetDotColors");
  EXPECT_EQ(stored("dotGrayRGBA"), std::nullopt);
  EXPECT_FALSE(look().dotGray.get());
}

TEST_F(IndicatorsPaneTest, TheColourPanelWritesOnlyTheNewestRow) {
  start();
  showPane();
  clickOn("pickThisDisplay");
  ASSERT_TRUE(colorPanel().isVisible());
  EXPECT_EQ(colorPanel().level(), ColorPanel::windowLevel());
  // The standard colour picked in the panel is stored as a value.
  colorPanel().pick({0, 155.0 / 255, 254.0 / 255, 1});
  EXPECT_EQ(stored("dotColorRGBA"), (std::vector<double>{0, 155.0 / 255, 254.0 / 255, 1}));
  clickOn("pickOtherDisplays");
  colorPanel().pick({0.5, 0.5, 0.5, 1});
  EXPECT_EQ(look().dotGray.get(), (RGBA{0.5, 0.5, 0.5, 1}));
  EXPECT_EQ(look().dotColor.get(), (RGBA{0, 155.0 / 255, 254.0 / 255, 1}));
  // Reset closes the panel; a later colour reaches nobody.
  clickOn("resetDotColors");
  EXPECT_FALSE(colorPanel().isVisible());
  colorPanel().pick({1, 0, 0, 1});
  EXPECT_FALSE(look().dotGray.get());
}

// "Pick any color" configures the panel and makes its row the target before
// the program comes forward; only then does the panel take the keyboard and
// come to the front.
TEST_F(IndicatorsPaneTest, ThePanelComesForwardAfterItsTargetIsInPlace) {
  start();
  showPane();
  std::vector<bool> targetedAtActivation;
  colorPanel().onActivation = [&] {
    targetedAtActivation.push_back(ColorPanel::shared().hasTarget());
  };
  const std::size_t before = colorPanel().steps().size();
  clickOn("pickThisDisplay");
  const std::vector<std::string> steps(colorPanel().steps().begin() + before,
                                       colorPanel().steps().end());
  EXPECT_EQ(steps, (std::vector<std::string>{"configure", "activate", "orderFront"}));
  EXPECT_EQ(targetedAtActivation, std::vector<bool>{true});
  EXPECT_TRUE(colorPanel().isVisible());
  colorPanel().onActivation = nullptr;
}

TEST_F(IndicatorsPaneTest, CopyAsTextPutsThreeLinesAndComesBackAfterAMoment) {
  start();
  showPane();
  clickOn("copyDotColors");
  auto& pasteboard = mac().pasteboards().general();
  EXPECT_EQ(pasteboard.string(),
            "Strandle running dot colors:\nColor: #009BFE, sRGB 0.000 0.608 0.996\nGray: #81858E, "
            "sRGB 0.506 0.522 0.557");
  EXPECT_TRUE(shows("Copied"));
  advance(base::Seconds(1.45));
  EXPECT_TRUE(shows("Copied"));
  advance(base::Seconds(0.1));
  EXPECT_TRUE(shows("Copy as Text"));
}

}  // namespace
}  // namespace strandle
