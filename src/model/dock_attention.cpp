// Bounces and badges of the system Dock, republished for the bar's tiles.
// Apps ask for attention by bouncing their Dock tile: every 0.25 s a read
// off the main thread finds the running apps whose tile is lifted, and a
// bounce counts when its app runs in the background and was launched more
// than 5 s ago (not by the bar); an app stays in `attentionIDs` until 1.4 s
// pass without a counting bounce, or until it comes to the front. The
// badges are the Dock tiles' labels by bundle identifier, read at start and
// every 2 s.

#include <algorithm>

#include "model/dock_store.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "system/dock_badges.h"
#include "system/dock_bounces.h"

namespace strandle {

namespace {

constexpr base::Seconds kAttentionHold{1.4};
// A bounce this soon after a launch is the launch's own.
constexpr base::Seconds kLaunchBounces{5.0};

base::Task<std::set<std::string>> readBouncing(std::set<std::string> ids) {
  if (!platform::Platform::current().accessibility().isProcessTrusted())
    co_return std::set<std::string>{};
  auto& shared = DockBounces::known();
  const std::lock_guard lock(shared.lock);
  co_return DockBounces::bouncingApps(shared.known, ids);
}

base::Task<DockLabels> readLabels() {
  co_return readDockBadges();
}

std::string joined(const std::set<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : ", ") + id;
  return out;
}

}  // namespace

void DockStore::pollBounces() {
  if (isReadingBounces) return;
  isReadingBounces = true;
  // The task holds the model until the poll's answer is applied, so that a
  // poll under way always ends and the next one can start.
  base::runOnMain(
      [](std::shared_ptr<DockStore> store, std::set<std::string> ids) -> base::Task<void> {
        const auto read = base::detached(base::QoS::utility, readBouncing(std::move(ids)));
        std::set<std::string> bouncing = co_await read.value();
        store->finishBounceRead(bouncing);
      }(shared_from_this(), runningIDs));
}

void DockStore::finishBounceRead(const std::set<std::string>& bouncing) {
  isReadingBounces = false;
  const base::Date now = base::Date::now();
  for (const std::string& id : bouncing)
    if (bounceWantsAttention(id, now)) bouncesSeen[id] = now;
  std::erase_if(bouncesSeen, [&](const auto& entry) {
    return now.timeIntervalSince(entry.second) >= kAttentionHold;
  });
  std::set<std::string> attention;
  for (const auto& [id, seen] : bouncesSeen) attention.insert(id);
  if (attention != *attentionIDs) {
    log().notice("attention: [" + joined(attention) + "]");
    attentionIDs.set(std::move(attention));
  }
}

bool DockStore::bounceWantsAttention(const std::string& id, base::Date now) const {
  if (launchingIDs->count(id)) return false;
  const auto app = std::find_if(running.begin(), running.end(), [&](const auto& a) {
    return a->bundleIdentifier() == std::optional<std::string>(id);
  });
  if (app == running.end()) return false;
  if (!(*app)->isFinishedLaunching() || (*app)->isActive()) return false;
  const std::optional<base::Date> launched = (*app)->launchDate();
  return !launched || now.timeIntervalSince(*launched) > kLaunchBounces;
}

void DockStore::readBadges() {
  // The task holds the model until the labels are applied.
  base::runOnMain([](std::shared_ptr<DockStore> store) -> base::Task<void> {
    const auto read = base::detached(base::QoS::utility, readLabels());
    const DockLabels found = co_await read.value();
    const DockBadges labels = badgesByBundleID(found);
    if (labels != *store->badges) store->badges.set(labels);
  }(shared_from_this()));
}

}  // namespace strandle
