// A file drag resting on app tiles: the app under it comes forward, and the
// apps brought forward before go back the way they came (hidden again,
// minimised again) when the drag rests on another tile. One record per
// drag: a new drag starts afresh without putting anything back.

#include <gtest/gtest.h>

#include "model/desk_with_spaces.h"
#include "platform/pasteboards.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

class DragRestTest : public DeskTest {
 protected:
  // The system's part of a new drag of a file: the drag pasteboard changes.
  void newDrag() {
    auto& board = platform::Platform::current().pasteboards().named(platform::kDragPasteboard);
    board.clearContents();
    const std::string url = "file:///Users/me/report.txt";
    board.writeItems({{{"public.file-url", platform::PlistData(url.begin(), url.end())}}});
  }
  // The drag enters the app's tile and rests there, long enough for a rise
  // and a show flight to end.
  void rest(const std::string& id) {
    const Tile t = tile(id);
    store().beginDragSession(t.item);
    store().dragHover(t.item, t.groupPtr(), base::Rect{10, 10, 40, 40});
    advance(0.4s);
  }
};

TEST_F(DragRestTest, AHiddenAppComesForwardAndIsHiddenAgainWhenTheDragMovesOn) {
  newDrag();
  rest("com.apple.Music");
  EXPECT_FALSE(isHidden("com.apple.Music"));
  rest("com.apple.mail");
  EXPECT_TRUE(isHidden("com.apple.Music"));
  EXPECT_EQ(front(), "com.apple.mail");
}

TEST_F(DragRestTest, MinimisedWindowsComeBackAndAreMinimisedAgainWhenTheDragMovesOn) {
  newDrag();
  rest("com.apple.TextEdit");
  EXPECT_FALSE(isMinimized("com.apple.TextEdit", "Draft"));
  rest("com.apple.mail");
  EXPECT_TRUE(isMinimized("com.apple.TextEdit", "Draft"));
}

TEST_F(DragRestTest, TheFrontAppBringsNothingForwardButEarlierAppsStillGoBack) {
  newDrag();
  rest("com.apple.Music");
  rest("com.apple.Music");  // the same tile again: nothing is put back
  EXPECT_FALSE(isHidden("com.apple.Music"));
  advance(1.1s);  // the program's own activation no longer counts as front
  mac().activate("com.apple.Safari");
  rest("com.apple.Safari");
  EXPECT_TRUE(isHidden("com.apple.Music"));
  EXPECT_EQ(store().dragSession->shown.count(pid("com.apple.Safari")), 0u);
}

TEST_F(DragRestTest, ATileOnADesktopThatIsNotShownIsIgnored) {
  newDrag();
  rest("com.example.Editor");
  advance(0.3s);
  EXPECT_NE(front(), "com.example.Editor");
  EXPECT_TRUE(store().dragSession->shown.empty());
}

TEST_F(DragRestTest, ANewDragStartsAfreshWithoutPuttingBackWhatTheLastOneBroughtForward) {
  newDrag();
  rest("com.apple.Music");
  const std::int64_t first = store().dragSession->drag;
  newDrag();
  rest("com.apple.mail");
  EXPECT_NE(store().dragSession->drag, first);
  EXPECT_FALSE(isHidden("com.apple.Music"));
}

TEST_F(DragRestTest, RestsAreHandledInTheOrderOfTheHovers) {
  newDrag();
  const Tile music = tile("com.apple.Music");
  const Tile text = tile("com.apple.TextEdit");
  store().beginDragSession(music.item);
  store().dragHover(music.item, music.groupPtr(), base::Rect{10, 10, 40, 40});
  store().dragHover(text.item, text.groupPtr(), base::Rect{60, 10, 40, 40});
  advance(0.8s);
  // Music came forward first and went back when the second rest decided.
  EXPECT_TRUE(isHidden("com.apple.Music"));
  EXPECT_FALSE(isMinimized("com.apple.TextEdit", "Draft"));
}

}  // namespace
}  // namespace strandle
