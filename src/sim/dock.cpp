// The system Dock: its process, its settings in "com.apple.dock", and the
// strip it reserves at the bottom of the main screen.

#include <fmt/format.h>

#include <cmath>

#include "base/scheduler.h"
#include "sim/dock_settings.h"
#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

namespace {

const char* orientationName(std::int32_t o) {
  return o == platform::dock::kOrientationLeft    ? "left"
         : o == platform::dock::kOrientationRight ? "right"
                                                  : "bottom";
}

}  // namespace

double dockTilePixels(double scale) {
  return std::round(platform::dock::tilePixels(scale) * 100) / 100;
}

bool isDockEdge(std::int32_t orientation, std::int32_t pinning) {
  const bool edge = orientation == platform::dock::kOrientationBottom ||
                    orientation == platform::dock::kOrientationLeft ||
                    orientation == platform::dock::kOrientationRight;
  return edge && pinning >= 0 && pinning <= 3;
}

void SimulatedMac::startDock(bool restart) {
  AppState& a = apps_[platform::dock::kBundleIdentifier];
  a.running = true;
  a.pid = newPid();
  a.finishedLaunching = true;
  a.launchDate = base::Scheduler::current().date();
  a.object = std::make_shared<SimRunningApplication>(*this, a.bundle, a.pid);
  dock_.pid = a.pid;
  // A new Dock process has new tile elements.
  dockTileTokens_.clear();
  if (restart) ++dock_.restarts;

  // A starting Dock reads its settings and its tiles from its domain.
  const std::string domain = platform::dock::kDomain;
  preferences_->appSynchronize(domain);
  dock_.persistentApps.clear();
  if (auto tiles = preferences_->copyAppValue(platform::dock::kPersistentApps, domain)) {
    if (const auto* list = tiles->array()) {
      for (const auto& tile : *list) {
        const auto* data = tile.find(platform::dock::kTileData);
        const auto* id = data ? data->find(platform::dock::kBundleIdentifierKey) : nullptr;
        if (id && id->isString() && !id->string()->empty())
          dock_.persistentApps.push_back(*id->string());
      }
    }
  }
  // Every setting comes from the domain as the system's Dock reads it; what
  // is absent or unreadable there starts at the Dock's default.
  auto read = [&](const char* key) { return preferences_->copyAppValue(key, domain); };
  const DockState defaults;
  dock_.tileSize =
      platform::dock::storedTilePixels(read(platform::dock::kTileSize)).value_or(defaults.tileSize);
  dock_.autoHide = platform::dock::storedSwitch(read(platform::dock::kAutoHide));
  dock_.magnification = platform::dock::storedSwitch(read(platform::dock::kMagnification));
  dock_.orientation = platform::dock::storedOrientation(read(platform::dock::kOrientation));
  if (restart) {
    runningListChanged();
    postWorkspace(platform::wsnote::kDidLaunchApplication, a.object);
    // It reserves the strip its settings give, as after any change of them.
    scheduleStripUpdate();
  }
}

void SimulatedMac::applyDockSetting(const std::function<void()>& change) {
  // The Dock acts on its settings only while it runs.
  if (!dock_.pid) return;
  const DockState before = dock_;
  change();
  // Only what changed goes to the domain: a key the user never had stays absent.
  const std::string domain = platform::dock::kDomain;
  if (dock_.tileSize != before.tileSize)
    preferences_->setAppValue(platform::dock::kTileSize, dock_.tileSize, domain);
  if (dock_.autoHide != before.autoHide)
    preferences_->setAppValue(platform::dock::kAutoHide, dock_.autoHide, domain);
  if (dock_.orientation != before.orientation)
    preferences_->setAppValue(platform::dock::kOrientation,
                              std::string(orientationName(dock_.orientation)), domain);
  if (dock_.magnification != before.magnification)
    preferences_->setAppValue(platform::dock::kMagnification, dock_.magnification, domain);
  scheduleStripUpdate();
}

void SimulatedMac::scheduleStripUpdate() {
  auto& s = base::Scheduler::current();
  if (stripEvent_) s.cancel(*stripEvent_);
  stripEvent_ = s.post(
      s.mainThread(),
      [this] {
        stripEvent_.reset();
        if (updateStrips()) postScreensChanged();
      },
      base::Seconds(stripDelay_));
}

bool SimulatedMac::updateStrips() {
  std::map<std::uint32_t, double> strips;
  if (!displays_.empty()) {
    // The Dock sits on one screen at a time; its strip (a band along its edge)
    // is a little deeper than a tile.
    double reserved = 0;
    if (!dock_.autoHide) reserved = std::round(dock_.tileSize) + 20;
    strips[dockDisplay().id] = reserved;
  }
  const bool changed = strips != dock_.strips || dock_.stripSide != dock_.orientation;
  dock_.strips = strips;
  dock_.stripSide = dock_.orientation;
  return changed;
}

void SimulatedMac::setDock(const nlohmann::json& fields, const std::string& place) {
  ScenarioDock spec;
  applyDockFields(fields, place, spec);
  if (fields.contains("stripDelay")) stripDelay_ = spec.stripDelay;
  for (const auto& name : spec.missing) symbols_.remove(name);
  for (const auto& [bundle, text] : spec.badges) {
    if (text.empty())
      dock_.badges.erase(bundle);
    else
      dock_.badges[bundle] = text;
  }
  if (spec.pinning) dock_.pinning = *spec.pinning;
  if (spec.tileSize || spec.autoHide || spec.orientation || spec.magnification) {
    applyDockSetting([&] {
      if (spec.tileSize) dock_.tileSize = dockTilePixels(*spec.tileSize);
      if (spec.autoHide) dock_.autoHide = *spec.autoHide;
      if (spec.orientation) dock_.orientation = *spec.orientation;
      if (spec.magnification) dock_.magnification = *spec.magnification;
    });
  }
  if (spec.isPersistentAppsRemoved) {
    preferences_->setAppValue(platform::dock::kPersistentApps, std::nullopt,
                              platform::dock::kDomain);
  } else if (spec.persistentAppsSet) {
    // Another process rewrote the Dock's tiles; the Dock shows them after its next start.
    platform::PlistArray tiles;
    for (const auto& t : spec.persistentApps) {
      if (t.bundle.empty()) {
        tiles.push_back(
            platform::PlistDict{{platform::dock::kTileType, platform::dock::kSpacerTile},
                                {platform::dock::kTileData, platform::PlistDict{}}});
        continue;
      }
      const AppState* a = app(t.bundle);
      const std::string path = a ? a->path : "/Applications/" + t.bundle + ".app";
      tiles.push_back(platform::PlistDict{
          {platform::dock::kTileType, platform::dock::kFileTile},
          {platform::dock::kTileData,
           platform::PlistDict{
               {platform::dock::kBundleIdentifierKey, t.bundle},
               {platform::dock::kFileLabel, a ? a->name : t.bundle},
               {platform::dock::kFileType, 41},
               {platform::dock::kFileData,
                platform::PlistDict{{platform::dock::kCFURLString, "file://" + path + "/"},
                                    {platform::dock::kCFURLStringType, 15}}}}}});
    }
    preferences_->setAppValue(platform::dock::kPersistentApps, platform::PlistValue(tiles),
                              platform::dock::kDomain);
  }
}

std::optional<std::int32_t> SimDock::pid() {
  if (!mac_.dock_.pid) return std::nullopt;
  return mac_.dock_.pid;
}

std::vector<platform::DockStrip> SimDock::strips() {
  std::vector<platform::DockStrip> out;
  for (const auto& [display, height] : mac_.dock_.strips)
    if (height > 0 && mac_.dock_.stripSide == platform::dock::kOrientationBottom)
      out.push_back({display, height});
  return out;
}

}  // namespace sim
