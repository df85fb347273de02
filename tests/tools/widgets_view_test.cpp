// The widgets panel's content: widgets grouped per display in panel order,
// the messages of its waiting, empty and permission states, and the size the
// panel takes for them.

#include "tools/widgets_view.h"

#include "panelkit/floating_panel.h"
#include "tools/keep_awake_fixture.h"
#include "tools/widget_controller.h"
#include "ui/dump_subtree.h"

namespace strandle {
namespace {

// Finishes without waiting, so the first pass completes within the 0.1 s the test allows and the
// panel can show.
base::Task<std::vector<WidgetEntry>> nothingListed() {
  co_return std::vector<WidgetEntry>{};
}

base::Task<std::vector<WidgetEntry>> oneSmallWidget() {
  co_return std::vector<WidgetEntry>{{7, {40, 40, 170, 170}, "Clock", std::nullopt}};
}

class WidgetsViewTest : public KeepAwakeFixture {
 protected:
  WidgetsViewTest()
      : KeepAwakeFixture(R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
                                          {"id": 2, "frame": [1512, 0, 1920, 1080]}]})") {}

  static DesktopWidget at(std::uint32_t id, base::Rect frame) {
    return {id, frame, "W", std::nullopt, std::nullopt};
  }
  // Keeps one inner vector per group, so a single comparison covers the order of the groups and of
  // the widgets in each.
  static std::vector<std::vector<std::uint32_t>> ids(
      const std::vector<std::vector<DesktopWidget>>& groups) {
    std::vector<std::vector<std::uint32_t>> out;
    for (const auto& g : groups) {
      out.emplace_back();
      for (const auto& w : g) out.back().push_back(w.id);
    }
    return out;
  }
};

TEST_F(WidgetsViewTest, WidgetsAreGroupedByTheDisplayUnderTheirCentreLeftmostFirst) {
  // The displays meet at x = 1512. Widget 3 starts at 1500 but is centred at 1550, so it joins
  // display 2; widget 4, centred at -815, gets a group of its own. Leftmost first applies to the
  // groups only: 2 stays before 5 although 5 lies further left, and 1 before 3.
  const std::vector<DesktopWidget> widgets = {
      at(1, {1600, 40, 170, 170}),  // display 2
      at(2, {200, 40, 170, 170}),   // display 1
      at(3, {1500, 40, 100, 100}),  // centre on display 2, left edge on display 1
      at(4, {-900, 40, 170, 170}),  // on no display
      at(5, {20, 400, 170, 170})};  // display 1
  using Groups = std::vector<std::vector<std::uint32_t>>;
  EXPECT_EQ(ids(WidgetsView::displayGroups(widgets)), (Groups{{4}, {2, 5}, {1, 3}}));
}

TEST_F(WidgetsViewTest, TheMessageSaysWhyNothingIsShown) {
  using Lines = std::vector<std::string>;
  // The first argument is whether a pass has completed, the second whether Screen Recording is
  // granted.
  EXPECT_EQ(WidgetsView::message(false, true), Lines{"Looking for widgets…"});
  EXPECT_EQ(WidgetsView::message(true, true),
            (Lines{"No widgets on the desktop", "Choose Edit Widgets to add some."}));
  // A desk listed without Screen Recording is empty too, so the second line has to name the
  // permission instead of suggesting Edit Widgets.
  EXPECT_EQ(WidgetsView::message(true, false),
            (Lines{"No widgets on the desktop", "Strandle needs Screen Recording to show them."}));
}

TEST_F(WidgetsViewTest, TheEmptyPanelIsTheHeaderAndTheMessageBlock) {
  WidgetController c({[] { return nothingListed(); }, nullptr, nullptr, nullptr});
  c.toggle({600, 0, 40, 60});
  advance(0.1);
  ASSERT_TRUE(c.panel().isVisible());
  // 14 of padding round a 30-point header, 12 of spacing and the 320 × 80 block.
  EXPECT_EQ(c.panel().frame().size, base::Size(348, 150));
}

TEST_F(WidgetsViewTest, WithOneSmallWidgetTheEditPillKeepsItsTitleOnOneLine) {
  WidgetController c({[] { return oneSmallWidget(); }, nullptr, nullptr, nullptr});
  c.toggle({600, 0, 40, 60});
  advance(0.1);
  const std::string dump = c.panel().hosting().layoutDump();
  // The subtree is picked by its whole first line, frame included. Its width is 56 + 8 + 16 + 8 +
  // 117 = 205, and the pill's 117 is 11 + 11 + 5 + 79 + 11. The title's height of 15.75, the same
  // as that of Widgets, shows that it did not wrap.
  EXPECT_EQ(ui::dumpSubtree(dump, "HStack [14, 14, 205, 30] spacing=8"),
            "HStack [14, 14, 205, 30] spacing=8\n"
            "  Padding [14, 21.12, 56, 15.75] top=0 leading=4 bottom=0 trailing=0\n"
            "    Text [18, 21.12, 52, 15.75] \"Widgets\" font=13 semibold color=#000000D9\n"
            "  Spacer [78, 29, 16, 0]\n"
            "  Overlay [102, 14, 117, 30]\n"
            "    Background [102, 14, 117, 30] label=\"Edit Widgets\" help=\"Add, remove and move "
            "widgets on the desktop\"\n"
            "      Material [102, 14, 117, 30] Capsule regular\n"
            "      Background [102, 14, 117, 30]\n"
            "        Capsule [102, 14, 117, 30] continuous fill=#00000000\n"
            "        Frame [102, 14, 117, 30] height=30\n"
            "          Padding [102, 21.12, 117, 15.75] top=0 leading=11 bottom=0 trailing=11\n"
            "            HStack [113, 21.12, 95, 15.75] spacing=5\n"
            "              Symbol [113, 23.5, 11, 11] \"plus\" font=11 bold\n"
            "              Text [129, 21.12, 79, 15.75] \"Edit Widgets\" font=13 medium "
            "color=#000000D9\n");
  // The 205-point header is wider than the 170-point widget and sets the width: 205 + 2 × 14 =
  // 233. The height is 14 + 30 + 12 + 170 + 14 = 240.
  EXPECT_EQ(c.panel().frame().size, base::Size(233, 240));
}

}  // namespace
}  // namespace strandle
