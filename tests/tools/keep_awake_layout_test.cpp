// The keep-awake panel's layout, checked through its layout dump: the
// header keeps its state line on one line beside the spacer, on the title's baseline, and the panel
// is as tall as everything it holds.

#include <gtest/gtest.h>

#include <functional>

#include "panelkit/floating_panel.h"
#include "tools/keep_awake_fixture.h"
#include "tools/keep_awake_panel.h"
#include "ui/dump_subtree.h"

namespace strandle {
namespace {

// Each case puts the panel's own model into a state, opens the panel and compares the header's
// part of the layout dump with an exact text. The same dump then shows whether a frame reaches
// beyond the panel's size.
struct HeaderCase {
  const char* name;
  std::function<void(KeepAwake&)> setUp;
  const char* header;
};

// The spacer takes what the texts leave of the 348 points: 77 + 8 + 125 + 8 + 130, or 77 + 8 + 140
// + 8 + 115, so the state line ends at 364 both times.
const HeaderCase kHeaderCases[] = {
    {"BothModesOff", [](KeepAwake&) {},
     "Padding [14, 14, 352, 15.75] top=0 leading=2 bottom=0 trailing=2\n"
     "  HStack [16, 14, 348, 15.75] spacing=8\n"
     "    Text [16, 14, 77, 15.75] \"Keep Awake\" font=13 semibold color=#000000D9\n"
     "    Spacer [101, 26.59, 125, 0]\n"
     "    Text [234, 15.94, 130, 13.5] \"Your Mac sleeps as usual\" font=11 color=#00000080\n"},
    {"IdleModeOnForAnHour", [](KeepAwake& k) { k.startIdle(60); },
     "Padding [14, 14, 352, 15.75] top=0 leading=2 bottom=0 trailing=2\n"
     "  HStack [16, 14, 348, 15.75] spacing=8\n"
     "    Text [16, 14, 77, 15.75] \"Keep Awake\" font=13 semibold color=#000000D9\n"
     "    Spacer [101, 26.59, 140, 0]\n"
     "    Text [249, 15.94, 115, 13.5] \"Your Mac stays awake\" font=11 color=#00000080\n"},
};

// The fixture already derives from testing::Test; TestWithParam would bring in a second Test base.
class KeepAwakeLayoutTest : public KeepAwakeFixture,
                            public testing::WithParamInterface<HeaderCase> {};

TEST_P(KeepAwakeLayoutTest, TheHeaderTakesOneLineAndThePanelHoldsEverything) {
  KeepAwakePanel panel;
  GetParam().setUp(panel.keepAwake());
  panel.toggle({400, 0, 40, 60});
  advance(0.01);
  const std::string dump = panel.panel().hosting().layoutDump();
  // The prefix leaves out the height, so a header of another height is still found and shows as a
  // text difference.
  EXPECT_EQ(ui::dumpSubtree(dump, "Padding [14, 14, 352,"), GetParam().header);
  const base::Size size = panel.panel().frame().size;
  EXPECT_EQ(size.width, 380);
  EXPECT_EQ(ui::framesOutside(dump, size.width, size.height), "") << dump;
}

// These become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, KeepAwakeLayoutTest, testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace strandle
