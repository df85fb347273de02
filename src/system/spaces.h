#pragma once
// Acting on Spaces and on other apps' windows through the window server's
// and the process manager's private functions, each found by name on first
// use: a Space of the bars' own, moving windows between Spaces (by Space
// membership, or through the bridged move operation), switching Spaces with
// the Mission Control shortcut, bringing another app's window to the front
// (also on another Space) and a picture of one window. Every operation gives
// its failure value (nothing or false) when a function it needs is missing,
// and does nothing else. No state: callable from any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/image.h"
#include "platform/private_functions.h"

namespace strandle {

struct Spaces {
  // A new Space, shown at level 0; nothing when it cannot be made.
  static std::optional<std::uint64_t> makeSpace();
  // Puts the windows into `target` and takes them out of the other managed
  // Spaces they were in. False when a function is missing, the list is
  // empty, or the windows already sit only in `target` outside the managed
  // Spaces.
  static bool moveWindows(const std::vector<std::uint32_t>& windows, std::uint64_t target);
  // Through the window server's bridged move operation.
  static bool moveWindowsBridged(const std::vector<std::uint32_t>& windows, std::uint64_t target);
  // Posts the shortcut |steps| times; negative moves left. True when all were posted.
  static bool switchSpace(int steps);
  // Brings the process to the front with that window and posts the event record.
  static bool focusWindow(std::uint32_t window, std::int32_t pid);
  static std::optional<platform::ImageRef> captureWindowImage(std::uint32_t window);

  // The connection for window pictures: a new one, else the main one.
  static std::optional<platform::CGSConnectionID> captureConnection();
  // The 256-byte record that `focusWindow` posts.
  static platform::EventRecord focusRecord(std::uint32_t window);
};

}  // namespace strandle
