// Dragging an app tile out of its desktop group: the payload it carries, the
// desktop place the pointer aims at (or that refuses it, a full-screen
// Space), the empty desktops it reveals, and the drop that moves the app's
// windows of that group to the other Space.

#include <gtest/gtest.h>

#include "model/model_fixture.h"
#include "platform/pasteboards.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Desktops 1, 2 and 4 and the full-screen Space 3 on one display. Safari
// has two windows on the first desktop, Mail only a minimised one there,
// Editor is on the second desktop; Notes is pinned.
constexpr const char* kSpaceDragsDesk = R"({
  "permissions": {"accessibility": true, "screenRecording": true},
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982],
                "spaces": [{"id": 1}, {"id": 2}, {"id": 3, "fullScreen": "com.example.Movie"},
                           {"id": 4}], "current": 1}],
  "dock": {"persistent-apps": ["com.apple.finder", "com.apple.Notes"]},
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600], "space": 1},
                 {"title": "News", "frame": [150, 120, 800, 600], "space": 1}]},
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
     "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500], "space": 1,
                  "minimized": true}]},
    {"bundle": "com.example.Editor", "name": "Editor", "path": "/Applications/Editor.app",
     "windows": [{"title": "Doc", "frame": [250, 150, 600, 400], "space": 2}]},
    {"bundle": "com.example.Movie", "name": "Movie", "path": "/Applications/Movie.app",
     "windows": [{"title": "Film", "frame": [0, 0, 1512, 982], "space": 3}]},
    {"bundle": "com.apple.Notes", "name": "Notes", "path": "/Applications/Notes.app",
     "running": false}
  ],
  "pointer": [700, 500]
})";

// The bar's frame and the places it drew: groups of desktops 1, 2 and the
// full-screen Space 3, and an empty slot for desktop 4.
constexpr base::Rect kBar{0, 0, 1512, 72};

// Each x a test aims at is measured against the places laid here by hand: with widths of 60 they
// cover 100 to 160, 200 to 260, 300 to 360 and 400 to 460, leaving gaps of 40 between them.
class SpaceDragTest : public ModelTest {
 protected:
  void SetUp() override { bootDesk(kSpaceDragsDesk); }
  // Kept apart from SetUp so that a test can tear down and boot an altered desk under the same
  // bar. The places go in last, after 0.6 s for the model to read its windows.
  void bootDesk(const std::string& desk) {
    boot(desk);
    start();
    advance(0.6s);
    store().barFrames = {kBar};
    place("g1", 1, 100, true);
    place("g2", 2, 200, true);
    place("g3", 3, 300, true);
    place("e4", 4, 400, false);
  }
  // `isGroup` false marks the slot of an empty desktop, which can be aimed at but does not count
  // as a group when the right edge of the groups is looked for.
  void place(const std::string& key, std::uint64_t space, double x, bool isGroup) {
    store().spaceFrames[key] = DockStore::SpaceFrame{Slot{1, space}, {x, 10, 60, 52}, isGroup};
  }
  // Hands back a copy, so a test can still compare with the group after the model has published
  // new ones; nullopt when no app has a tile on that Space.
  std::optional<DisplayGroup> groupOf(std::uint64_t space) {
    for (const DisplayGroup& g : *store().windowAppGroups)
      if (g.slot.space == space) return g;
    return std::nullopt;
  }
  // A missing id marks the test as failed but does not stop it; the empty item only lets the
  // caller run on.
  DockItem itemIn(const DisplayGroup& g, const std::string& id) {
    for (const DockItem& i : g.items)
      if (i.id == id) return i;
    ADD_FAILURE() << "no " << id << " in " << g.id();
    return {};
  }
  // The system's part of a drag's start: what the tile offers goes on the
  // drag pasteboard.
  void startDrag(const ui::DragItem& item) {
    auto& board = platform::Platform::current().pasteboards().named(platform::kDragPasteboard);
    // Tests start several drags on this one board, so what the last one wrote has to go first.
    board.clearContents();
    platform::PasteboardItem written;
    // The bytes are copied as they are, with no check of the text, so that a payload that is not
    // UTF-8 reaches the model unchanged.
    for (const auto& [type, data] : item.representations)
      written[type] = platform::PlistData(data.begin(), data.end());
    board.writeItems({written});
  }
  // Starts dragging the app's tile out of the group of `space`.
  void dragOutOf(std::uint64_t space, const std::string& id) {
    // This copy ends with the helper, so nothing the model keeps for the rest of the drag may
    // point into it. A failed assertion leaves only the helper, not the test that called it.
    const auto g = groupOf(space);
    ASSERT_TRUE(g) << "no group on Space " << space;
    // Both halves are needed: asking for the item makes the group the drag's origin, and writing
    // it to the board lets dragPayload find the id and group.
    startDrag(store().iconItemProvider(itemIn(*g, id), &*g));
  }
  // Gives 0 for a window on no Space or on several, which equals none of the desktops the tests
  // expect. The window must exist, as the lookup is not checked.
  std::uint64_t spaceOf(const std::string& bundle, const std::string& title) {
    const auto& spaces = mac().windows().at(*mac().findWindow(bundle, title)).spaces;
    return spaces.size() == 1 ? *spaces.begin() : 0;
  }
};

TEST_F(SpaceDragTest, TheTileCarriesItsIdAndGroupAndBecomesTheDragsOrigin) {
  const auto g = groupOf(1);
  ASSERT_TRUE(g);
  const ui::DragItem item = store().iconItemProvider(itemIn(*g, "com.apple.Safari"), &*g);
  ASSERT_EQ(item.representations.size(), 2u);
  EXPECT_EQ(item.representations[0].first, "public.utf8-plain-text");
  EXPECT_EQ(item.representations[1].first, "com.tarnell.morvane.icon");
  // The payload is the app's id, a line feed and the group's id, itself display and Space: "1:1"
  // is Space 1 on display 1.
  EXPECT_EQ(item.representations[1].second, "com.apple.Safari\n1:1");
  ASSERT_TRUE(store().draggedFrom.get());
  EXPECT_TRUE(drawsAlike(*store().draggedFrom.get(), *g));

  startDrag(item);
  const auto payload = store().dragPayload();
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->id, "com.apple.Safari");
  ASSERT_TRUE(payload->group);
  EXPECT_TRUE(drawsAlike(*payload->group, *g));
}

TEST_F(SpaceDragTest, APinnedTileCarriesNoGroupAndAimsAtNothing) {
  const DockItem notes = store().pinnedItems->at(1);
  const ui::DragItem item = store().iconItemProvider(notes, nullptr);
  // The line feed stays even with no group after it, so the id is still split off the same way.
  EXPECT_EQ(item.representations[1].second, "com.apple.Notes\n");
  EXPECT_FALSE(store().draggedFrom.get());
  startDrag(item);
  const auto payload = store().dragPayload();
  ASSERT_TRUE(payload);
  EXPECT_FALSE(payload->group);
  // This point lies in desktop 2's place and would be a target for a tile dragged out of desktop
  // 1; without a source group it is none.
  store().updateSpaceDropTarget({230, 30});
  EXPECT_FALSE(store().spaceDropTarget.get());
  EXPECT_FALSE(store().draggedFrom.get());
}

TEST_F(SpaceDragTest, AFullScreenGroupIsNoDragOrigin) {
  const auto g = groupOf(3);
  ASSERT_TRUE(g);
  // Called only for its effect on the origin; the item it returns is not used.
  store().iconItemProvider(itemIn(*g, "com.example.Movie"), &*g);
  EXPECT_FALSE(store().draggedFrom.get());
}

TEST_F(SpaceDragTest, AGroupGoneSinceTheDragBeganLeavesTheIdWithoutGroup) {
  // Written by hand, since no tile could offer it: the desk has no Space 9, so "1:9" names no
  // group.
  startDrag(ui::DragItem{{{"com.tarnell.morvane.icon", "com.apple.Safari\n1:9"}}});
  const auto payload = store().dragPayload();
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->id, "com.apple.Safari");
  EXPECT_FALSE(payload->group);
}

TEST_F(SpaceDragTest, OtherDragsCarryNoPayload) {
  startDrag(ui::DragItem{{{"public.utf8-plain-text", "hello"}}});
  EXPECT_FALSE(store().dragPayload());
  // The group part is a real one here, so it is the empty id alone that makes this no payload.
  startDrag(ui::DragItem{{{"com.tarnell.morvane.icon", "\n1:1"}}});
  EXPECT_FALSE(store().dragPayload());
  // Bytes that are no UTF-8 text are no payload either.
  startDrag(ui::DragItem{{{"com.tarnell.morvane.icon", "com.apple.Safari\xFF\n1:1"}}});
  EXPECT_FALSE(store().dragPayload());
}

TEST_F(SpaceDragTest, ThePointerAimsAtTheNearestPlaceWithinEightPoints) {
  struct Row {
    const char* name;
    base::Point pointer;
    std::optional<std::uint64_t> target;
    std::optional<std::uint64_t> refused;
  };
  const Row rows[] = {
      {"source group itself", {130, 30}, std::nullopt, std::nullopt},
      {"another desktop", {230, 30}, 2, std::nullopt},
      {"eight points right of it", {268, 30}, 2, std::nullopt},
      {"eight and a half right", {268.5, 30}, std::nullopt, std::nullopt},
      {"full-screen Space", {330, 30}, std::nullopt, 3},
      {"empty desktop slot", {430, 30}, 4, std::nullopt},
      {"off the bar", {230, 300}, std::nullopt, std::nullopt},
  };
  // One drag serves all rows, so each row also shows that the last one's result is gone: the
  // refusal of Space 3 must clear before desktop 4 is aimed at, and desktop 4 once the pointer is
  // off the bar.
  dragOutOf(1, "com.apple.Safari");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    store().updateSpaceDropTarget(row.pointer);
    const auto target = store().spaceDropTarget.get();
    const auto refused = store().spaceDropRefused.get();
    EXPECT_EQ(target ? target->space : std::nullopt, row.target);
    EXPECT_EQ(refused ? refused->space : std::nullopt, row.refused);
  }
}

TEST_F(SpaceDragTest, EmptyDesktopsAppearOnceThePointerPassesRightOfTheSourceGroups) {
  dragOutOf(1, "com.apple.Safari");
  int told = 0;
  auto watch = store().showsEmptyDesktops.observe([&] { ++told; });
  // The last group, Space 3's, ends at 360: 355 is still inside it and 361 is past it. Desktop 4's
  // slot reaches to 460 but is no group, so it does not delay the reveal.
  store().updateSpaceDropTarget({355, 30});
  EXPECT_FALSE(store().showsEmptyDesktops.get());
  store().updateSpaceDropTarget({361, 30});
  EXPECT_TRUE(store().showsEmptyDesktops.get());
  // Moving on to the right keeps them shown, and the observer is not told again.
  store().updateSpaceDropTarget({430, 30});
  EXPECT_EQ(told, 1);
}

TEST_F(SpaceDragTest, ADropMovesTheGroupsWindowsAndTheTileAtOnce) {
  dragOutOf(1, "com.apple.Safari");
  store().updateSpaceDropTarget({430, 30});
  ASSERT_TRUE(store().spaceDropTarget.get());
  EXPECT_TRUE(store().dropIcon(*store().spaceDropTarget.get()));

  // No time is advanced after the drop, so the windows and the tile must both have moved within
  // dropIcon itself, without waiting for a window read.
  EXPECT_EQ(spaceOf("com.apple.Safari", "Start"), 4u);
  EXPECT_EQ(spaceOf("com.apple.Safari", "News"), 4u);
  const auto moved = groupOf(4);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->items.front().id, "com.apple.Safari");
  EXPECT_FALSE(store().draggedFrom.get());
  // It was set during this drag, as 430 is past the groups' right edge at 360; the drop has to
  // take it back.
  EXPECT_FALSE(store().showsEmptyDesktops.get());
  EXPECT_FALSE(store().spaceDropTarget.get());
}

TEST_F(SpaceDragTest, RefusedDropsMoveNothingAndEndTheDrag) {
  struct Row {
    const char* name;
    std::uint64_t from;
    const char* app;
    std::uint64_t to;
  };
  const Row rows[] = {
      {"onto a full-screen Space", 1, "com.apple.Safari", 3},
      {"onto its own desktop", 1, "com.apple.Safari", 1},
      {"only minimised windows", 1, "com.apple.mail", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every drop ends its drag, refused or not, so each row has to start a new one.
    dragOutOf(row.from, row.app);
    // Resting on Space 3's place sets the refusal, so that its clearing below means something. The
    // drop's own target is passed in by hand and does not depend on this point.
    store().updateSpaceDropTarget({330, 30});
    EXPECT_FALSE(store().dropIcon(Slot{1, row.to}));
    EXPECT_EQ(spaceOf("com.apple.Safari", "Start"), 1u);
    EXPECT_EQ(spaceOf("com.apple.mail", "Inbox"), 1u);
    EXPECT_FALSE(store().draggedFrom.get());
    EXPECT_FALSE(store().spaceDropRefused.get());
  }
}

TEST_F(SpaceDragTest, AMoveTheWindowServerRefusesChangesNothing) {
  // SetUp has already booted the plain desk, which has to go before the altered one is booted.
  TearDown();
  std::string desk = kSpaceDragsDesk;
  const std::string dock = R"("dock": {)";
  // Puts the "missing" entry first inside the desk's "dock" object. If that opening text were not
  // found, replace would throw instead of leaving the desk unaltered.
  desk.replace(desk.find(dock), dock.size(),
               dock + R"("missing": ["SLSBridgedMoveWindowsToManagedSpaceOperation"], )");
  bootDesk(desk);
  const auto before = store().sections().groups;
  const auto pid = mac().app("com.apple.Safari")->pid;
  // A copy taken before the drop: a move that works shifts the tile at once, so a refused one must
  // leave the app's slots, and the apps named for regrouping, as they were.
  const SlotSet seen = store().seenSlots[pid];
  dragOutOf(1, "com.apple.Safari");
  EXPECT_FALSE(store().dropIcon(Slot{1, 4}));
  EXPECT_EQ(spaceOf("com.apple.Safari", "Start"), 1u);
  EXPECT_EQ(store().seenSlots[pid], seen);
  EXPECT_EQ(store().sections().groups.size(), before.size());
  EXPECT_FALSE(store().regroupingIDs.count("com.apple.Safari"));
  EXPECT_FALSE(store().draggedFrom.get());
}

TEST_F(SpaceDragTest, AWindowReadWithRebuildFollowsTheMoveTwoTenthsOfASecondLater) {
  dragOutOf(2, "com.example.Editor");
  ASSERT_TRUE(store().dropIcon(Slot{1, 4}));
  // Held as during a Space slide, so that the request stays visible.
  store().isSwitchingSpaces = true;
  // The two steps close in on the delay of 0.2 s: nothing is asked for after 0.19 s, and the
  // request is there after 0.21 s.
  advance(0.19s);
  EXPECT_FALSE(store().rebuildAfterRead);
  advance(0.02s);
  EXPECT_TRUE(store().rebuildAfterRead);
  EXPECT_TRUE(store().hasHeldRead);
}

TEST_F(SpaceDragTest, EndingADragThatSetNothingTellsNoOne) {
  int told = 0;
  auto watch = store().draggedFrom.observe([&] { ++told; });
  // Called for its effect, not for an answer: it ends the drag by clearing the origin. With no
  // origin set there is no change, so the observer stays at 0.
  store().isDragSource();
  EXPECT_EQ(told, 0);
  dragOutOf(1, "com.apple.Safari");
  store().isDragSource();
  EXPECT_EQ(told, 2);  // set at the start, cleared at the end
}

}  // namespace
}  // namespace strandle
