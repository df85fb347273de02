/*
 * Collects the Dock's badge labels in two steps split by thread. `readDockBadges` does the slow
 * reads from the Dock and keeps nothing between calls; its result is then passed to
 * `badgesByBundleID`, which swaps URLs for bundle identifiers on the main thread, where the
 * remembered identifiers can be used without a lock.
 */
#include "system/dock_badges.h"

#include "base/main_thread.h"
#include "base/scheduler.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "system/ax_read.h"
#include "system/dock_tiles.h"

namespace strandle {

namespace {

// Bundle identifiers of URLs whose bundle had one; main thread.
struct BundleIDsByURL {
  std::map<std::string, std::string> ids;
};

BundleIDsByURL& bundleIDsByURL() {
  return base::Scheduler::current().processShared<BundleIDsByURL>();
}

}  // namespace

DockLabels readDockBadges() {
  DockLabels result;
  if (!platform::Platform::current().accessibility().isProcessTrusted()) return result;
  const auto dock = dockApplicationElement();
  if (!dock) return result;
  const auto lists = axElementsAttribute(platform::ax::kChildren, *dock);
  // The tree has two levels: the Dock's children are lists, and their children are the tiles. A
  // list that cannot be read loses only its own labels.
  for (const auto& list : lists.value_or(std::vector<platform::AXElement>{})) {
    const auto tiles = axElementsAttribute(platform::ax::kChildren, list);
    if (!tiles) continue;
    for (const auto& tile : *tiles) {
      // The label is read first because tiles without a badge are then done after one read,
      // without asking for their URL.
      const auto label = axStringAttribute(platform::ax::kStatusLabel, tile);
      if (!label || label->empty()) continue;
      const auto url = axAttribute<platform::AXValue::URL>(platform::ax::kURL, tile);
      if (!url) continue;
      result[url->absoluteString] = *label;
    }
  }
  return result;
}

DockBadges badgesByBundleID(const DockLabels& labels) {
  expectMainThread("badgesByBundleID");
  auto& remembered = bundleIDsByURL().ids;
  DockBadges result;
  for (const auto& [url, label] : labels) {
    std::string identifier;
    if (const auto it = remembered.find(url); it != remembered.end()) {
      identifier = it->second;
    } else if (auto found = bundleIdentifierAtURL(url)) {
      identifier = *found;
      remembered[url] = identifier;
    } else {
      // Tried again on the next call.
      remembered.erase(url);
      continue;
    }
    // Two URLs with the same identifier, such as two copies of one app, share an entry, and the
    // later URL in sort order wins.
    result[identifier] = label;
  }
  return result;
}

std::size_t rememberedBundleIDs() {
  return bundleIDsByURL().ids.size();
}

}  // namespace strandle
