/*
 * Calls window server and process manager functions that the platform's symbol table finds by name
 * at run time. Making a Space, moving windows by membership and focusing a window look up
 * everything first and act afterwards, so a missing symbol stops them before the first change.
 * Switching Spaces takes another way: it reads the user's own shortcut, notes the slide in the
 * switch log and posts the key events. Window pictures share one connection kept for the process.
 */
#include "system/spaces.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dispatch.h"
#include "base/scheduler.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/spaces.h"
#include "system/space_switch_log.h"

namespace strandle {

namespace {

platform::SymbolTable& symbols() {
  return platform::Platform::current().symbols();
}

platform::PlistValue windowArray(const std::vector<std::uint32_t>& windows) {
  return platform::numberArray(std::vector<std::uint64_t>(windows.begin(), windows.end()));
}

// A missing or unreadable answer becomes an empty list, so callers cannot tell it from windows
// that are on no Space.
std::vector<std::uint64_t> numbersOf(const std::optional<platform::PlistValue>& value) {
  if (!value) return {};
  return platform::readNumberArray(*value).value_or(std::vector<std::uint64_t>{});
}

// Writes the low byte first whatever the host's byte order: 0x1234 with size 4 gives 34 12 00 00.
// The caller keeps offset + size inside the record.
void putLittleEndian(platform::EventRecord& record, std::size_t offset, std::uint64_t value,
                     std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::optional<std::uint64_t> Spaces::makeSpace() {
  auto mainConnection = symbols().lookup(platform::sym::CGSMainConnectionID);
  auto create = symbols().lookup(platform::sym::SLSSpaceCreate);
  auto setLevel = symbols().lookup(platform::sym::SLSSpaceSetAbsoluteLevel);
  auto show = symbols().lookup(platform::sym::SLSShowSpaces);
  if (!mainConnection || !create || !setLevel || !show) return std::nullopt;
  const auto connection = (*mainConnection)();
  const std::uint64_t space = (*create)(connection, 1, 0);
  // Zero means that no Space was made, so there is nothing to level or show.
  if (space == 0) return std::nullopt;
  (*setLevel)(connection, space, 0);
  (*show)(connection, platform::numberArray({space}));
  return space;
}

bool Spaces::moveWindows(const std::vector<std::uint32_t>& windows, std::uint64_t target) {
  auto mainConnection = symbols().lookup(platform::sym::CGSMainConnectionID);
  auto spacesFor = symbols().lookup(platform::sym::SLSCopySpacesForWindows);
  auto add = symbols().lookup(platform::sym::SLSAddWindowsToSpaces);
  auto remove = symbols().lookup(platform::sym::SLSRemoveWindowsFromSpaces);
  if (!mainConnection || !spacesFor || !add || !remove || windows.empty()) return false;
  const auto connection = (*mainConnection)();
  const auto numbers = windowArray(windows);
  // The list for mask 7 decides what the windows are taken out of; the wider one for 0xFF serves
  // only the check below.
  const auto current = numbersOf((*spacesFor)(connection, 7, numbers));
  const auto all = numbersOf((*spacesFor)(connection, 0xFF, numbers));
  // An empty first list alone is no reason to stop: windows that are not in the target either are
  // still added to it.
  if (current.empty() && std::find(all.begin(), all.end(), target) != all.end()) return false;
  (*add)(connection, numbers, platform::numberArray({target}));
  // Only the Spaces other than the target: taking the windows out of the
  // target right after adding them would leave them on no Space at all.
  std::vector<std::uint64_t> others;
  // With the windows on Spaces 3 and 5 and target 5, only 3 is left to remove. With 5 alone the
  // list stays empty and the remove call is skipped.
  std::copy_if(current.begin(), current.end(), std::back_inserter(others),
               [target](std::uint64_t s) { return s != target; });
  if (!others.empty()) (*remove)(connection, numbers, platform::numberArray(others));
  return true;
}

// Allocates the operation, initialises it with the windows and the target, then performs it,
// checking each selector before it is used. True means that the operation was performed; its
// effect is not read back, and an empty window list is not refused here.
bool Spaces::moveWindowsBridged(const std::vector<std::uint32_t>& windows, std::uint64_t target) {
  auto cls = symbols().lookupClass(platform::sym::kBridgedMoveOperationClass);
  if (!cls || !cls->alloc) return false;
  auto object = cls->alloc();
  if (!object || !object->respondsTo(platform::sym::kBridgedMoveInitSelector)) return false;
  auto init = object->method<platform::BridgedMoveInit>(platform::sym::kBridgedMoveInitSelector);
  if (!init) return false;
  auto operation = (*init)(windowArray(windows), target);
  if (!operation || !operation->respondsTo(platform::sym::kBridgedMovePerformSelector))
    return false;
  auto perform =
      operation->method<platform::BridgedMovePerform>(platform::sym::kBridgedMovePerformSelector);
  if (!perform) return false;
  (*perform)();
  return true;
}

bool Spaces::switchSpace(int steps) {
  if (steps == 0) return false;
  auto enabled = symbols().lookup(platform::sym::CGSIsSymbolicHotKeyEnabled);
  auto value = symbols().lookup(platform::sym::CGSGetSymbolicHotKeyValue);
  if (!enabled || !value) return false;
  const int hotKey = steps < 0 ? platform::hotkey::kSpaceLeft : platform::hotkey::kSpaceRight;
  // The shortcut can be turned off in the user's settings, and then its keys would not switch
  // Spaces.
  if (!(*enabled)(hotKey)) return false;
  std::uint16_t equivalent = 0, keyCode = 0;
  std::uint64_t flags = 0;
  if ((*value)(hotKey, &equivalent, &keyCode, &flags) != 0) return false;

  const int count = std::abs(steps);
  // Noted after the checks, so a refused switch opens no timeline, and before the first key, so
  // the milliseconds count from ahead of the slide.
  SpaceSwitchLog::note("slide",
                       std::to_string(count) + " Space" + (count == 1 ? "" : "s") + " to the " +
                           (steps > 0 ? "right" : "left") + " with the Mission Control shortcut",
                       SwitchClock::Kind::open);

  auto& events = platform::Platform::current().events();
  for (int i = 0; i < count; ++i) {
    // Each step is a full press and release: steps of -2 posts down, up, down, up with the left
    // shortcut. A failed post ends the loop, and the events before it stay posted.
    for (bool down : {true, false}) {
      const platform::KeyboardEvent event{keyCode, down, flags,
                                          platform::EventSourceState::hidSystem};
      if (!events.post(event, platform::EventTapLocation::hid)) return false;
    }
  }
  return true;
}

platform::EventRecord Spaces::focusRecord(std::uint32_t window) {
  platform::EventRecord record{};
  record[0x04] = 0xF8;
  record[0x08] = 0x01;
  // The bit pattern of the double is stored, not the integer 300000.
  const auto farAway = std::bit_cast<std::uint64_t>(300000.0);
  putLittleEndian(record, 0x20, farAway, 8);
  putLittleEndian(record, 0x28, farAway, 8);
  record[0x3A] = 0x10;
  putLittleEndian(record, 0x3C, window, 4);
  return record;
}

bool Spaces::focusWindow(std::uint32_t window, std::int32_t pid) {
  auto processForPid = symbols().lookup(platform::sym::GetProcessForPID);
  auto setFront = symbols().lookup(platform::sym::SLPSSetFrontProcessWithOptions);
  auto post = symbols().lookup(platform::sym::SLPSPostEventRecordTo);
  if (!processForPid || !setFront || !post) return false;
  // The process manager addresses a process by serial number, so the pid is translated first; both
  // calls below take the result.
  platform::ProcessSerialNumber psn{};
  if ((*processForPid)(pid, &psn) != 0) return false;
  if ((*setFront)(&psn, window, 0x200) != 0) return false;
  const auto record = focusRecord(window);
  (*post)(&psn, &record);
  return true;
}

std::optional<platform::CGSConnectionID> Spaces::captureConnection() {
  // Made once for the process: a connection is not given back.
  struct CaptureConnection {
    base::Once once;
    std::optional<platform::CGSConnectionID> connection;
  };
  auto& slot = base::Scheduler::current().processShared<CaptureConnection>();
  // The outcome is kept either way: when neither function gives a connection, later calls return
  // nothing without another try. A non-zero result from the first function falls through to the
  // main connection.
  slot.once([&slot] {
    if (auto newConnection = symbols().lookup(platform::sym::SLSNewConnection)) {
      platform::CGSConnectionID connection = 0;
      if ((*newConnection)(0, &connection) == 0) {
        slot.connection = connection;
        return;
      }
    }
    if (auto mainConnection = symbols().lookup(platform::sym::CGSMainConnectionID))
      slot.connection = (*mainConnection)();
  });
  return slot.connection;
}

std::optional<platform::ImageRef> Spaces::captureWindowImage(std::uint32_t window) {
  const auto connection = captureConnection();
  auto capture = symbols().lookup(platform::sym::CGSHWCaptureWindowList);
  if (!connection || !capture) return std::nullopt;
  // The function takes a list of windows, so the address of the single number is passed with a
  // count of 1.
  const auto images = (*capture)(*connection, &window, 1, 0x900);
  if (!images || images->empty() || !images->front()) return std::nullopt;
  return images->front();
}

}  // namespace strandle
