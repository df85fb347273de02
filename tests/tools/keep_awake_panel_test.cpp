// The keep-awake panel on a simulated Mac: the controller's opening and
// closing with the outside-click guard, and the panel's controls against
// the model (chips, tiles, the battery floor's steps and caption).

#include "tools/keep_awake_panel.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "panelkit/floating_panel.h"
#include "sim/services.h"
#include "tools/keep_awake_controls.h"
#include "tools/keep_awake_fixture.h"
#include "tools/keep_awake_view.h"

namespace strandle {
namespace {

using Mode = KeepAwake::Mode;

class KeepAwakePanelTest : public KeepAwakeFixture {
 protected:
  sim::SimEvents& events() { return static_cast<sim::SimEvents&>(mac_.events()); }
  void click(bool toProgram, std::optional<int> window = std::nullopt,
             platform::EventType type = platform::EventType::leftMouseDown) {
    platform::Event e;
    e.type = type;
    e.windowNumber = window;
    events().dispatch(e, toProgram);
    advance(0.01);
  }

  const base::Rect tile_{400, 0, 40, 60};
};

// The opacity the text `text` of a layout dump is drawn at: its own times
// that of every view it lies in (the lines above it indented less).
double drawnOpacity(const std::string& dump, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto indent = [](const std::string& line) { return line.find_first_not_of(' '); };
  const auto own = [](const std::string& line) {
    static const std::regex kOpacity(R"( opacity=([\d.]+))");
    std::smatch m;
    return std::regex_search(line, m, kOpacity) ? std::stod(m[1]) : 1.0;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("Text [") == std::string::npos ||
        lines[i].find("\"" + text + "\"") == std::string::npos)
      continue;
    double opacity = own(lines[i]);
    std::size_t level = indent(lines[i]);
    for (std::size_t j = i; j-- > 0 && level > 0;)
      if (indent(lines[j]) < level) {
        opacity *= own(lines[j]);
        level = indent(lines[j]);
      }
    return opacity;
  }
  ADD_FAILURE() << "no text " << text;
  return 0;
}

// The frame of the first symbol named `name` in a layout dump.
std::optional<base::Rect> symbolFrame(const std::string& dump, const std::string& name) {
  static const std::regex kSymbol(
      R"re(Symbol \[([\d.-]+), ([\d.-]+), ([\d.]+), ([\d.]+)\] "(\w+)")re");
  for (std::sregex_iterator m(dump.begin(), dump.end(), kSymbol), end; m != end; ++m)
    if ((*m)[5] == name)
      return base::Rect{std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]),
                        std::stod((*m)[4])};
  return std::nullopt;
}

TEST_F(KeepAwakePanelTest, AClickOnTheTileWhileOpenClosesWithoutReopening) {
  KeepAwakePanel panel;
  panel.toggle(tile_);
  EXPECT_TRUE(panel.isOpen.get());
  EXPECT_TRUE(panel.panel().isVisible());
  EXPECT_TRUE(panel.hasMonitors());

  // A click on the bar's tile: the local monitor closes the panel first...
  click(true, 12345);
  EXPECT_FALSE(panel.isOpen.get());
  EXPECT_FALSE(panel.panel().isVisible());
  EXPECT_FALSE(panel.hasMonitors());
  // ...and the tile's own toggle that follows is swallowed, up to 0.3 s.
  advance(0.28);
  panel.toggle(tile_);
  EXPECT_FALSE(panel.isOpen.get());
  advance(0.02);  // past 0.3 s after the click
  panel.toggle(tile_);
  EXPECT_TRUE(panel.isOpen.get());
}

TEST_F(KeepAwakePanelTest, ClicksElsewhereAndInsideTheirOwnWay) {
  KeepAwakePanel panel;
  panel.toggle(tile_);
  click(true, panel.panel().windowNumber());  // inside: stays open
  EXPECT_TRUE(panel.isOpen.get());
  click(false, std::nullopt, platform::EventType::rightMouseDown);  // another app
  EXPECT_FALSE(panel.isOpen.get());
  EXPECT_FALSE(panel.closedByClick);
  panel.toggle(tile_);  // at once: nothing armed the guard
  EXPECT_TRUE(panel.isOpen.get());
  FloatingPanel* first = &panel.panel();
  panel.close();
  panel.close();
  panel.toggle({900, 0, 40, 60});
  EXPECT_EQ(&panel.panel(), first);
  EXPECT_EQ(panel.panel().anchor(), (base::Rect{900, 0, 40, 60}));
}

TEST_F(KeepAwakePanelTest, ChipLabels) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "∞"},   {1, "1m"},   {15, "15m"}, {59, "59m"},
      {60, "1h"}, {119, "1h"}, {120, "2h"}, {300, "5h"}};
  for (const auto& [minutes, label] : cases)
    EXPECT_EQ(LengthChips::label(minutes), label) << minutes;
}

TEST_F(KeepAwakePanelTest, ChipLooks) {
  const ui::Color tint = ui::Color::blue();
  struct Case {
    bool selected, onTint, hovered;
    ui::Color fill, content;
  };
  const ui::Color primary = ui::Color::primaryLabel();
  const std::vector<Case> cases = {
      {true, true, false, ui::Color::white(), tint},
      {true, true, true, ui::Color::white(), tint},
      {true, false, false, ui::Color::white(), primary},
      {false, true, false, ui::Color::white().withAlpha(0.10), ui::Color::white()},
      {false, true, true, ui::Color::white().withAlpha(0.22), ui::Color::white()},
      {false, false, false, primary.withAlpha(0.10), primary},
      {false, false, true, primary.withAlpha(0.22), primary},
  };
  for (const Case& c : cases) {
    const Chip chip{"15m", c.selected, c.onTint, tint, nullptr};
    EXPECT_EQ(chip.fill(c.hovered), c.fill) << c.selected << c.onTint << c.hovered;
    EXPECT_EQ(chip.content(), c.content) << c.selected << c.onTint;
  }
}

TEST_F(KeepAwakePanelTest, ChipLooksInTheDarkAppearance) {
  // Off the tint the selected chip is a faint white and the text light;
  // on the tint nothing changes.
  const ui::Color tint = ui::Color::blue();
  const ui::Color primary = ui::Color::white(1, 0.85);
  struct Case {
    bool selected, onTint, hovered;
    ui::Color fill, content;
  };
  const std::vector<Case> cases = {
      {true, true, false, ui::Color::white(), tint},
      {true, false, false, ui::Color::white(1, 0.3), primary},
      {false, true, true, ui::Color::white().withAlpha(0.22), ui::Color::white()},
      {false, false, false, primary.withAlpha(0.10), primary},
  };
  for (const Case& c : cases) {
    const Chip chip{"15m", c.selected, c.onTint, tint, nullptr};
    EXPECT_EQ(chip.fill(c.hovered, ui::ColorScheme::dark), c.fill) << c.selected << c.onTint;
    EXPECT_EQ(chip.content(ui::ColorScheme::dark), c.content) << c.selected << c.onTint;
  }
}

TEST_F(KeepAwakePanelTest, TheTilesActOnTheModel) {
  KeepAwakePanel panel;
  KeepAwake& k = panel.keepAwake();
  const KeepAwakeView view{&k, &panel.screenSaver(), &panel, ui::Color::blue()};
  EXPECT_EQ(KeepAwakeView::headerLine(k), "Your Mac sleeps as usual");
  auto tiles = view.tiles();
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].symbol, "cup.and.saucer");
  EXPECT_EQ(tiles[1].detail, "Awake when shut");
  EXPECT_TRUE(KeepAwakeView::isLidTileEnabled());

  tiles[0].pick(30);  // a chip
  EXPECT_EQ(k.idle->minutes, 30);
  EXPECT_TRUE(k.idle->isOn);
  EXPECT_EQ(KeepAwakeView::headerLine(k), "Your Mac stays awake");
  EXPECT_EQ(view.tiles()[0].symbol, "cup.and.heat.waves.fill");
  // A stale tile still stops a running mode, and starts with the model's length.
  tiles[0].toggle();
  EXPECT_FALSE(k.idle->isOn);
  tiles[0].toggle();
  EXPECT_EQ(k.idle.get(), Mode::on(30, now()));

  tiles[1].pick(0);
  EXPECT_TRUE(k.lid->isOn);
  EXPECT_EQ(ModeTile::detailLine(k.lid.get(), "Awake when shut"), "On until turned off");
  EXPECT_EQ(ModeTile::detailLine(k.lid->off(), "Awake when shut"), "Awake when shut");
  view.tiles()[1].toggle();
  EXPECT_FALSE(k.lid->isOn);

  files().systemFiles.clear();  // no grant
  EXPECT_FALSE(KeepAwakeView::isLidTileEnabled());
  EXPECT_EQ(view.tiles()[1].detail, "Needs Wakewell's grant");
}

// Without the grant the lid tile is disabled through the environment: its
// button and its chips do nothing and it is drawn at half opacity, its chips
// at half of that again, while the idle tile beside it acts and stays opaque.
TEST_F(KeepAwakePanelTest, WithoutTheGrantTheLidTileIsDimmedAndInert) {
  KeepAwakePanel panel;
  KeepAwake& k = panel.keepAwake();
  for (const bool granted : {true, false}) {
    SCOPED_TRACE(granted ? "granted" : "no grant");
    if (!granted) files().systemFiles.clear();
    panel.toggle(tile_);
    advance(0.5);
    ui::Window& window = panel.panel();
    const auto clickOn = [&](const std::string& label) {
      const auto found = window.findAccessible(label);
      ASSERT_TRUE(found) << label;
      window.click(found->center(), true);
      advance(0.5);
    };
    clickOn("Lid closed, off");
    EXPECT_EQ(k.lid->isOn, granted);
    if (granted) k.stopLid();
    advance(0.5);
    clickOn("5h");  // the lid tile's own length
    EXPECT_EQ(k.lid->isOn, granted);
    if (granted) k.stopLid();
    clickOn("While idle, off");
    EXPECT_TRUE(k.idle->isOn);
    k.stopIdle();
    advance(0.5);
    const std::string dump = panel.panel().hosting().layoutDump();
    EXPECT_EQ(drawnOpacity(dump, "Lid closed"), granted ? 1 : 0.5) << dump;
    EXPECT_EQ(drawnOpacity(dump, "5h"), granted ? 1 : 0.25) << dump;
    EXPECT_EQ(drawnOpacity(dump, "15m"), 1) << dump;
    panel.close();
    advance(0.5);
  }
}

// The content is given the tool's tint when the panel is made and keeps it:
// a tint set for a later opening is not drawn, also once a mode changes.
TEST_F(KeepAwakePanelTest, TheContentKeepsTheTintItWasMadeWith) {
  KeepAwakePanel panel;
  panel.tint = ui::Color::blue();
  panel.toggle(tile_);
  panel.keepAwake().startIdle(0);
  advance(0.5);
  const auto tileFills = [&] {
    panel.panel().hosting().layoutSubtreeIfNeeded();
    const std::string dump = panel.panel().hosting().layoutDump();
    static const std::regex kTile(R"(RoundedRectangle \[[\d.]+, [\d.]+, 170, [\d.]+\][^\n]*)");
    std::vector<std::string> fills;
    for (std::sregex_iterator m(dump.begin(), dump.end(), kTile), end; m != end; ++m)
      fills.push_back(m->str());
    return fills;
  };
  const auto first = tileFills();
  ASSERT_FALSE(first.empty());
  panel.close();
  panel.tint = ui::Color::red();
  panel.toggle(tile_);
  panel.keepAwake().stopIdle();
  panel.keepAwake().startIdle(0);
  advance(0.5);
  EXPECT_EQ(tileFills(), first);
}

// A timed mode started while the panel is open adds the time-left bar: the
// panel grows by it at once, above the same tile, and keeps its padding.
TEST_F(KeepAwakePanelTest, ThePanelTakesItsContentsSizeWhenATimedModeStartsWhileOpen) {
  KeepAwakePanel panel;
  panel.toggle(tile_);
  advance(0.5);
  const base::Rect before = panel.panel().frame();
  panel.keepAwake().startIdle(60);
  advance(0.5);
  const base::Rect after = panel.panel().frame();
  EXPECT_DOUBLE_EQ(after.height(), before.height() + 10);  // 5 above the bar, 3, 2 spacing
  EXPECT_EQ(after.size, panel.panel().hosting().fittingSize());
  EXPECT_DOUBLE_EQ(after.minY(), before.minY());  // still 8 points above the tile
  EXPECT_DOUBLE_EQ(after.midX(), before.midX());
  // Nothing is centred in spare room: the header keeps its 14-point inset
  // once the window lays its content out for display.
  panel.panel().hosting().layoutSubtreeIfNeeded();
  const std::string dump = panel.panel().hosting().layoutDump();
  const std::size_t title = dump.find("\"Keep Awake\"");
  ASSERT_NE(title, std::string::npos) << dump;
  const std::size_t from = dump.rfind('\n', title) + 1;
  const std::string line = dump.substr(from, title - from);
  EXPECT_NE(line.find("Text [16, 14,"), std::string::npos) << dump;
  panel.keepAwake().stopIdle();
  advance(0.5);
  EXPECT_EQ(panel.panel().frame(), before);
}

TEST_F(KeepAwakePanelTest, TimeLeftRunsFromFullToEmpty) {
  const base::Date start = now();
  const base::Date end = start.adding(base::Seconds(3600));
  const std::vector<std::pair<double, double>> cases = {
      {-10, 1}, {0, 1}, {1800, 0.5}, {3600, 0}, {4000, 0}};
  for (const auto& [at, fraction] : cases)
    EXPECT_DOUBLE_EQ(TimeLeftBar::fraction(start, end, start.adding(base::Seconds(at))), fraction)
        << at;
  // A stored mode that ends where it starts.
  for (const auto& [at, fraction] :
       std::vector<std::pair<double, double>>{{-10, 1}, {0, 1}, {10, 0}})
    EXPECT_DOUBLE_EQ(TimeLeftBar::fraction(start, start, start.adding(base::Seconds(at))), fraction)
        << at;
}

// A step changes the floor by exactly 5 and saves it, neither rounding nor
// clamping it: the buttons' enabled state alone keeps the floor in bounds
// (minus above 5, plus below 50), and a disabled button does nothing.
TEST_F(KeepAwakePanelTest, EachEnabledStepChangesTheFloorByExactlyFive) {
  struct Case {
    std::int64_t stored;
    const char* button;
    std::int64_t after;
  };
  const std::vector<Case> cases = {
      {20, "minus", 15},
      {20, "plus", 25},
      {10, "minus", 5},
      {45, "plus", 50},
      // Off the 5-point grid (a floor written elsewhere, loaded as it is).
      {47, "plus", 52},
      {8, "minus", 3},
      {6, "minus", 1},
      {49, "plus", 54},
      // At the ends the button is disabled.
      {5, "minus", 5},
      {50, "plus", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + c.button);
    defaults().set("keepAwakeBatteryFloor", c.stored);
    KeepAwakePanel panel;
    ASSERT_EQ(panel.keepAwake().batteryFloor.get(), c.stored);
    panel.toggle(tile_);
    advance(0.5);
    ui::HostingView& hosting = panel.panel().hosting();
    const auto button = symbolFrame(hosting.layoutDump(), c.button);
    ASSERT_TRUE(button);
    panel.panel().click(hosting.convertToScreen(*button).mid(), true);
    advance(0.5);
    EXPECT_EQ(panel.keepAwake().batteryFloor.get(), c.after);
    EXPECT_EQ(defaults().integer("keepAwakeBatteryFloor"), c.after);
    panel.close();
    advance(0.5);
  }
}

TEST_F(KeepAwakePanelTest, TheGlyphShowsTheFloor) {
  const std::vector<std::tuple<std::int64_t, double, ui::Color>> cases = {
      {5, 2, ui::Color::red()},
      {10, 2, ui::Color::red()},
      {20, 4, ui::Color::red()},
      {25, 5, ui::Color::orange()},
      {50, 10, ui::Color::orange()}};
  for (const auto& [floor, width, colour] : cases) {
    const double level = static_cast<double>(floor) / 100;
    EXPECT_DOUBLE_EQ(BatteryGlyph::fillWidth(level), width) << floor;
    EXPECT_EQ(BatteryGlyph::fillColor(level), colour) << floor;
  }
}

}  // namespace
}  // namespace strandle
