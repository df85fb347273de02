// The tip's view and window: the text column that wraps at 230 points, the
// panel's placing (a move alone does no content or shadow work), and its
// fades, where a fade-out orders the panel out only if no fade came after.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>

#include "panelkit/tip_panel.h"
#include "panelkit/tip_view.h"
#include "tips_fixture.h"
#include "ui/hosting_view.h"

namespace strandle {
namespace {

// The frame "[x, y, w, h]" of the first dump line that contains `needle`.
base::Rect frameOfLine(const std::string& dump, const std::string& needle) {
  const std::size_t at = dump.find(needle);
  if (at == std::string::npos) return base::Rect::null();
  const std::size_t start = dump.rfind('\n', at) + 1;
  const std::string line = dump.substr(start, dump.find('\n', at) - start);
  std::smatch m;
  static const std::regex kFrame(R"(\[([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\])");
  if (!std::regex_search(line, m, kFrame)) return base::Rect::null();
  return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

class TipViewTest : public SimulatedScreenTest {
 protected:
  // The tip laid out at its fitting size, as the controller shows it.
  std::string layout(BarTip tip) {
    ui::HostingView hosting(TipView{tip}.body());
    const base::Size size = hosting.fittingSize();
    hosting.setFrame({0, 0, size.width, size.height});
    hosting.layoutSubtreeIfNeeded();
    return hosting.layoutDump();
  }
};

TEST_F(TipViewTest, ALongTextWrapsInAColumnOfAtMost230Points) {
  start();
  const std::string dump = layout(BarTip::favorites);
  const base::Rect column = frameOfLine(dump, "WrappedColumn");
  const base::Rect title = frameOfLine(dump, "\"Favorites\"");
  const base::Rect text = frameOfLine(dump, "\"Apps and folders to open quickly.");
  const base::Rect note = frameOfLine(dump, "\"You can turn off tips in Settings\"");
  // As wide as its longest wrapped line, within 230 points.
  EXPECT_LE(column.width(), TipView::kColumnWidth) << dump;
  EXPECT_GT(column.width(), TipView::kColumnWidth - 40) << dump;
  EXPECT_LE(text.width(), column.width()) << dump;
  // The text takes two lines or more; the title and the note keep one each.
  EXPECT_GT(text.height(), 1.8 * title.height()) << dump;
  EXPECT_LT(note.height(), 1.5 * title.height()) << dump;
  EXPECT_GT(note.minY(), text.maxY()) << dump;
}

TEST_F(TipViewTest, AShortTipIsOnlyAsWideAsItsWidestLine) {
  start();
  const std::string dump = layout(BarTip::pinnedApps);
  const base::Rect column = frameOfLine(dump, "WrappedColumn");
  const base::Rect text = frameOfLine(dump, "\"The apps you pinned to the Dock.\"");
  const base::Rect note = frameOfLine(dump, "\"You can turn off tips in Settings\"");
  EXPECT_LT(column.width(), TipView::kColumnWidth) << dump;
  EXPECT_GE(column.width(), text.width()) << dump;
  EXPECT_GE(column.maxX(), note.maxX()) << dump;
  // The badge, 9 points, the column; 11 and 14 points of inset at the sides.
  const base::Rect badge = frameOfLine(dump, "width=22 height=22");
  EXPECT_EQ(badge.minX(), 11) << dump;
  EXPECT_EQ(badge.minY(), 10) << dump;
  EXPECT_EQ(column.minX(), badge.maxX() + 9) << dump;
}

class TipPanelTest : public SimulatedScreenTest {};

TEST_F(TipPanelTest, PlacingMovesTheWindowAndResizesTheContentOnlyForANewSize) {
  start();
  TipPanel panel;
  panel.place({100, 100, 260, 90});
  EXPECT_EQ(panel.frame(), (base::Rect{100, 100, 260, 90}));
  EXPECT_EQ(panel.hosting().frame(), (base::Rect{0, 0, 260, 90}));
  const int shadows = panel.shadowInvalidations();
  EXPECT_EQ(shadows, 1);

  panel.place({100, 100, 260, 90});  // unchanged: nothing
  EXPECT_EQ(panel.shadowInvalidations(), shadows);
  panel.place({300, 40, 260, 90});  // a move alone
  EXPECT_EQ(panel.frame(), (base::Rect{300, 40, 260, 90}));
  EXPECT_EQ(panel.hosting().frame(), (base::Rect{0, 0, 260, 90}));
  EXPECT_EQ(panel.shadowInvalidations(), shadows);
  panel.place({300, 40, 200, 70});
  EXPECT_EQ(panel.hosting().frame(), (base::Rect{0, 0, 200, 70}));
  EXPECT_EQ(panel.shadowInvalidations(), shadows + 1);
}

TEST_F(TipPanelTest, FadesInOver018SecondsAndOutOver012) {
  start();
  TipPanel panel;
  panel.fadeIn();
  EXPECT_TRUE(panel.isVisible());
  advance(0.09);
  EXPECT_GT(panel.alphaValue(), 0);
  EXPECT_LT(panel.alphaValue(), 1);
  advance(0.09);
  EXPECT_EQ(panel.alphaValue(), 1);

  panel.fadeOut();
  advance(0.11);
  EXPECT_TRUE(panel.isVisible());
  advance(0.01);
  EXPECT_EQ(panel.alphaValue(), 0);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(panel.fade(), 2);
}

// The fade follows the display: on a 120 Hz screen every frame of the fade
// shows a new alpha, none repeats the one before.
TEST_F(TipPanelTest, OnA120HzDisplayTheFadeStepsOnEveryFrame) {
  start(R"({"displays": [{"id": 1, "frame": [0, 0, 1440, 900], "refresh": 120}]})");
  TipPanel panel;
  panel.place({300, 40, 260, 90});
  panel.fadeIn();
  // Looked at half way between two frames.
  advance(0.5 / 120);
  double before = panel.alphaValue();
  for (int frame = 1; frame <= 20; ++frame) {
    advance(1.0 / 120);
    EXPECT_GT(panel.alphaValue(), before) << "frame " << frame;
    before = panel.alphaValue();
  }
  advance(0.01);
  EXPECT_EQ(panel.alphaValue(), 1);
}

TEST_F(TipPanelTest, AFadeInBeforeTheFadeOutEndsKeepsThePanelShown) {
  start();
  TipPanel panel;
  panel.fadeIn();
  advance(0.2);
  panel.fadeOut();
  advance(0.06);
  panel.fadeIn();
  advance(0.3);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.alphaValue(), 1);
}

TEST_F(TipPanelTest, OfTwoFadeOutsOnlyTheSecondOrdersThePanelOut) {
  start();
  TipPanel panel;
  panel.fadeIn();
  advance(0.2);
  panel.fadeOut();
  advance(0.06);
  panel.fadeOut();
  advance(0.07);  // the first one's time is up
  EXPECT_TRUE(panel.isVisible());
  advance(0.06);
  EXPECT_FALSE(panel.isVisible());
}

TEST_F(TipPanelTest, AFadeOutEndingAfterThePanelIsGoneDoesNothing) {
  start();
  auto panel = std::make_unique<TipPanel>();
  panel->fadeIn();
  panel->fadeOut();
  panel.reset();
  advance(0.5);
}

}  // namespace
}  // namespace strandle
