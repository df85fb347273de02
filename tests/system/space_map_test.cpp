// The Space map: read from the simulated window server, and from stand-in
// descriptions for the shapes a real one may give.

#include "system/space_map.h"

#include <memory>
#include <unordered_set>

#include "platform/private_functions.h"
#include "platform/spaces.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

// The full-screen Space 3 sits between desktops 1 and 2, so list position, id and desktop number
// all differ: id 2 is third in the list but the second desktop. Swapping any of these for another
// breaks an expectation below.
constexpr const char* kSpaceMapDesk = R"({
  "displays": [
    {"id": 1, "frame": [0, 0, 1512, 982],
     "spaces": [{"id": 1}, {"id": 3, "fullScreen": "com.example.Editor"}, {"id": 2}],
     "current": 2},
    {"id": 2, "frame": [1512, 0, 1920, 1080], "spaces": [{"id": 5}], "current": 5}
  ],
  "apps": [{"bundle": "com.example.Editor", "name": "Editor",
            "windows": [{"title": "Big", "space": 3}, {"title": "Side", "space": 1},
                        {"title": "Other", "frame": [1600, 100, 600, 400], "space": 5}]}]
})";

// Only the id is filled in, because the tests that use it match windows by id against the lists
// they provide themselves.
WindowInfo withId(std::uint32_t id) {
  WindowInfo info;
  info.id = id;
  return info;
}

// A Space entry in the shape the window server gives it. In these tests type 0 is a desktop and
// type 4 a full-screen Space.
PlistDict space(std::int64_t id, int type) {
  return PlistDict{{"id64", id}, {"type", type}};
}

// Tests either read the simulated desk as it is, or call describe() first to replace what the
// window server answers. The replacement must be in place before SpaceMap::read runs.
class SpaceMapTest : public SystemTest {
 protected:
  const char* desk() const override { return kSpaceMapDesk; }
  std::uint32_t window(const std::string& title) {
    return *mac_->findWindow("com.example.Editor", title);
  }
  // The optional is dereferenced unchecked, so the display must exist on the desk.
  std::string uuid(std::uint32_t display) {
    return *platform::Platform::current().windowServer().displayUUID(display);
  }
  // The window server answers with `entries`, and Space → windows from `lists`.
  void describe(PlistArray entries,
                std::map<std::uint64_t, std::vector<std::uint64_t>> lists = {}) {
    // The entries are captured by value because the function is called long after describe() has
    // returned.
    provide(platform::sym::CGSCopyManagedDisplaySpaces,
            [entries](platform::CGSConnectionID) { return std::optional<PlistValue>(entries); });
    provide(platform::sym::SLSCopyWindowsWithOptionsAndTags,
            [lists](platform::CGSConnectionID, std::uint32_t, const PlistValue& ids, std::uint32_t,
                    std::uint64_t*, std::uint64_t*) {
              const auto list = lists.find(platform::readNumberArray(ids)->front());
              // A Space left out of `lists` answers with an empty list, not with nullopt: it has
              // no windows, but the call itself worked.
              return std::optional<PlistValue>(platform::numberArray(
                  list == lists.end() ? std::vector<std::uint64_t>{} : list->second));
            });
  }
};

TEST_F(SpaceMapTest, MatchesTheSimulatedWindowServer) {
  const auto windows = WindowPresence::windowList(WindowPresence::kFullList);
  const auto map = SpaceMap::read(windows);
  ASSERT_TRUE(map);
  // The order of the window server is kept, not sorted by id: 1, 3, 2.
  EXPECT_EQ(map->spaces,
            (std::map<std::uint32_t, std::vector<std::uint64_t>>{{1, {1, 3, 2}}, {2, {5}}}));
  EXPECT_EQ(map->firstDesktops, (std::map<std::uint32_t, std::uint64_t>{{1, 1}, {2, 5}}));
  EXPECT_EQ(map->fullScreen, std::set<std::uint64_t>{3});
  EXPECT_EQ(map->shown, (std::set<std::uint64_t>{2, 5}));
  // Keyed by Space with the display as value, the reverse of `spaces`.
  EXPECT_EQ(map->owners, (std::map<std::uint64_t, std::uint32_t>{{1, 1}, {2, 1}, {3, 1}, {5, 2}}));
  EXPECT_EQ(map->windows.at(3), std::vector<std::uint32_t>{window("Big")});
  EXPECT_EQ(map->windows.at(1), std::vector<std::uint32_t>{window("Side")});
  // at() would throw if Space 2 had no entry, so this also proves that a Space without windows is
  // still a key.
  EXPECT_TRUE(map->windows.at(2).empty());
  EXPECT_EQ(map->space(window("Other"), 2), 5u);
  EXPECT_EQ(map->shownSpace(1), 2u);
  // The number counts desktops only. Full-screen Space 3 has none and is skipped, so Space 2 is
  // number 2 on display 1, and Space 5 has no number there because it belongs to display 2.
  EXPECT_EQ(map->desktopNumber(1, 1), 1);
  EXPECT_EQ(map->desktopNumber(3, 1), std::nullopt);
  EXPECT_EQ(map->desktopNumber(2, 1), 2);
  EXPECT_EQ(map->desktopNumber(5, 1), std::nullopt);
}

TEST_F(SpaceMapTest, WithoutWindowsOnlyTheSpacesAreRead) {
  const auto map = SpaceMap::read({});
  ASSERT_TRUE(map);
  // Spaces 1, 3, 2 and 5 each get a key even though no window was passed in.
  EXPECT_EQ(map->windows.size(), 4u);
  for (const auto& [id, list] : map->windows) EXPECT_TRUE(list.empty()) << id;
  EXPECT_TRUE(map->windowSpaces.empty());
}

// With one shared entry a Space belongs to no single display: both displays get the same list,
// first desktop and shown Space, while `owners` stays empty.
TEST_F(SpaceMapTest, OneMainEntryServesEveryDisplayAndOwnsNothing) {
  describe({PlistDict{{"Display Identifier", "Main"},
                      {"Spaces", PlistArray{space(7, 0), space(8, 0)}},
                      {"Current Space", space(8, 0)}}});
  const auto map = SpaceMap::read({});
  ASSERT_TRUE(map);
  EXPECT_EQ(map->spaces.at(1), (std::vector<std::uint64_t>{7, 8}));
  EXPECT_EQ(map->spaces.at(2), (std::vector<std::uint64_t>{7, 8}));
  EXPECT_EQ(map->firstDesktops, (std::map<std::uint32_t, std::uint64_t>{{1, 7}, {2, 7}}));
  EXPECT_TRUE(map->owners.empty());
  EXPECT_EQ(map->shownSpace(2), 8u);
}

// An identifier that matches no display leaves nothing to key `spaces` or `owners` by, but what
// depends on Space ids alone is still filled in.
TEST_F(SpaceMapTest, AnUnknownDisplayStillGivesShownFullScreenAndWindowEntries) {
  describe({PlistDict{{"Display Identifier", "NOT-A-DISPLAY"},
                      {"Spaces", PlistArray{space(8, 4), space(9, 0)}},
                      {"Current Space", space(8, 4)}}},
           {{8, {41}}});
  const auto map = SpaceMap::read({withId(41)});
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->spaces.empty());
  EXPECT_TRUE(map->owners.empty());
  EXPECT_EQ(map->shown, std::set<std::uint64_t>{8});
  EXPECT_EQ(map->fullScreen, std::set<std::uint64_t>{8});
  EXPECT_EQ(map->windows.at(8), std::vector<std::uint32_t>{41});
  EXPECT_TRUE(map->windows.at(9).empty());
  // Space 8 is shown, yet display 1 has no Space list that could tie it to that display.
  EXPECT_EQ(map->shownSpace(1), std::nullopt);
}

TEST_F(SpaceMapTest, FirstDesktopsFollowTheFirstTypeZeroEntry) {
  // A desktop without "id64": it still counts as the first type 0 entry, but has no id to give.
  PlistDict noId{{"type", 0}};
  describe({PlistDict{{"Display Identifier", uuid(1)},
                      {"Spaces", PlistArray{space(1, 0)}},
                      {"Current Space", space(1, 0)}},
            // A later entry for the same display without a desktop takes it away.
            PlistDict{{"Display Identifier", uuid(1)},
                      {"Spaces", PlistArray{space(4, 4)}},
                      {"Current Space", space(4, 4)}},
            // A first desktop without an id gives none, though a later one has one.
            PlistDict{{"Display Identifier", uuid(2)},
                      {"Spaces", PlistArray{noId, space(6, 0)}},
                      {"Current Space", space(6, 0)}}});
  const auto map = SpaceMap::read({});
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->firstDesktops.empty());
  // The second entry for display 1 replaced the first one's list instead of adding to it, so Space
  // 1 is gone.
  EXPECT_EQ(map->spaces.at(1), std::vector<std::uint64_t>{4});
  // The desktop without an id is left out of the list, although it was the one that decided the
  // first desktop.
  EXPECT_EQ(map->spaces.at(2), std::vector<std::uint64_t>{6});
}

TEST_F(SpaceMapTest, AWindowOnAFullScreenSpaceAndItsTileIsListedOnce) {
  // Space 10 holds a tile with an id of its own, 11. Windows listed under the tile are counted
  // under Space 10.
  PlistDict fullScreen = space(10, 4);
  fullScreen["TileLayoutManager"] =
      PlistDict{{"TileSpaces", PlistArray{PlistDict{{"id64", std::int64_t{11}}}}}};
  describe({PlistDict{{"Display Identifier", uuid(1)},
                      {"Spaces", PlistArray{space(1, 0), fullScreen}},
                      {"Current Space", fullScreen}}},
           {{10, {50, 51}}, {11, {51, 52, 99}}, {1, {50}}});
  const auto map = SpaceMap::read({withId(50), withId(51), withId(52)});
  ASSERT_TRUE(map);
  // Space 10 gives 50 and 51, and its tile 11 gives 51, 52 and 99. The second 51 is dropped as a
  // duplicate, and 99 because it was not among the windows passed to read().
  EXPECT_EQ(map->windows.at(10), (std::vector<std::uint32_t>{50, 51, 52}));
  // The tile's id never appears here: 51 came from both 10 and 11 but is recorded once, under 10.
  EXPECT_EQ(map->windowSpaces.at(51), std::vector<std::uint64_t>{10});
  EXPECT_EQ(map->windowSpaces.at(50), (std::vector<std::uint64_t>{1, 10}));
  // On two Spaces: the display's first desktop, or the first listed one.
  EXPECT_EQ(map->space(50, 1), 1u);
  EXPECT_EQ(map->space(50, std::nullopt), 1u);
  // A window on a single Space gets that Space, even though the display's first desktop is 1.
  EXPECT_EQ(map->space(52, 1), 10u);
  EXPECT_EQ(map->space(77, 1), std::nullopt);
}

// Each append adds a run of Space ids for one window: 5 gets {1, 10}, 7 gets {2} and 9 gets {3,
// 4}.
TEST(WindowSpacesTest, CopiesAndAGrowingBlockKeepEachWindowsSpaces) {
  const std::uint64_t runs[] = {1, 10, 2, 3, 4};
  WindowSpaces grown;  // no room reserved: the block moves as it grows
  grown.append(5, runs, 2);
  grown.append(7, runs + 2, 1);
  grown.append(9, runs + 3, 2);
  // Held on the heap so that it can be destroyed before the copies are read. A copy that still
  // pointed into the original's block would then read freed memory.
  auto original = std::make_unique<WindowSpaces>(grown);
  WindowSpaces assigned;
  assigned = *original;
  const WindowSpaces copied(*original);
  const WindowSpaces moved(std::move(*original));
  original.reset();
  // The source of the first copy is emptied too, so none of the three objects checked below can
  // lean on an earlier one.
  grown = WindowSpaces();
  const WindowSpaces* const all[] = {&assigned, &copied, &moved};
  for (const WindowSpaces* spaces : all) {
    EXPECT_EQ(spaces->at(5), (std::vector<std::uint64_t>{1, 10}));
    EXPECT_EQ(spaces->at(7), std::vector<std::uint64_t>{2});
    EXPECT_EQ(spaces->at(9), (std::vector<std::uint64_t>{3, 4}));
    // 6 lies between the stored ids 5 and 7, so a lookup that settles for the nearest id would
    // fail here.
    EXPECT_EQ(spaces->count(6), 0u);
  }
  EXPECT_EQ(assigned, copied);
}

// Window 60 is listed on 2 and 3 only. Asked for display 1, it still goes under first desktop 1;
// without a display the first listed Space, 2, is given.
TEST_F(SpaceMapTest, AWindowOnTwoSpacesGoesUnderTheFirstDesktopEvenWhenNotOnIt) {
  describe({PlistDict{{"Display Identifier", uuid(1)},
                      {"Spaces", PlistArray{space(1, 0), space(2, 0), space(3, 0)}},
                      {"Current Space", space(1, 0)}}},
           {{2, {60}}, {3, {60}}});
  const auto map = SpaceMap::read({withId(60)});
  EXPECT_EQ(map->space(60, 1), 1u);
  EXPECT_EQ(map->space(60, std::nullopt), 2u);
}

// A list of entries with a member of another shape counts as no list: the
// display's Spaces, and a full-screen Space's tiles.
TEST_F(SpaceMapTest, AListOfSpacesWithAMemberOfAnotherShapeCountsAsNone) {
  // The tile list mixes a valid tile, 11, with a bare number. The whole list is then ignored, the
  // valid tile included.
  PlistDict fullScreen = space(10, 4);
  fullScreen["TileLayoutManager"] =
      PlistDict{{"TileSpaces", PlistArray{PlistDict{{"id64", std::int64_t{11}}}, PlistValue(12)}}};
  describe({PlistDict{{"Display Identifier", uuid(1)},
                      {"Spaces", PlistArray{space(1, 0), PlistValue("junk")}},
                      {"Current Space", space(1, 0)}},
            PlistDict{{"Display Identifier", uuid(2)},
                      {"Spaces", PlistArray{fullScreen}},
                      {"Current Space", fullScreen}}},
           {{1, {40}}, {10, {50}}, {11, {51}}});
  const auto map = SpaceMap::read({withId(40), withId(50), withId(51)});
  ASSERT_TRUE(map);
  // The display keeps its key with an empty list, unlike an unknown display, which gets no key at
  // all.
  EXPECT_TRUE(map->spaces.at(1).empty());
  EXPECT_FALSE(map->firstDesktops.count(1));
  EXPECT_FALSE(map->windows.count(1));
  EXPECT_FALSE(map->windowSpaces.count(40));
  // Space 1 is still shown, because "Current Space" is read apart from the broken list.
  EXPECT_EQ(map->shown, (std::set<std::uint64_t>{1, 10}));
  // With the tile list ignored, window 51 of tile 11 is not counted under Space 10 and ends up on
  // no Space.
  EXPECT_EQ(map->windows.at(10), std::vector<std::uint32_t>{50});
  EXPECT_FALSE(map->windowSpaces.count(51));
}

// Here the outer list itself has a member that is not a dictionary, so there is no map at all,
// rather than a map with gaps.
TEST_F(SpaceMapTest, AMissingFunctionOrAnotherShapeGivesNoMap) {
  provide(platform::sym::CGSCopyManagedDisplaySpaces, [](platform::CGSConnectionID) {
    return std::optional<PlistValue>(PlistArray{PlistValue("not a dictionary")});
  });
  EXPECT_FALSE(SpaceMap::read({}));
}

// A missing function is not the same as an empty answer: even with no windows to place, read()
// gives nullopt instead of a map with empty lists.
TEST_F(SpaceMapTest, WithoutTheWindowListFunctionThereIsNoMap) {
  mac_->removePrivateFunction("SLSCopyWindowsWithOptionsAndTags");
  EXPECT_FALSE(SpaceMap::read({}));
}

// nullopt and Space 0 must stay apart. Equality alone decides the set's size, since slots that
// merely share a hash are still kept as separate members.
TEST(SlotTest, ASlotWithoutASpaceDiffersFromEverySlotWithOne) {
  const std::unordered_set<Slot> slots{{1, std::nullopt}, {1, 0}, {1, 5}, {2, std::nullopt}};
  EXPECT_EQ(slots.size(), 4u);
  EXPECT_NE((Slot{1, std::nullopt}), (Slot{1, 0}));
  EXPECT_EQ(slots.count(Slot{1, 5}), 1u);
}

}  // namespace
}  // namespace strandle
