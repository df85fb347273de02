// The program's own cost as the kernel reports it, and the I/O registry.
// Unless a test scripts them, CPU time and footprint are those of the process
// the simulation runs in: the program and the simulated Mac together.

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

platform::ResourceUsage SimProcesses::selfUsage() {
  if (scriptedUsage) return *scriptedUsage;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  platform::ResourceUsage out;
  out.userTime = {usage.ru_utime.tv_sec, static_cast<std::int32_t>(usage.ru_utime.tv_usec)};
  out.systemTime = {usage.ru_stime.tv_sec, static_cast<std::int32_t>(usage.ru_stime.tv_usec)};
  return out;
}

std::optional<platform::ResourceUsageInfo> SimProcesses::pidUsage(std::int32_t pid) {
  // Other processes' footprints are not the program's to read here.
  if (pid != currentPid()) return std::nullopt;
  if (scriptedFootprint) return platform::ResourceUsageInfo{*scriptedFootprint};
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return std::nullopt;
  const long page = sysconf(_SC_PAGESIZE);
  return platform::ResourceUsageInfo{resident * static_cast<std::uint64_t>(page > 0 ? page : 4096)};
}

std::optional<std::vector<std::optional<platform::PlistValue>>> SimSystemInfo::registryProperties(
    const std::string& className, const std::string& property) {
  std::vector<std::optional<platform::PlistValue>> out;
  auto it = registry.find(className);
  if (it == registry.end()) return out;
  for (const auto& service : it->second) {
    auto p = service.find(property);
    out.push_back(p == service.end() ? std::nullopt
                                     : std::optional<platform::PlistValue>(p->second));
  }
  return out;
}

}  // namespace sim
