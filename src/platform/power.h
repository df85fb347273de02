#pragma once
// Power management as the I/O Kit offers it: assertions that keep the
// display or the system from sleeping, made by type and name and given back
// with their identifier (the system's power tools list them by name), and
// the power sources with their descriptions, read as property-list values
// (a list of sources, each a dictionary with keys such as "Power Source
// State" and "Current Capacity").

#include <cstdint>
#include <optional>
#include <string>

#include "platform/plist.h"

namespace platform {

using IOPMAssertionID = std::uint32_t;
using IOReturn = std::int32_t;

inline constexpr IOReturn kIOReturnSuccess = 0;
// The system refused the request (an unknown assertion type, say).
inline constexpr IOReturn kIOReturnError = static_cast<IOReturn>(0xE00002BC);
inline constexpr IOReturn kIOReturnBadArgument = static_cast<IOReturn>(0xE00002C2);

namespace pm {

inline constexpr const char* kAssertionTypePreventUserIdleDisplaySleep =
    "PreventUserIdleDisplaySleep";
inline constexpr const char* kAssertionTypePreventUserIdleSystemSleep =
    "PreventUserIdleSystemSleep";
inline constexpr std::uint32_t kAssertionLevelOff = 0;
inline constexpr std::uint32_t kAssertionLevelOn = 255;

// Keys and values of a power source's description.
inline constexpr const char* kPowerSourceStateKey = "Power Source State";
inline constexpr const char* kBatteryPowerValue = "Battery Power";
inline constexpr const char* kACPowerValue = "AC Power";
inline constexpr const char* kCurrentCapacityKey = "Current Capacity";
inline constexpr const char* kMaxCapacityKey = "Max Capacity";
inline constexpr const char* kNameKey = "Name";
inline constexpr const char* kTypeKey = "Type";

}  // namespace pm

// What IOPMAssertionCreateWithDescription takes. Absent strings are passed
// as none; a time-out of 0 means the assertion lasts until it is released.
struct AssertionDescription {
  std::string type;
  std::string name;
  std::optional<std::string> details;
  std::optional<std::string> humanReadableReason;
  std::optional<std::string> localizationBundlePath;
  double timeout = 0;  // seconds
  std::optional<std::string> timeoutAction;
};

// The status of a create call and, on success, the new assertion.
struct AssertionResult {
  IOReturn status = kIOReturnError;
  IOPMAssertionID id = 0;
  bool ok() const { return status == kIOReturnSuccess; }
};

class PowerManagement {
 public:
  virtual ~PowerManagement() = default;

  // IOPMAssertionCreateWithDescription.
  virtual AssertionResult createAssertion(const AssertionDescription& description) = 0;
  // IOPMAssertionCreateWithName: a type, a level (255 on, 0 off) and a name;
  // no time-out.
  virtual AssertionResult createAssertionWithName(const std::string& type, std::uint32_t level,
                                                  const std::string& name) = 0;
  // IOPMAssertionRelease.
  virtual IOReturn releaseAssertion(IOPMAssertionID id) = 0;

  // IOPSCopyPowerSourcesInfo: an opaque snapshot; absent without power
  // management information.
  virtual std::optional<PlistValue> copyPowerSourcesInfo() = 0;
  // IOPSCopyPowerSourcesList: the sources of a snapshot (an array of opaque
  // source handles); absent when the snapshot cannot be read.
  virtual std::optional<PlistValue> copyPowerSourcesList(const PlistValue& info) = 0;
  // IOPSGetPowerSourceDescription: one source's description (a dictionary);
  // absent when the source is not in the snapshot.
  virtual std::optional<PlistValue> powerSourceDescription(const PlistValue& info,
                                                           const PlistValue& source) = 0;
};

}  // namespace platform
