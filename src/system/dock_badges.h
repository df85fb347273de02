#pragma once
// The badges of the system Dock's tiles. The Dock shows each badge as its
// tile's status label; `readDockBadges` walks the Dock's Accessibility tree
// and returns every non-empty label by the tile's application URL, and
// `badgesByBundleID` keys them by bundle identifier, remembering the
// identifier of each URL for the life of the process. The model calls the
// pair every 2.0 s (the walk in a detached task at utility priority).

#include <map>
#include <string>

namespace strandle {

// URL (absolute string) → label, exactly as the Dock shows it.
using DockLabels = std::map<std::string, std::string>;
// Bundle identifier → label.
using DockBadges = std::map<std::string, std::string>;

// Empty without Accessibility trust or without a Dock. Any thread; it
// touches only the call statistics.
DockLabels readDockBadges();

// Main thread: reads and writes the remembered identifiers.
DockBadges badgesByBundleID(const DockLabels& labels);

// How many URLs have a remembered identifier (for tests).
std::size_t rememberedBundleIDs();

}  // namespace strandle
