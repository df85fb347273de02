// Facts the simulated Mac gives about itself and its bundles: the system's
// version text, sysctl values, and an installed app's information
// dictionary.

#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

std::string SimSystemInfo::operatingSystemVersionString() {
  const auto& v = mac_.system_.version;
  std::string text =
      "Version " + std::to_string(v.majorVersion) + "." + std::to_string(v.minorVersion);
  if (v.patchVersion) text += "." + std::to_string(v.patchVersion);
  return text + " (Build 24E248)";
}

std::optional<std::string> SimSystemInfo::sysctlByName(const std::string& name) {
  if (auto it = sysctls.find(name); it != sysctls.end()) return it->second;
  if (name == "hw.model") return mac_.system_.model;
  return std::nullopt;
}

std::optional<platform::PlistDict> SimFileSystem::bundleInfo(const std::string& bundlePath) {
  for (const auto& [bundle, a] : mac_.apps_) {
    if (a.path != bundlePath) continue;
    platform::PlistDict info;
    if (a.reportsBundleIdentifier) info["CFBundleIdentifier"] = bundle;
    if (a.reportsName) info["CFBundleName"] = a.name;
    if (!a.version.empty()) info["CFBundleShortVersionString"] = a.version;
    return info;
  }
  return std::nullopt;
}

}  // namespace sim
