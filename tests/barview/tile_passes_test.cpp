// What a change of one tile costs the bar: a badge is read by its own tile,
// so a new badge is a pass over that tile alone, and a change that leaves
// every tile's badge as it was runs no pass at all.

#include <string>
#include <utility>
#include <vector>

#include "barview_fixture.h"
#include "sim/mac.h"
#include "ui/hosting_view.h"

namespace strandle {
namespace {

struct BadgeCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> dockBadges;  // bundle, text ("" removes)
  std::uint64_t scopedPasses;
  std::uint64_t bodies;  // evaluated in those passes
  const char* shown;     // a badge the bar then shows, if any
};

TEST_F(BarViewTest, ABadgeChangeIsAPassOverItsOwnTileAlone) {
  const BadgeCase cases[] = {
      // The badge reader and the tile it builds; no other tile.
      {"NewBadgeOfAWindowApp", {{"com.apple.Safari", "7"}}, 1, 2, "\"7\""},
      {"SameBadgeAgain", {{"com.apple.Safari", "7"}}, 0, 0, "\"7\""},
      {"TwoTilesInOneRead", {{"com.apple.mail", "3"}, {"com.apple.Notes", "1"}}, 1, 4, "\"3\""},
      // Sketch is pinned only: pinned tiles show no badge.
      {"BadgeOfAPinnedApp", {{"com.example.Sketch", "9"}}, 0, 0, "\"1\""},
      {"BadgeRemoved", {{"com.apple.mail", ""}}, 1, 2, "\"7\""},
  };
  boot(desk(72));
  ui::HostingView& host = *bar().hosting;
  for (const BadgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.layoutSubtreeIfNeeded();
    const auto passes = host.passCount(), scoped = host.scopedPassCount();
    const auto bodies = host.bodyCount();
    for (const auto& [bundle, text] : c.dockBadges)
      mac().perform(sim::TimelineAction{
          0, "dockBadge", {{"do", "dockBadge"}, {"bundle", bundle}, {"text", text}}, "test"});
    advance(2.1);  // the model reads the Dock's badges every 2 s
    EXPECT_EQ(host.passCount() - passes, 0u);
    EXPECT_EQ(host.scopedPassCount() - scoped, c.scopedPasses);
    EXPECT_EQ(host.bodyCount() - bodies, c.bodies);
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

}  // namespace
}  // namespace strandle
