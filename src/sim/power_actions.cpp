// The simulated Mac's power sources, sudoers grant and screen saver as a
// scenario sets them, their timeline actions and their dump entries:
//   {"do": "setPower", "battery": true, "charge": 18}  the power source changes
//   {"do": "startScreenSaver"}  the system's idle timer starts the screen saver
//   {"do": "stopScreenSaver"}   the user wakes the Mac from it
// and whether a file outside the home folder exists.

#include <fmt/format.h>

#include <filesystem>

#include "sim/mac.h"
#include "sim/power.h"
#include "sim/services.h"
#include "sim/timeline_fields.h"

namespace sim {

using nlohmann::json;

namespace {

constexpr const char* kSudoersGrant = SimProcesses::kSudoersGrantPath;

std::optional<std::int64_t> chargeField(const TimelineAction& a) {
  auto it = a.fields.find("charge");
  if (it == a.fields.end()) return std::nullopt;
  if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 100)
    throw ScenarioError(fmt::format("{}.charge: expected 0 to 100", a.place));
  return it->get<std::int64_t>();
}

}  // namespace

platform::PowerManagement& SimulatedMac::power() {
  return *power_;
}

platform::DistributedNotificationCenter& SimulatedMac::distributedNotifications() {
  return *distributedNotifications_;
}

SimScreenSaver& SimulatedMac::screenSaver() {
  return *screenSaver_;
}

void SimulatedMac::buildPower(const Scenario& scenario) {
  power_ = std::make_unique<SimPower>();
  power_->sources.emplace();
  if (scenario.power.internalBattery)
    power_->sources->push_back(
        SimPower::batterySource(scenario.power.onBattery, scenario.power.charge));
  distributedNotifications_ = std::make_unique<SimDistributedNotifications>();
  screenSaver_ = std::make_unique<SimScreenSaver>(*distributedNotifications_);
  fileSystem_->systemFiles.insert(SimScreenSaver::kEnginePath);
  if (scenario.sudoersGrant) fileSystem_->systemFiles.insert(kSudoersGrant);
  children_ = scenario.childProcesses;
}

bool SimulatedMac::performPowerAction(const TimelineAction& a) {
  if (a.action == "setPower") {
    std::optional<bool> onBattery;
    if (a.fields.contains("battery")) onBattery = boolField(a, "battery", false);
    power_->setBattery(onBattery, chargeField(a));
  } else if (a.action == "startScreenSaver") {
    screenSaver_->start();
  } else if (a.action == "stopScreenSaver") {
    screenSaver_->stop();
  } else {
    return false;
  }
  return true;
}

json SimulatedMac::powerAssertionsDump() const {
  json out = json::array();
  for (const auto& a : power_->held()) out.push_back({{"name", a.name}, {"type", a.type}});
  return out;
}

json SimulatedMac::screenSaverDump() const {
  return {{"running", screenSaver_->isRunning()}, {"opened", screenSaver_->timesOpened}};
}

bool SimFileSystem::fileExists(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty() || path.front() != '/') return false;
  const fs::path p = fs::path(path).lexically_normal();
  const fs::path home = fs::path(mac_.home_).lexically_normal();
  const auto [h, _] = std::mismatch(home.begin(), home.end(), p.begin(), p.end());
  if (h == home.end()) {
    std::error_code ec;
    return fs::exists(p, ec);
  }
  std::string normal = p.string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  if (systemFiles.count(normal)) return true;
  for (const auto& [bundle, app] : mac_.apps_)
    if (app.path == normal) return true;
  return false;
}

}  // namespace sim
