#pragma once
// Facts about the Mac and the running program: the system version
// (ProcessInfo.operatingSystemVersion), the hardware model, the program's
// own bundle (identifier, information dictionary, path), and properties of
// the I/O registry's services (IOKit), such as the graphics accelerators'
// performance statistics.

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
