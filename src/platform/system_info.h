#pragma once
// Facts about the Mac and the running program: the system version
// (ProcessInfo.operatingSystemVersion), the hardware model, and the
// program's own bundle (identifier, information dictionary, path).

#include <optional>
#include <string>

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
};

}  // namespace platform
