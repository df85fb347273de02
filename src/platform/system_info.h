#pragma once
// Facts about the Mac and the running program: the system version
// (ProcessInfo.operatingSystemVersion), the hardware model, the program's
// own bundle (identifier, information dictionary, path), and properties of
// the I/O registry's services (IOKit), such as the graphics accelerators'
// performance statistics.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist.h"

namespace platform {

struct OperatingSystemVersion {
  int majorVersion = 15;
  int minorVersion = 0;
  int patchVersion = 0;
  bool isAtLeast(int major, int minor = 0, int patch = 0) const {
    if (majorVersion != major) return majorVersion > major;
    if (minorVersion != minor) return minorVersion > minor;
    return patchVersion >= patch;
  }
  friend bool operator==(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  virtual OperatingSystemVersion operatingSystemVersion() = 0;
  virtual std::string model() = 0;
  // ProcessInfo.operatingSystemVersionString, e.g. "Version 15.4 (Build 24E248)".
  virtual std::string operatingSystemVersionString() {
    const auto v = operatingSystemVersion();
    return "Version " + std::to_string(v.majorVersion) + "." + std::to_string(v.minorVersion) +
           (v.patchVersion ? "." + std::to_string(v.patchVersion) : std::string());
  }
  // Locale.current.identifier ("en_US", "de_DE"): the locale dates and
  // times are written in. Empty: the host's own.
  virtual std::string localeIdentifier() { return {}; }
  // TimeZone.current.identifier ("Europe/Berlin"): the zone dates and times
  // are written in. Empty: the host's own.
  virtual std::string timeZoneIdentifier() { return {}; }
  // ProcessInfo.physicalMemory, in bytes.
  virtual std::uint64_t physicalMemory() { return 0; }
  // sysctlbyname: the value's bytes; none when the name is unknown.
  virtual std::optional<std::string> sysctlByName(const std::string& name) {
    (void)name;
    return std::nullopt;
  }
  // The program's bundle: Bundle.main.
  virtual std::string mainBundleIdentifier() = 0;
  virtual std::string mainBundlePath() = 0;
  // Bundle.main.infoDictionary; absent when the bundle has none.
  virtual std::optional<PlistDict> mainBundleInfo() = 0;

  // IOServiceGetMatchingServices for the services of class `className`, then
  // IORegistryEntryCreateCFProperty(`property`) of each, in the iterator's
  // order: one entry per service, absent where the service lacks the
  // property. Absent as a whole when the matching fails.
  virtual std::optional<std::vector<std::optional<PlistValue>>> registryProperties(
      const std::string& className, const std::string& property) = 0;
};

}  // namespace platform
