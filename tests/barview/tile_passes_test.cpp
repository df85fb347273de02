// What a change of one tile costs the bar: a badge is read by its own tile,
// in a scope of its own, so a new badge is a pass over that badge alone (no
// tile body runs again), and a change that leaves every tile's badge as it
// was runs no pass at all; a hover is a pass over the one part of the tile
// that reads it (a large tile's scale, a small tile's fill); a build of the
// sections that changes no tile is a pass that keeps every tile and draws
// nothing again.

#include <string>
#include <utility>
#include <vector>

#include "barview_fixture.h"
#include "sim/mac.h"
#include "ui/backing_store.h"
#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

// The newest node number in the tree: nodes made after a look at it have
// higher numbers (kept nodes keep theirs).
std::uint64_t newestSerial(const ui::Node& n) {
  std::uint64_t newest = n.serial;
  for (const ui::Node& c : n.children) newest = std::max(newest, newestSerial(c));
  return newest;
}

// The nodes of the tree made after `serial`.
int madeAfter(const ui::Node& n, std::uint64_t serial) {
  int made = n.serial > serial ? 1 : 0;
  for (const ui::Node& c : n.children) made += madeAfter(c, serial);
  return made;
}

struct BadgeCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> dockBadges;  // bundle, text ("" removes)
  std::uint64_t scopedPasses;
  std::uint64_t bodies;  // evaluated in those passes
  int nodes;             // made in those passes
  const char* shown;     // a badge the bar then shows, if any
};

TEST_F(BarViewTest, ABadgeChangeIsAPassOverItsOwnTileAlone) {
  const BadgeCase cases[] = {
      // The badge's own scope and what it holds: the icon in its frame (3
      // nodes with the scope), the overlay and the badge's 9 (a text in a
      // capsule); no tile body and no other tile.
      {"NewBadgeOfAWindowApp", {{"com.apple.Safari", "7"}}, 1, 1, 13, "\"7\""},
      {"SameBadgeAgain", {{"com.apple.Safari", "7"}}, 0, 0, 0, "\"7\""},
      {"TwoTilesInOneRead", {{"com.apple.mail", "3"}, {"com.apple.Notes", "1"}}, 1, 2, 26, "\"3\""},
      // Sketch is pinned only: pinned tiles show no badge.
      {"BadgeOfAPinnedApp", {{"com.example.Sketch", "9"}}, 0, 0, 0, "\"1\""},
      {"BadgeRemoved", {{"com.apple.mail", ""}}, 1, 1, 3, "\"7\""},
  };
  boot(desk(72));
  ui::HostingView& host = *bar().hosting;
  for (const BadgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.layoutSubtreeIfNeeded();
    const auto passes = host.passCount(), scoped = host.scopedPassCount();
    const auto bodies = host.bodyCount();
    const std::uint64_t serial = newestSerial(*host.rootNode());
    for (const auto& [bundle, text] : c.dockBadges)
      mac().perform(sim::TimelineAction{
          0, "dockBadge", {{"do", "dockBadge"}, {"bundle", bundle}, {"text", text}}, "test"});
    advance(2.1);  // the model reads the Dock's badges every 2 s
    EXPECT_EQ(host.passCount() - passes, 0u);
    EXPECT_EQ(host.scopedPassCount() - scoped, c.scopedPasses);
    EXPECT_EQ(host.bodyCount() - bodies, c.bodies);
    EXPECT_EQ(madeAfter(*host.rootNode(), serial), c.nodes);
    const std::string d = dump();
    EXPECT_NE(line(d, c.shown), "");
    EXPECT_EQ(line(d, "\"9\""), "");
  }
  // The removed badge is gone; a pass over the whole bar agrees with the
  // scoped ones.
  const std::string scopedDump = dump();
  EXPECT_EQ(line(scopedDump, "\"3\""), "");
  host.invalidate();
  advance(0.05);
  EXPECT_EQ(dump(), scopedDump);
}

TEST_F(BarViewTest, ABuildThatChangesNoTileIsAPassThatDrawsNothingAgain) {
  // Every build of the sections tells the bar, one that changes no tile
  // too: the bar's view below its view state is built again, keeps every
  // tile, and nothing on the bar is drawn again.
  boot(desk(72));
  ui::HostingView& host = *bar().hosting;
  const std::string before = dump();
  ui::renderWindow(*bar().panel, 2);
  const auto passes = host.passCount(), scoped = host.scopedPassCount();
  store().rebuildGroups();
  advance(0);
  EXPECT_EQ(host.passCount() - passes, 0u);
  EXPECT_EQ(host.scopedPassCount() - scoped, 1u);
  EXPECT_EQ(dump(), before);
  ui::renderWindow(*bar().panel, 2);
  EXPECT_EQ(bar().panel->backingStore().lastDamagedPixels(), 0);
}

// How the dump shows a lit tile: a large one lifted, a small one filled.
constexpr const char* kLifted = "scale=1.1";
constexpr const char* kFilled = "fill=#0000001F";

struct HoverCase {
  const char* name;
  const char* tile;  // the tile the pointer comes onto, or "" for none
  std::uint64_t scopedPasses;
  std::uint64_t bodies;
  int nodes;
  const char* lit;  // kLifted, kFilled or nothing
};

TEST_F(BarViewTest, AHoverIsAPassOverThePartOfTheTileThatReadsIt) {
  // Mail and Notes are window-app tiles (large: the scope of the icon's
  // scale holds the scale, its animation and the icon in its frame under
  // the badge's scope: 6 nodes and 2 bodies with the scope); Safari is
  // pinned (small: the fill's scope holds the fill, the reader of its
  // colour in the appearance, and its animation, 4 nodes). A move from one tile onto another is one
  // pass over both scopes; no tile body runs again. Off the bar, the model
  // builds its sections again (the pointer left) and tells the bar, also of
  // the same tiles: one pass over the bar below its view state besides the
  // tile's, which keeps every tile (its 14 bodies are the bar's own) and
  // builds the rest.
  const HoverCase cases[] = {
      {"OntoALargeTile", "Mail", 1, 2, 6, kLifted},
      {"FromALargeTileOntoASmallOne", "Safari", 1, 3, 10, kFilled},
      {"FromASmallTileOntoALargeOne", "Notes", 1, 3, 10, kLifted},
      {"OffTheBar", "", 2, 2 + 14, 214, nullptr},
  };
  boot(desk(72));
  ui::HostingView& host = *bar().hosting;
  for (const HoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.layoutSubtreeIfNeeded();
    const auto passes = host.passCount(), scoped = host.scopedPassCount();
    const auto bodies = host.bodyCount();
    const std::uint64_t serial = newestSerial(*host.rootNode());
    mac().movePointer(*c.tile ? centre(c.tile) : base::Point{700, 500});
    advance(1.0);  // the scale's spring and the fill's fade settle
    host.layoutSubtreeIfNeeded();
    EXPECT_EQ(host.passCount() - passes, 0u);
    EXPECT_EQ(host.scopedPassCount() - scoped, c.scopedPasses);
    EXPECT_EQ(host.bodyCount() - bodies, c.bodies);
    EXPECT_EQ(madeAfter(*host.rootNode(), serial), c.nodes);
    // Only the tile under the pointer is lit.
    const std::string d = dump(true);
    for (const char* lit : {kLifted, kFilled})
      EXPECT_EQ(d.find(lit) != std::string::npos, lit == c.lit) << lit;
  }
  // Back onto a large tile, then a pass over the whole bar agrees with the
  // scoped ones.
  mac().movePointer(centre("Mail"));
  advance(1.0);
  const std::string scopedDump = dump(true);
  EXPECT_NE(scopedDump.find(kLifted), std::string::npos);
  host.invalidate();
  advance(0.05);
  EXPECT_EQ(dump(true), scopedDump);
}

}  // namespace
}  // namespace strandle
