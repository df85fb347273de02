#pragma once
// The private functions of the window server, the process manager, the
// system Dock and Accessibility that the program finds by name (see
// symbols.h), each with the signature the program calls it with. Core
// Foundation arrays and dictionaries passed in and out are property-list
// values here: arrays of numbers for Space ids and window numbers, arrays of
// dictionaries for the Spaces description. A result that may be missing is
// optional. Leading underscores of the real names are dropped from the C++
// constant names only; the looked-up strings keep them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.h"
#include "platform/image.h"
#include "platform/plist.h"
#include "platform/symbols.h"

namespace platform {

using CGSConnectionID = std::int32_t;
using CGError = std::int32_t;
using OSStatus = std::int32_t;

// The process manager's serial number of a process (8 bytes).
struct ProcessSerialNumber {
  std::uint32_t highLongOfPSN = 0;
  std::uint32_t lowLongOfPSN = 0;
  friend bool operator==(const ProcessSerialNumber&, const ProcessSerialNumber&) = default;
};

// The 256-byte event record that SLPSPostEventRecordTo posts.
using EventRecord = std::array<std::uint8_t, 256>;

namespace sym {

// --- The system Dock ---
inline constexpr Symbol<float()> CoreDockGetTileSize{"CoreDockGetTileSize"};
inline constexpr Symbol<void(int, float)> CoreDockSetTileSize{"CoreDockSetTileSize"};
inline constexpr Symbol<bool()> CoreDockGetAutoHideEnabled{"CoreDockGetAutoHideEnabled"};
inline constexpr Symbol<void(bool)> CoreDockSetAutoHideEnabled{"CoreDockSetAutoHideEnabled"};
inline constexpr Symbol<void(std::int32_t* orientation, std::int32_t* pinning)>
    CoreDockGetOrientationAndPinning{"CoreDockGetOrientationAndPinning"};
inline constexpr Symbol<void(std::int32_t orientation, std::int32_t pinning)>
    CoreDockSetOrientationAndPinning{"CoreDockSetOrientationAndPinning"};
inline constexpr Symbol<bool()> CoreDockIsMagnificationEnabled{"CoreDockIsMagnificationEnabled"};
inline constexpr Symbol<void(bool)> CoreDockSetMagnificationEnabled{
    "CoreDockSetMagnificationEnabled"};

// --- The window server: connections, Spaces, windows ---
inline constexpr Symbol<CGSConnectionID()> CGSMainConnectionID{"CGSMainConnectionID"};
inline constexpr Symbol<CGError(int, CGSConnectionID*)> SLSNewConnection{"SLSNewConnection"};
// Array of display entries ("Display Identifier", "Spaces", "Current Space").
inline constexpr Symbol<std::optional<PlistValue>(CGSConnectionID)> CGSCopyManagedDisplaySpaces{
    "CGSCopyManagedDisplaySpaces"};
// (connection, owner 0, array of Space ids, options 2, set tags, clear tags) → window numbers.
inline constexpr Symbol<std::optional<PlistValue>(CGSConnectionID, std::uint32_t, const PlistValue&,
                                                  std::uint32_t, std::uint64_t*, std::uint64_t*)>
    SLSCopyWindowsWithOptionsAndTags{"SLSCopyWindowsWithOptionsAndTags"};
// (connection, mask 7 or 0xFF, array of window numbers) → Space ids.
inline constexpr Symbol<std::optional<PlistValue>(CGSConnectionID, int, const PlistValue&)>
    SLSCopySpacesForWindows{"SLSCopySpacesForWindows"};
inline constexpr Symbol<std::uint64_t(CGSConnectionID, int, int)> SLSSpaceCreate{"SLSSpaceCreate"};
inline constexpr Symbol<void(CGSConnectionID, std::uint64_t, int)> SLSSpaceSetAbsoluteLevel{
    "SLSSpaceSetAbsoluteLevel"};
inline constexpr Symbol<void(CGSConnectionID, const PlistValue&)> SLSShowSpaces{"SLSShowSpaces"};
// (connection, window numbers, Space ids).
inline constexpr Symbol<void(CGSConnectionID, const PlistValue&, const PlistValue&)>
    SLSAddWindowsToSpaces{"SLSAddWindowsToSpaces"};
inline constexpr Symbol<void(CGSConnectionID, const PlistValue&, const PlistValue&)>
    SLSRemoveWindowsFromSpaces{"SLSRemoveWindowsFromSpaces"};
inline constexpr Symbol<std::uint64_t(CGSConnectionID)> CGSGetActiveSpace{"CGSGetActiveSpace"};
inline constexpr Symbol<void(CGSConnectionID, std::uint64_t, ProcessSerialNumber)>
    SLSSpaceSetFrontPSN{"SLSSpaceSetFrontPSN"};
// (connection, window numbers, count, options 0x900) → images.
inline constexpr Symbol<std::optional<std::vector<ImageRef>>(CGSConnectionID, const std::uint32_t*,
                                                             std::uint32_t, std::uint32_t)>
    CGSHWCaptureWindowList{"CGSHWCaptureWindowList"};
// The fast list of window numbers: (options, relative window) → numbers.
inline constexpr Symbol<std::optional<std::vector<std::uintptr_t>>(std::uint32_t, std::uint32_t)>
    CGWindowListCreate{"CGWindowListCreate"};

// --- Mission Control's symbolic hot keys ---
inline constexpr Symbol<bool(int)> CGSIsSymbolicHotKeyEnabled{"CGSIsSymbolicHotKeyEnabled"};
// (hot key, key equivalent, virtual key code, modifier flags) → error.
inline constexpr Symbol<CGError(int, std::uint16_t*, std::uint16_t*, std::uint64_t*)>
    CGSGetSymbolicHotKeyValue{"CGSGetSymbolicHotKeyValue"};

// --- The process manager ---
inline constexpr Symbol<OSStatus(std::int32_t, ProcessSerialNumber*)> GetProcessForPID{
    "GetProcessForPID"};
// (serial number, window number, options 0x200) → error.
inline constexpr Symbol<CGError(const ProcessSerialNumber*, std::uint32_t, std::uint32_t)>
    SLPSSetFrontProcessWithOptions{"_SLPSSetFrontProcessWithOptions"};
inline constexpr Symbol<CGError(const ProcessSerialNumber*, const EventRecord*)>
    SLPSPostEventRecordTo{"SLPSPostEventRecordTo"};

// --- Accessibility ---
inline constexpr Symbol<AXError(const AXElement&, std::uint32_t*)> AXUIElementGetWindow{
    "_AXUIElementGetWindow"};
// The 20-byte remote token → a new element, or nothing.
inline constexpr Symbol<std::optional<AXElement>(const PlistData&)>
    AXUIElementCreateWithRemoteToken{"_AXUIElementCreateWithRemoteToken"};

// --- Classes ---
inline constexpr const char* kBridgedMoveOperationClass =
    "SLSBridgedMoveWindowsToManagedSpaceOperation";
inline constexpr const char* kBridgedMoveInitSelector = "initWithWindows:spaceID:";
inline constexpr const char* kBridgedMovePerformSelector = "performWithWMBridgeDelegate";
// Core Animation's filter class, with the class message that makes a filter of a type.
inline constexpr const char* kFilterClass = "CAFilter";
inline constexpr const char* kFilterWithTypeSelector = "filterWithType:";

}  // namespace sym

// The signatures of the bridged move operation's methods (see RuntimeObject):
// init takes the window numbers (array of numbers) and the Space id and gives
// the operation or nothing; perform takes nothing.
using BridgedMoveInit = std::shared_ptr<RuntimeObject>(const PlistValue&, std::uint64_t);
using BridgedMovePerform = void();
// The filter class's "filterWithType:" (sent to the class, which `alloc`
// stands for): a filter object of the named type, or nothing.
using FilterWithType = std::shared_ptr<RuntimeObject>(const std::string&);

}  // namespace platform
