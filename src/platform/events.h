#pragma once
// Pointer and keyboard events (NSEvent and Core Graphics events): where the
// pointer is (screen coordinates, origin at the bottom left of the main
// screen), which buttons are down, monitors that see events by mask (global
// ones see other apps' events, local ones the program's own and may swallow
// them), keyboard events the program posts to the system or to one
// process, and event taps that listen to the session's event stream
// (trackpad gestures among them) on a run loop of the caller's choice.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "base/run_loop.h"

namespace platform {

enum class EventType : int {
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  leftMouseDragged = 6,
  rightMouseDragged = 7,
  mouseEntered = 8,
  mouseExited = 9,
  keyDown = 10,
  keyUp = 11,
  flagsChanged = 12,
  scrollWheel = 22,
  otherMouseDown = 25,
  otherMouseUp = 26,
  otherMouseDragged = 27,
  gesture = 29,
  swipe = 31,
};

// NSEvent.EventTypeMask: one bit per type.
using EventMask = std::uint64_t;
constexpr EventMask eventMask(EventType type) {
  return EventMask{1} << static_cast<int>(type);
}

// Modifier flags as NSEvent and CGEvent carry them.
namespace modifier {
inline constexpr std::uint64_t kShift = 1ull << 17;
inline constexpr std::uint64_t kControl = 1ull << 18;
inline constexpr std::uint64_t kOption = 1ull << 19;
inline constexpr std::uint64_t kCommand = 1ull << 20;
inline constexpr std::uint64_t kFunction = 1ull << 23;
}  // namespace modifier

struct Event {
  EventType type = EventType::mouseMoved;
  base::Point locationInScreen;  // screen coordinates
  std::uint64_t modifierFlags = 0;
  std::uint16_t keyCode = 0;
  std::string characters;
  int clickCount = 0;
  double deltaX = 0;
  double deltaY = 0;
  std::optional<int> windowNumber;  // the program's window it went to (local events)
  double timestamp = 0;             // seconds since boot
};

// Removes its monitor when destroyed (NSEvent.removeMonitor), unless told
// to leave it installed.
class EventMonitor {
 public:
  virtual ~EventMonitor() = default;
  // Letting this token go no longer removes the monitor: it stays installed
  // until the process ends, as a token that is released without a removal
  // does on the Mac. Its handler must hold what it works on weakly.
  virtual void leaveInstalled() = 0;
};

// Posted keyboard events.
enum class EventTapLocation { hid = 0, session = 1, annotatedSession = 2 };
enum class EventSourceState { privateState = -1, combinedSession = 0, hidSystem = 1 };

struct KeyboardEvent {
  std::uint16_t virtualKey = 0;
  bool keyDown = true;
  std::uint64_t flags = 0;
  EventSourceState source = EventSourceState::hidSystem;
};

// --- Event taps (CGEventTapCreate) ---

// A Core Graphics event as a tap sees it: its type and its numbered fields
// (CGEventGetIntegerValueField / CGEventGetDoubleValueField; a field the
// event does not carry reads 0).
struct TapEvent {
  std::uint32_t type = 0;
  std::map<int, std::int64_t> integerFields;
  std::map<int, double> doubleFields;

  std::int64_t integerValueField(int field) const {
    const auto it = integerFields.find(field);
    return it == integerFields.end() ? 0 : it->second;
  }
  double doubleValueField(int field) const {
    const auto it = doubleFields.find(field);
    return it == doubleFields.end() ? 0 : it->second;
  }
};

namespace eventtap {
inline constexpr int kHeadInsert = 0;
inline constexpr int kTailAppend = 1;
inline constexpr int kOptionDefault = 0;
inline constexpr int kOptionListenOnly = 1;
// The types a tap's callback gets when the system has turned the tap off.
inline constexpr std::uint32_t kDisabledByTimeout = 0xFFFFFFFE;
inline constexpr std::uint32_t kDisabledByUserInput = 0xFFFFFFFF;
}  // namespace eventtap

// A tap (its Mach port). Its callback runs on the run loop it was added to
// (CFMachPortCreateRunLoopSource + CFRunLoopAddSource), and only while it is
// enabled; the system may turn it off and then tells the callback so.
class EventTap {
 public:
  virtual ~EventTap() = default;
  // CGEventTapEnable.
  virtual void enable(bool on) = 0;
  virtual bool isEnabled() const = 0;
  virtual void addToRunLoop(base::RunLoop runLoop) = 0;
};

// The callback gets the type and the event and returns the event to pass on
// (nothing drops it; a listen-only tap's answer is ignored).
using EventTapCallback =
    std::function<std::optional<TapEvent>(std::uint32_t type, const TapEvent& event)>;

class Events {
 public:
  virtual ~Events() = default;

  // NSEvent.mouseLocation, screen coordinates.
  virtual base::Point mouseLocation() = 0;
  // NSEvent.pressedMouseButtons: bit 0 left, bit 1 right, bit 2 other.
  virtual std::uint32_t pressedMouseButtons() = 0;
  // NSEvent.modifierFlags now.
  virtual std::uint64_t modifierFlags() = 0;
  // NSApp.currentEvent: the event being handled on the main thread, if any.
  virtual std::optional<Event> currentEvent() = 0;

  // Handlers run on the main thread. A global monitor sees events sent to
  // other apps and needs no return; a local one sees the program's own and
  // returns the event to pass on, or nothing to swallow it.
  virtual std::unique_ptr<EventMonitor> addGlobalMonitor(
      EventMask mask, std::function<void(const Event&)> handler) = 0;
  virtual std::unique_ptr<EventMonitor> addLocalMonitor(
      EventMask mask, std::function<std::optional<Event>(const Event&)> handler) = 0;

  // CGEventPost at a tap, and CGEventPostToPid. False when the event could not be made.
  virtual bool post(const KeyboardEvent& event, EventTapLocation tap) = 0;
  virtual bool postToPid(const KeyboardEvent& event, std::int32_t pid) = 0;

  // CGEventTapCreate at `location` with a placement, options and the mask of
  // the event types of interest (bit n for type n); nothing when the tap
  // cannot be made (the default: a Mac without taps).
  virtual std::shared_ptr<EventTap> createEventTap(EventTapLocation /*location*/, int /*placement*/,
                                                   int /*options*/,
                                                   std::uint64_t /*eventsOfInterest*/,
                                                   EventTapCallback /*callback*/) {
    return nullptr;
  }
};

}  // namespace platform
