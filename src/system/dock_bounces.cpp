/*
 * Finds running apps whose Dock tile is lifted. `poll` takes the lock and runs `bouncingApps`,
 * which goes list by list: it identifies unfamiliar tiles, measures those of running apps, and
 * measures again when one seems lifted. What it learns about lists and tiles stays in the shared
 * record, so later polls mostly read just child lists and frames. A list that can no longer be
 * read empties that record and ends the walk without an answer.
 */
#include "system/dock_bounces.h"

#include <algorithm>
#include <limits>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "system/ax_read.h"
#include "system/dock_tiles.h"

namespace strandle {

namespace {

std::optional<base::Rect> frameOf(const platform::AXElement& element) {
  const auto value = axValueAttribute(platform::ax::kFrame, element);
  // Nothing comes back when the read fails, and also when the value is a geometry of another kind
  // than a rectangle.
  return value ? value->rect() : std::nullopt;
}

}  // namespace

DockBounces::Shared& DockBounces::known() {
  return base::Scheduler::current().processShared<Shared>();
}

std::optional<platform::AXElement> DockBounces::dockApplication() {
  return dockApplicationElement();
}

std::vector<DockBounces::Measured> DockBounces::tileFrames(
    const std::vector<Candidate>& candidates) {
  std::vector<Measured> out;
  for (const auto& c : candidates)
    if (const auto frame = frameOf(c.tile)) out.push_back({c.bundle, *frame});
  return out;
}

std::set<std::string> DockBounces::liftedTiles(const std::vector<Measured>& measured) {
  std::set<std::string> lifted;
  if (measured.empty()) return lifted;
  double tallest = 0;
  for (const auto& m : measured) tallest = std::max(tallest, m.frame.height());
  auto isFull = [&](const Measured& m) { return m.frame.height() > tallest - kFullHeight; };
  // With y growing downwards, the resting line is the largest top edge among the full-height
  // tiles. Take heights 64, 64 and 40 with tops at 900, 880 and 924: only heights above 63 count,
  // the line is 900, and the tile at 880 is lifted because it lies below 898. The small tile
  // cannot drag the line to 924. A lone tile sets its own line and so does not count as lifted.
  double rest = -std::numeric_limits<double>::infinity();
  for (const auto& m : measured)
    if (isFull(m)) rest = std::max(rest, m.frame.minY());
  for (const auto& m : measured)
    if (isFull(m) && m.frame.minY() < rest - kLift) lifted.insert(m.bundle);
  return lifted;
}

std::set<std::string> DockBounces::bouncingApps(Known& known,
                                                const std::set<std::string>& running) {
  namespace ax = platform::ax;
  // An empty list means not read yet, or a failed read, so the Dock is looked up again on each
  // poll until it yields children.
  if (known.lists.empty()) {
    const auto dock = dockApplication();
    const auto children = dock ? axElementsAttribute(ax::kChildren, *dock) : std::nullopt;
    known.lists = children.value_or(std::vector<platform::AXElement>{});
  }
  std::set<platform::AXElement> seen;
  std::set<std::string> result;
  for (const auto& list : known.lists) {
    const auto tiles = axElementsAttribute(ax::kChildren, list);
    if (!tiles) {
      // Walked again from the Dock's application element next time.
      known.lists.clear();
      known.apps.clear();
      return {};
    }
    seen.insert(tiles->begin(), tiles->end());
    std::vector<Candidate> candidates;
    for (const auto& tile : *tiles) {
      std::string identifier;
      if (const auto it = known.apps.find(tile); it != known.apps.end()) {
        identifier = it->second;
      } else {
        if (axStringAttribute(ax::kSubrole, tile) == ax::kApplicationDockItemSubrole) {
          const auto url = axAttribute<platform::AXValue::URL>(ax::kURL, tile);
          // Read again on the next poll.
          if (!url) continue;
          identifier = bundleIdentifierAtURL(url->absoluteString).value_or("");
        }
        known.apps[tile] = identifier;
      }
      // Only running apps' tiles become candidates, which spares a frame read for each of the
      // others.
      if (!running.empty() && running.count(identifier)) candidates.push_back({identifier, tile});
    }
    // One measurement settles a list at rest; the further reads are spent only when a lift is
    // suspected.
    if (liftedTiles(tileFrames(candidates)).empty()) continue;
    // Confirm, and make sure the list stood still meanwhile.
    const auto before = frameOf(list);
    // The second measurement lies between two readings of the list's own frame, and only its
    // result counts. A tile lifted in the first pass alone is dropped.
    const auto lifted = liftedTiles(tileFrames(candidates));
    const auto after = frameOf(list);
    // A moved list makes tile positions unreliable, so lifts found in earlier lists are thrown
    // away too. Two unreadable frames count as standing still, but one readable and one not count
    // as a move.
    if (before.has_value() != after.has_value() || (before && !(*before == *after))) return {};
    result.insert(lifted.begin(), lifted.end());
  }
  // Tiles that were in no list during this walk are forgotten, so the record does not grow as
  // tiles come and go. `erase` returns the next iterator, which keeps the loop valid.
  for (auto it = known.apps.begin(); it != known.apps.end();)
    it = seen.count(it->first) ? std::next(it) : known.apps.erase(it);
  return result;
}

std::set<std::string> DockBounces::poll(const std::set<std::string>& running) {
  if (!platform::Platform::current().accessibility().isProcessTrusted()) return {};
  Shared& shared = known();
  return shared.lock.withLock([&] { return bouncingApps(shared.known, running); });
}

}  // namespace strandle
