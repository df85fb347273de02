#pragma once
// The program's own windows (its panels) as the window server knows them:
// each has a window number, a frame, a level, an order among the other
// windows, a Space membership and a few flags. The ui layer's windows report
// themselves here; the window server lists them with everyone else's windows,
// draws them and routes the pointer to them.

#include <cstdint>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "platform/image.h"

namespace platform {

// Window levels, as the window server numbers them.
namespace WindowLevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
inline constexpr int dock = 20;
inline constexpr int mainMenu = 24;
inline constexpr int statusBar = 25;
inline constexpr int popUpMenu = 101;
inline constexpr int screenSaver = 1000;
}  // namespace WindowLevel

struct OwnWindowState {
  std::string kind;  // what the program calls it: "bar", "settings", ...
  std::string title;
  base::Rect frame;  // screen coordinates (bottom-left origin, y up)
  int level = WindowLevel::normal;
  bool visible = false;  // ordered in
  double alpha = 1.0;
  bool ignoresMouseEvents = false;
  bool hasShadow = false;
  bool canBecomeKey = false;
  std::uint64_t collectionBehavior = 0;
};

class OwnWindow {
 public:
  virtual ~OwnWindow() = default;
  virtual OwnWindowState ownWindowState() const = 0;
  // A key pressed while this is the key window of the active program, on the
  // main thread; true when the window (a default button, a shortcut) took it.
  virtual bool performKeyEquivalent(std::uint16_t /*keyCode*/, std::uint64_t /*modifierFlags*/) {
    return false;
  }
};

enum class WindowOrdering { above, below, out };

// The picture that travels with the pointer while the program runs a drag:
// the dragged items' images, handed to the window server as the drag
// begins. The window server draws it above every window, where it lies
// relative to the pointer.
struct DragPicture {
  ImageRef image;
  double scale = 1;   // pixels a point
  base::Rect offset;  // from the pointer, in points, y up
};

// Implemented by the window server.
class OwnWindowRegistry {
 public:
  virtual ~OwnWindowRegistry() = default;
  // Registers a window; returns its window number.
  virtual int addOwnWindow(OwnWindow* window) = 0;
  virtual void removeOwnWindow(int number) = 0;
  // Orders the window above or below `relativeTo` (the whole level when
  // absent), or out.
  virtual void orderOwnWindow(int number, WindowOrdering ordering,
                              std::optional<int> relativeTo = std::nullopt) = 0;
  // Its state (frame, level, flags) changed.
  virtual void ownWindowChanged(int number) = 0;
  // The picture of the drag the program runs now; none when no drag runs.
  virtual void setDragPicture(std::optional<DragPicture> picture) { (void)picture; }
};

}  // namespace platform
