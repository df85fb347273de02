// The stack panel laid out, checked through its layout dump: the header's
// folder name takes what the sort and layout buttons leave, with the sort
// title on one line, and list rows give names the room up to their dates.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>

#include "panelkit/floating_panel.h"
#include "stacks/stacks_fixture.h"
#include "ui/dump_subtree.h"

namespace strandle {
namespace {

// Lays out the open stack panel on a simulated Mac and compares its layout dump, a text tree of
// views with their frames, with expected text and numbers. The tests open a stack, advance the
// simulated time so that the panel settles, then read the dump or send clicks, drags and wheel
// turns to the panel. Dump frames count y downwards from the panel's top, while the pointer and
// menus use screen points with y upwards, so tests that go from one to the other must convert.
// Menus are checked through the simulator's growing lists of what was shown and where.
class StackLayoutTest : public StacksTest {};

// The dump without the lines of relative dates, which read the clock.
std::string withoutDates(const std::string& dump) {
  // Lines are kept with their newline, so the result can be compared with text that ends each line
  // in one. In the row checked below, the date's own line goes but the 128-point frame around it
  // stays, which still pins the width of the column.
  std::string out;
  std::size_t at = 0;
  while (at < dump.size()) {
    const std::size_t end = dump.find('\n', at);
    const std::string line = dump.substr(at, end - at + 1);
    if (line.find("today,") == std::string::npos) out += line;
    // A last line without a newline moves the position to the end, which stops the loop.
    at = end == std::string::npos ? dump.size() : end + 1;
  }
  return out;
}

TEST_F(StackLayoutTest, TheHeaderAndTheRowsGiveTheirTextsTheRoomBeforeTheSpacers) {
  const std::string folder = mac_->home() + "/Quarterly Reports 2026 Northwind";
  fs::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the three bytes are on disk before
  // the folder is listed. They are the "3 bytes" expected in the row.
  std::ofstream(folder + "/Northwind quarterly revenue summary final.pdf") << "abc";
  std::ofstream(folder + "/notes.txt") << "abc";
  // Modified when the simulated Mac's clock starts, so the row's date is named "today".
  using namespace std::chrono;
  const sys_seconds clockStart = sys_days{year{2026} / 12 / 14} + hours{9};
  // File times use their own clock, so the system time has to be converted before it can be set.
  const auto start = file_clock::from_sys(clockStart);
  for (const auto& entry : fs::directory_iterator(folder)) fs::last_write_time(entry.path(), start);
  stacks().toggle(
      StackItem{FileURL::fromPath(folder, true), StackArrangement::dateModified, StackLayout::list},
      {600, 0, 60, 60});
  advance(0.5);
  const std::string dump = stacks().panel()->hosting().layoutDump();
  // The widths add up to the full 476 points: 249 for the folder, 0 for the spacer, 131 for the
  // sort button, 72 for the layout buttons and three gaps of 8. The spacer at 0 shows that the
  // folder name got what was left.
  EXPECT_EQ(
      ui::dumpSubtree(dump, "HStack [14, 14, 476, 30] spacing=8"),
      "HStack [14, 14, 476, 30] spacing=8\n"
      "  Overlay [14, 14, 249, 30] label=\"Open Quarterly Reports 2026 Northwind in Finder\" "
      "help=\"Open in Finder\"\n"
      "    Background [14, 14, 249, 30]\n"
      "      Material [14, 14, 249, 30] Capsule regular\n"
      "      Background [14, 14, 249, 30]\n"
      "        Capsule [14, 14, 249, 30] continuous fill=#00000000\n"
      "        Frame [14, 14, 249, 30] height=30\n"
      "          Padding [14, 19, 249, 20] top=0 leading=7 bottom=0 trailing=11\n"
      "            HStack [21, 19, 231, 20] spacing=6\n"
      "              Frame [21, 19, 20, 20] width=20 height=20\n"
      "                Image [21, 19, 20, 20] bitmap=64x64\n"
      "              Text [47, 21.12, 190, 15.75] \"Quarterly Reports 2026 Northwind\" font=13 "
      "semibold color=#000000D9 lines=1\n"
      "              Symbol [243, 24.5, 9, 9] \"arrow.up.forward\" font=9 bold\n"
      "  Spacer [271, 29, 0, 0]\n"
      "  Overlay [279, 14, 131, 30] label=\"Sort By Date Modified\"\n"
      "    Background [279, 14, 131, 30]\n"
      "      Material [279, 14, 131, 30] Capsule regular\n"
      "      Background [279, 14, 131, 30]\n"
      "        Capsule [279, 14, 131, 30] continuous fill=#00000000\n"
      "        Frame [279, 14, 131, 30] height=30\n"
      "          Padding [279, 21.62, 131, 14.75] top=0 leading=11 bottom=0 trailing=11\n"
      "            HStack [290, 21.62, 109, 14.75] spacing=5\n"
      "              Symbol [290, 24, 10, 10] \"arrow.up.arrow.down\" font=10 semibold\n"
      "              Text [305, 21.62, 81, 14.75] \"Date Modified\" font=12 medium "
      "color=#000000D9\n"
      "              Symbol [391, 25, 8, 8] \"chevron.down\" font=8 bold\n"
      "  Background [418, 14, 72, 30]\n"
      "    Material [418, 14, 72, 30] Capsule regular\n"
      "    Padding [418, 14, 72, 30] 2\n"
      "      HStack [420, 16, 68, 26] spacing=0\n"
      "        Frame [420, 16, 34, 26] label=\"View as Grid\" help=\"Grid\" width=34 height=26\n"
      "          Symbol [431, 23, 12, 12] \"square.grid.2x2\" font=12 semibold\n"
      "        Background [454, 16, 34, 26] label=\"View as List\" help=\"List\"\n"
      "          Capsule [454, 16, 34, 26] shadow=#0000001F/1.5 continuous fill=#FFFFFFE6\n"
      "          Frame [454, 16, 34, 26] width=34 height=26\n"
      "            Symbol [465, 23, 12, 12] \"list.bullet\" font=12 semibold\n");
  // From 24 the row runs through a 20-point icon, a 208-point name, an 8-point spacer, 128 for the
  // date and 60 for the size, with four gaps of 8, and ends at 480. The name is too long for its
  // 208 points and is shortened in the middle, so its ending stays visible. The size sits at the
  // right edge of its column: 441 + 39 = 480.
  EXPECT_EQ(withoutDates(ui::dumpSubtree(dump, "HStack [24, 89, 456, 20] spacing=8")),
            "HStack [24, 89, 456, 20] spacing=8\n"
            "  Frame [24, 89, 20, 20] width=20 height=20\n"
            "    Image [24, 89, 20, 20] bitmap=64x64\n"
            "  Text [52, 91.62, 208, 14.75] \"Northwind quarterly revenue summary final.pdf\" "
            "font=12 color=#000000D9 lines=1 truncation=middle\n"
            "  Spacer [268, 99, 8, 0]\n"
            "  Frame [284, 92.25, 128, 13.5] width=128\n"
            "  Frame [420, 92.25, 60, 13.5] width=60\n"
            "    Text [441, 92.25, 39, 13.5] \"3 bytes\" font=11 color=#00000080\n");
}

// How many lines of `dump` hold `needle`.
std::size_t linesWith(const std::string& dump, const std::string& needle) {
  std::size_t count = 0;
  // Searching goes on one character after each hit, so this counts occurrences; the number equals
  // that of lines as long as the needle appears once per line.
  for (std::size_t at = dump.find(needle); at != std::string::npos; at = dump.find(needle, at + 1))
    ++count;
  return count;
}

TEST_F(StackLayoutTest, ALongStackBuildsTheCellsInViewAndTheWheelBringsTheRest) {
  for (int i = 0; i < 500; ++i) {
    char name[32];
    // Zero padding makes the order by name the same as the order by number, so file 000 is first
    // and file 499 last.
    std::snprintf(name, sizeof name, "file %03d.txt", i);
    makeFile(name);
  }
  open();
  advance(0.5);
  FloatingPanel& panel = *stacks().panel();
  std::string dump = panel.hosting().layoutDump();
  // 430 points show, and 100 more are built: six rows of five cells.
  EXPECT_EQ(linesWith(dump, "help=\"file "), 30u) << dump;
  EXPECT_NE(dump.find("help=\"file 000.txt\""), std::string::npos);
  // The last file must have no cell yet, or the panel would be building the whole listing up
  // front.
  EXPECT_EQ(dump.find("help=\"file 499.txt\""), std::string::npos);

  const base::Rect frame = panel.frame();
  // The wheel turns 100 points above the panel's bottom edge, inside the scrolling area. A hundred
  // rows are far shorter than a million points, so the scroll has to stop at the end of the
  // listing instead of running past it.
  panel.scrollWheel({frame.midX(), frame.minY() + 100}, 0, -1e6);
  advance(0.1);
  dump = panel.hosting().layoutDump();
  EXPECT_NE(dump.find("help=\"file 499.txt\""), std::string::npos) << dump;
  // Cells that leave the view are dropped again, which keeps the number built small wherever the
  // user scrolls.
  EXPECT_EQ(dump.find("help=\"file 000.txt\""), std::string::npos);
}

TEST_F(StackLayoutTest, TheSortMenuDropsDownUnderTheButtonOnALeftOrARightClick) {
  const std::string folder = mac_->home() + "/Reports";
  fs::create_directories(folder);
  std::ofstream(folder + "/notes.txt") << "abc";
  stacks().toggle(
      StackItem{FileURL::fromPath(folder, true), StackArrangement::dateModified, StackLayout::list},
      {600, 0, 60, 60});
  advance(0.5);
  FloatingPanel& panel = *stacks().panel();
  const std::string dump = panel.hosting().layoutDump();
  const auto at = dump.find("label=\"Sort By Date Modified\"");
  ASSERT_NE(at, std::string::npos) << dump;
  double x = 0, y = 0, w = 0, h = 0;
  // In a dump line the frame stands before the label, so the nearest bracket to the left of the
  // label opens the button's own frame. All four numbers must be read before they are used.
  ASSERT_EQ(std::sscanf(dump.c_str() + dump.rfind('[', at), "[%lf, %lf, %lf, %lf]", &x, &y, &w, &h),
            4);
  const base::Rect window = panel.frame();
  // Turns the dump's frame into screen points by measuring down from the window's top. A frame of
  // [279, 14, 131, 30] has its centre 344.5 right of the window's left edge and 29 below its top;
  // the menu corner below then lies 279 right and 14 + 30 + 4 = 48 down.
  const base::Point centre{window.minX() + x + w / 2, window.maxY() - y - h / 2};
  // The menu's top-left corner 4 pt below the button's bottom-left corner
  // (screen coordinates, y up), wherever the pointer is.
  const base::Point corner{window.minX() + x, window.maxY() - (y + h) - 4};
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "right click" : "left click");
    // The pointer is put off the centre, so a menu that opened at the pointer or at the click
    // would miss the expected corner.
    mac_->movePointer({centre.x + 20, centre.y + 3});
    // Counted anew in each pass, because the list still holds the menu from the pass before.
    const std::size_t shown = mac_->menuLocations().size();
    if (right)
      ASSERT_TRUE(panel.rightClick(centre, true));
    else
      ASSERT_TRUE(panel.click(centre, true));
    ASSERT_EQ(mac_->menuLocations().size(), shown + 1);
    EXPECT_EQ(mac_->menusShown().back().front(), "Name");
    EXPECT_DOUBLE_EQ(mac_->menuLocations().back().x, corner.x);
    EXPECT_DOUBLE_EQ(mac_->menuLocations().back().y, corner.y);
  }
}

TEST_F(StackLayoutTest, TheSortMenuOpensAtThePressAndAReleaseOffTheButtonKeepsItOpened) {
  makeFile("notes.txt");
  open();
  advance(0.5);
  FloatingPanel& panel = *stacks().panel();
  // The label includes the current order, which is by name for a stack opened by the fixture.
  const auto button = panel.findAccessible("Sort By Name");
  ASSERT_TRUE(button);
  const base::Point centre = button->center();
  const std::size_t shown = mac_->menusShown().size();
  // Press and release are sent separately here, so the check that follows sees the state while the
  // button is still down.
  ASSERT_TRUE(panel.mouseDown(centre, ui::MouseButton::left, true));
  ASSERT_EQ(mac_->menusShown().size(), shown + 1) << "shown while the button is held";
  EXPECT_EQ(mac_->menusShown().back().front(), "Name");
  // Released well away from the button: nothing more opens.
  const base::Point away{centre.x - 120, centre.y - 200};
  panel.mouseDragged(away);
  panel.mouseUp(away);
  // Still one more than before the press: neither the drag nor the release opened a second menu.
  EXPECT_EQ(mac_->menusShown().size(), shown + 1);
}

TEST_F(StackLayoutTest, TheLayoutThumbSlidesFromTheOldSegmentToTheNewOne) {
  open();
  // Fixes the starting segment, so the slide runs from grid to list whatever layout the stack
  // opened with.
  stacks().setLayout(StackLayout::grid);
  advance(0.5);
  // Returns two x positions, laid out first and drawn second. The dump names a matched frame while
  // the thumb is moving; when there is none, the laid-out x stands for both. The thumb is found by
  // its shadow, which the capsule behind the chosen segment carries.
  auto thumb = [&] {
    // The thumb's capsule: where it is laid out, and where it is drawn now.
    const std::string line = ui::dumpSubtree(stacks().panel()->hosting().layoutDump(true),
                                             "shadow=#0000001F/1.5 continuous");
    const std::regex frames(R"(Capsule \[([-\d.]+),.*matched=\[([-\d.]+),)");
    std::smatch m;
    if (std::regex_search(line, m, frames)) return std::pair{std::stod(m[1]), std::stod(m[2])};
    const std::regex laidOut(R"(Capsule \[([-\d.]+),)");
    EXPECT_TRUE(std::regex_search(line, m, laidOut)) << line;
    return std::pair{std::stod(m[1]), std::stod(m[1])};
  };
  const double gridX = thumb().first;
  EXPECT_EQ(thumb().second, gridX) << "at rest the thumb is drawn where it is laid out";
  stacks().setLayout(StackLayout::list);
  // A short step that catches the slide midway. The layout has already jumped to the list segment,
  // while the drawn position is still between the two.
  advance(0.05);
  const auto [listX, drawnX] = thumb();
  // The segments are 34 points wide and touch, so the laid-out x moves by more than 30.
  EXPECT_GT(listX, gridX + 30);
  EXPECT_GT(drawnX, gridX);
  EXPECT_LT(drawnX, listX - 5) << "still on its way from the grid segment";
  // Long enough for the slide to finish, after which the drawn x must match the laid-out one
  // exactly.
  advance(1);
  EXPECT_EQ(thumb().second, listX);
}

}  // namespace
}  // namespace strandle
