// The settings window's control kit: the colours of the pill buttons by kind
// and state, hairlines between card rows, switch rows (a click anywhere, the
// disabled dimming), the two-click confirm button against its 3 s wait, the
// slider row's reset, option cards and the symbol tile's proportions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/badges.h"
#include "settings/confirm_button.h"
#include "settings/kit_fixture.h"
#include "settings/option_card.h"
#include "settings/pill_button_style.h"
#include "settings/settings_card.h"
#include "settings/settings_rows.h"
#include "settings/symbol_tile.h"
#include "settings/text_frames.h"
#include "settings/value_slider.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
using Kind = PillButtonStyle::Kind;

struct PillCase {
  const char* name;
  Kind kind;
  bool hovered, pressed;
  ui::Color label, capsule;
};

class PillColorsTest : public testing::TestWithParam<PillCase> {};

TEST_P(PillColorsTest, KindAndStateGiveTheColours) {
  const PillCase& c = GetParam();
  const auto colors = PillButtonStyle::colors(c.kind, c.hovered, c.pressed);
  EXPECT_EQ(colors.label.light, c.label);
  EXPECT_EQ(colors.capsule.light, c.capsule);
}

constexpr ui::Color kBlack = ui::Color::black();
INSTANTIATE_TEST_SUITE_P(
    Cases, PillColorsTest,
    testing::Values(
        PillCase{"NormalAtRest", Kind::normal, false, false, kBlack, kBlack.opacity(0.08)},
        PillCase{"NormalHovered", Kind::normal, true, false, kBlack, kBlack.opacity(0.12)},
        PillCase{"NormalPressedNotHovered", Kind::normal, false, true, kBlack,
                 kBlack.opacity(0.16)},
        PillCase{"ProminentHoveredKeepsItsColour", Kind::prominent, true, false, ui::Color::white(),
                 ui::Color::accent()},
        PillCase{"ProminentPressed", Kind::prominent, true, true, ui::Color::white(),
                 ui::Color::accent().opacity(0.8)},
        PillCase{"DestructiveAtRest", Kind::destructive, false, false, ui::Color::red(),
                 kBlack.opacity(0.08)},
        PillCase{"ConfirmAtRest", Kind::confirm, false, false, ui::Color::white(),
                 ui::Color::red()},
        PillCase{"ConfirmPressed", Kind::confirm, false, true, ui::Color::white(),
                 ui::Color::red().opacity(0.8)}),
    [](const testing::TestParamInfo<PillCase>& info) { return info.param.name; });

struct TileCase {
  double size, radius, symbol;
};
TEST(SymbolTileTest, CornersAndSymbolFollowTheSize) {
  for (const TileCase c : {TileCase{28, 7.84, 14.56}, {20, 5.6, 10.4}, {30, 8.4, 15.6}}) {
    const SymbolTile tile{"info", ui::Color::gray(), c.size};
    EXPECT_NEAR(tile.cornerRadius(), c.radius, 1e-9) << c.size;
    EXPECT_NEAR(tile.symbolSize(), c.symbol, 1e-9) << c.size;
  }
}

using ControlKitTest = KitTest;

TEST_F(ControlKitTest, ACardHasAHairlineBetweenRowsAndNoneAboveTheFirst) {
  for (const int rows : {1, 3}) {
    show([rows] {
      std::vector<ui::View> content;
      for (int i = 0; i < rows; ++i) content.push_back(InfoRow{"Row", "value"}.body());
      return SettingsCard{"Title", std::nullopt, content}.body().frame(300, std::nullopt);
    });
    const std::string d = dump();
    // The hairline is the only 1 pt high rectangle.
    EXPECT_EQ(count(d, " Rectangle ["), rows - 1) << d;
    if (rows == 3) {
      EXPECT_NE(d.find(" Rectangle [62, "), std::string::npos) << d;
    }
  }
}

TEST_F(ControlKitTest, AnInfoRowsTitleSitsAtTheLeadingInsetAndItsValueAtTheTrailingOne) {
  show([] {
    return SettingsCard{std::nullopt,
                        std::nullopt,
                        {InfoRow{"Dock icon size under the bar", "72 pt"}.body(),
                         InfoRow{"Your Dock settings", "Saved, put back on quit"}.body()}}
        .body()
        .frame(400, std::nullopt);
  });
  const std::string d = dump();
  for (const auto& [title, value] : {std::pair{"Dock icon size under the bar", "72 pt"},
                                     {"Your Dock settings", "Saved, put back on quit"}}) {
    const auto t = textFrame(d, title), v = textFrame(d, value);
    ASSERT_TRUE(t && v) << d;
    EXPECT_DOUBLE_EQ(t->minX(), 12) << title;
    EXPECT_LT(t->height(), 20) << title << " keeps one line";
    EXPECT_DOUBLE_EQ(v->maxX(), 388) << value;
  }
}

TEST_F(ControlKitTest, ASwitchRowTogglesOnceForAClickAnywhereAndNotWhenDisabled) {
  bool isOn = false;
  int toggles = 0;
  bool enabled = true;
  show([&] {
    return SwitchRow{"Show tips", "A long caption", isOn,
                     [&] {
                       ++toggles;
                       isOn = !isOn;
                     }}
        .body()
        .disabled(!enabled)
        .frame(380, std::nullopt);
  });
  window_.click({200, 100}, true);  // the empty middle of the row
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(isOn);
  enabled = false;
  host_->invalidate();
  settle();
  clickOn("Show tips");
  EXPECT_EQ(toggles, 1);
  EXPECT_NE(dump().find("opacity=0.45"), std::string::npos);
}

TEST_F(ControlKitTest, AConfirmButtonActsOnlyOnASecondClickWithinThreeSeconds) {
  int actions = 0;
  show([&] { return ConfirmButton{"Clear History", [&] { ++actions; }, "clear"}.body(); });
  clickOn("clear");
  EXPECT_TRUE(shows("Click Again"));
  EXPECT_EQ(actions, 0);
  advance(2.9s);
  clickOn("clear");
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(shows("Clear History"));
  // A third click arms it again, with a wait of its own.
  clickOn("clear");
  EXPECT_TRUE(shows("Click Again"));
  EXPECT_EQ(actions, 1);
}

TEST_F(ControlKitTest, AConfirmButtonDisarmsThreeSecondsAfterArming) {
  int actions = 0;
  show([&] { return ConfirmButton{"Reset", [&] { ++actions; }, "reset"}.body(); });
  clickOn("reset");
  advance(2.99s);
  EXPECT_TRUE(shows("Click Again"));
  advance(0.02s);
  EXPECT_TRUE(shows("Reset"));
  clickOn("reset");  // arms again rather than acting
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(shows("Click Again"));
}

TEST_F(ControlKitTest, ADisabledConfirmButtonCannotBeArmed) {
  int actions = 0;
  show([&] { return ConfirmButton{"Reset", [&] { ++actions; }, "reset"}.body().disabled(true); });
  clickOn("reset");
  clickOn("reset");
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(shows("Reset"));
}

TEST_F(ControlKitTest, ASliderRowResetsToItsStandardAndEndsOnce) {
  double number = 0.5;
  int ended = 0;
  show([&] {
    return SliderRow{.title = "Blur",
                     .value = std::to_string(number),
                     .number = number,
                     .onChange = [&](double v) { number = v; },
                     .standard = 0.25,
                     .ended = [&] { ++ended; }}
        .body()
        .frame(380, std::nullopt);
  });
  ASSERT_TRUE(shows("Blur Reset"));
  clickOn("Blur Reset");
  EXPECT_EQ(number, 0.25);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(shows("Blur Reset"));
}

// A reset takes the number to its standard, so the reset button leaves the
// header: the badge stays the view it was and its changed digits roll while
// the knob glides; the digits that stay are drawn where they stand.
TEST_F(ControlKitTest, TheBadgesChangedDigitsRollAfterAResetButNotWhileDragging) {
  double number = 0.5;
  std::string value = "0.50";
  show([&] {
    return SliderRow{.title = "Blur",
                     .value = value,
                     .number = number,
                     .onChange =
                         [&](double v) {
                           // The model's setter: its observers redraw the row.
                           number = v;
                           value = v == 0.25 ? "0.25" : "0.75";
                           host_->invalidate();
                         },
                     .standard = 0.25}
        .body()
        .frame(380, std::nullopt);
  });
  auto badge = [&] {
    host_->update();
    const std::string d = host_->layoutDump(true);
    const std::size_t at = d.find("font=11 medium monospacedDigits");
    return at == std::string::npos
               ? d
               : d.substr(d.rfind('\n', at) + 1, d.find('\n', at) - d.rfind('\n', at) - 1);
  };
  const auto before = textFrame(dump(), "0.50");
  ASSERT_TRUE(before);
  clickOn("Blur Reset");
  EXPECT_EQ(number, 0.25);
  EXPECT_FALSE(shows("Blur Reset"));
  advance(base::Seconds(0.05));
  EXPECT_NE(badge().find("\"0.25\""), std::string::npos) << badge();
  EXPECT_NE(badge().find("rolling=\"0.50\""), std::string::npos) << badge();
  const auto frame = textFrame(dump(), "0.25");
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, *before) << "the badge moved";
  const ui::Bitmap rolling = ui::renderWindow(window_, 1);
  advance(base::Seconds(1));
  EXPECT_EQ(badge().find("rolling="), std::string::npos) << badge();
  const ui::Bitmap done = ui::renderWindow(window_, 1);
  // Columns of the badge's text alike in both pictures, from `from` to `to`.
  const auto alike = [&](double from, double to) {
    for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x)
      for (int y = static_cast<int>(frame->minY()); y < static_cast<int>(frame->maxY()); ++y)
        if (std::abs(rolling.pixel(x, y).a - done.pixel(x, y).a) > 0.02 ||
            std::abs(rolling.pixel(x, y).r - done.pixel(x, y).r) > 0.02)
          return false;
    return true;
  };
  const double half = frame->minX() + frame->width() / 2;
  EXPECT_TRUE(alike(frame->minX(), half - 1)) << "\"0.\" moved";
  EXPECT_FALSE(alike(half, frame->maxX())) << "the changed digits were drawn whole";
  // A drag writes outside an animation: the new text shows at once.
  value = "0.75";
  number = 0.75;
  host_->invalidate();
  settle();
  EXPECT_NE(badge().find("\"0.75\""), std::string::npos) << badge();
  EXPECT_EQ(badge().find("rolling="), std::string::npos) << badge();
}

TEST_F(ControlKitTest, ASliderRowShowsResetOnlyWithAStandardThatDiffers) {
  struct Case {
    std::optional<double> standard;
    double number;
    bool shows;
  };
  for (const Case c : {Case{std::nullopt, 0.3, false}, {0.3, 0.3, false}, {0.3, 0.3000001, true}})
    EXPECT_EQ((SliderRow{.title = "x", .number = c.number, .standard = c.standard}.showsReset()),
              c.shows);
}

// The knob's centre stands at p(v) = 9 + (v − lower) / (upper − lower) × W
// also for a value stored past the bounds, and the fill runs from the
// leading edge to it, never with a negative width. A knob beside its track
// is drawn there.
TEST_F(ControlKitTest, TheKnobStandsAtTheValuesPlaceAlsoPastTheBounds) {
  const struct {
    const char* name;
    double lower, upper, value;
    double knobCentre;  // on a 436 pt slider: 418 pt of travel
    double fill;
  } cases[] = {
      {"Start", 0, 1, 0, 9, 9},
      {"Middle", 0, 1, 0.5, 218, 218},
      {"End", 0, 1, 1, 427, 427},
      {"HighestHeight", 48, 120, 120, 427, 427},
      // A stored 130 pt bar on the 48…120 slider: past the track's end.
      {"HeightPastTheEnd", 48, 120, 130, 485.06, 485.06},
      // A roundness of −0.25: before the track's start, with no fill.
      {"RoundnessBeforeTheStart", 0, 1, -0.25, -95.5, 0},
      {"FarPastTheEnd", 0, 1, 1e6, 418000009, 418000009},
      // A blur of 2^53 pt on the 3…12 slider.
      {"LargestBlur", 3, 12, 0x1p53, 9 + (0x1p53 - 3) / 9 * 418, 9 + (0x1p53 - 3) / 9 * 418},
      {"FarBeforeTheStart", 0, 1, -1e6, -417999991, 0},
      // Past what a whole number holds, either way.
      {"PastTheIntegers", 0, 1, 1e19, 9 + 1e19 * 418, 9 + 1e19 * 418},
      {"BeforeTheIntegers", 0, 1, -1e19, 9 - 1e19 * 418, 0},
  };
  for (const auto& c : cases) {
    show(
        [&] {
          return ValueSlider{.value = c.value, .lower = c.lower, .upper = c.upper}
              .body()
              .frame(436, 22)
              .frame(600, 22, ui::Alignment::leading());
        },
        {600, 22});
    const std::string d = dump();
    // The fill's width and the knob's offset from the leading edge.
    std::vector<double> capsuleWidths;
    std::optional<double> knobOffset;
    std::istringstream lines(d);
    for (std::string line; std::getline(lines, line);) {
      const auto kind = line.find_first_not_of(' ');
      double x = 0, y = 0, w = 0, h = 0;
      if (std::sscanf(line.c_str() + kind, "Capsule [%lf, %lf, %lf, %lf]", &x, &y, &w, &h) == 4)
        capsuleWidths.push_back(w);
      if (const auto at = line.find(" offset=("); at != std::string::npos)
        if (std::sscanf(line.c_str() + at, " offset=(%lf,", &x) == 1) knobOffset = x;
    }
    ASSERT_EQ(capsuleWidths.size(), 2u) << d;  // the track, then the fill
    ASSERT_TRUE(knobOffset) << d;
    EXPECT_EQ(capsuleWidths[0], 436) << c.name;
    // To a hundredth of a point, or the doubles' own step that far out.
    const auto within = [](double expected) { return std::max(0.005, std::abs(expected) * 1e-15); };
    EXPECT_NEAR(capsuleWidths[1], c.fill, within(c.fill)) << c.name;
    EXPECT_NEAR(*knobOffset, c.knobCentre - ValueSlider::kKnob / 2, within(c.knobCentre)) << c.name;

    const ui::Bitmap drawn = ui::renderWindow(window_, 1);
    const auto white = [&](double x) { return drawn.pixel(static_cast<int>(x), 11).r > 0.98; };
    // The fill is drawn along the track up to the knob, however far away.
    if (c.fill > 310) {
      const ui::Color fill = drawn.pixel(300, 11);
      EXPECT_TRUE(fill.b > 0.9 && fill.r < 0.2) << c.name;
    }
    // The knob is white where it stands in the window, and not at the end
    // of the track it would have been held to.
    if (c.knobCentre >= 0 && c.knobCentre < 600) {
      EXPECT_TRUE(white(c.knobCentre)) << c.name;
    } else {
      EXPECT_FALSE(white(c.knobCentre < 0 ? 9 : 427)) << c.name;
    }
  }
}

// Dragging and clicking set values within the range whatever the value
// stood at: only the drawing of a stored value leaves the track.
TEST_F(ControlKitTest, AKnobPastTheBoundsIsDraggedBackIntoTheRange) {
  for (const double stored : {130.0, 30.0}) {
    double value = stored;
    int ended = 0;
    show(
        [&] {
          return ValueSlider{.value = value,
                             .onChange = [&](double v) { value = v; },
                             .lower = 48,
                             .upper = 120,
                             .step = 1,
                             .ended = [&] { ++ended; }}
              .body()
              .frame(436, 22)
              .frame(600, 22, ui::Alignment::leading());
        },
        {600, 22});
    // A press at the track's end: the upper bound, not the stored value.
    window_.click({434, 11}, true);
    EXPECT_EQ(value, 120) << stored;
    // A press before the start: the start.
    window_.click({2, 11}, true);
    EXPECT_EQ(value, 48) << stored;
    window_.click({218, 11}, true);
    EXPECT_EQ(value, 84) << stored;
    EXPECT_EQ(ended, 3) << stored;
  }
}

TEST_F(ControlKitTest, ASliderRowsSliderIsReachedByItsTitle) {
  double number = 0;
  int ended = 0;
  show([&] {
    return SliderRow{.title = "Height",
                     .value = "",
                     .number = number,
                     .onChange = [&](double v) { number = v; },
                     .lower = 3,
                     .upper = 12,
                     .step = 0.5,
                     .ended = [&] { ++ended; }}
        .body()
        .frame(380, std::nullopt);
  });
  host_->update();
  const auto found = window_.findAccessible("Height");
  ASSERT_TRUE(found && found->track);
  window_.click(found->track->pointFor(7.6, found->screenFrame), true);
  EXPECT_EQ(number, 7.5);
  EXPECT_EQ(ended, 1);
}

TEST_F(ControlKitTest, AnOptionCardCallsItsActionAlsoWhenSelected) {
  int actions = 0;
  show([&] {
    return ui::HStack({OptionCard{"Island", true, [&] { ++actions; }, ui::EmptyView()}.body(),
                       OptionCard{"Bar", false, [&] { ++actions; }, ui::EmptyView()}.body()})
        .frame(300, std::nullopt);
  });
  clickOn("Island");
  EXPECT_EQ(actions, 1);
  const std::string d = dump();
  // Two cards share the row: each picture area is 62 pt high.
  EXPECT_EQ(count(d, ", 146, 62] r=12 continuous strokeBorder"), 2) << d;
}

TEST_F(ControlKitTest, AStatusPillIsDrawnInItsColour) {
  show([] { return StatusPill{"Granted", ui::Color::green()}.body(); });
  const std::string d = dump();
  EXPECT_NE(d.find(ui::Color::green().opacity(0.12).hexString()), std::string::npos) << d;
}

}  // namespace
}  // namespace strandle
