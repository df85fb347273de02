#pragma once
// Mission Control's Spaces as the window server describes them: for each
// display (or one "Main" entry when all displays share their Spaces) its
// Spaces in order, desktops (type 0) and full-screen Spaces (type 4, which
// may hold tiled sub-Spaces), and the Space it shows. The program reaches all
// of this through private functions found by name (private_functions.h);
// this header gives the keys and values of that description, and helpers to
// read arrays of numbers in and out of it.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/plist.h"

namespace platform {

using SpaceID = std::uint64_t;

namespace spacekey {
inline constexpr const char* kDisplayIdentifier = "Display Identifier";
inline constexpr const char* kSpaces = "Spaces";
inline constexpr const char* kCurrentSpace = "Current Space";
inline constexpr const char* kID64 = "id64";
inline constexpr const char* kType = "type";
inline constexpr const char* kTileLayoutManager = "TileLayoutManager";
inline constexpr const char* kTileSpaces = "TileSpaces";
inline constexpr const char* kPid = "pid";
inline constexpr const char* kUUID = "uuid";
// The display identifier of the one shared set of Spaces.
inline constexpr const char* kMainDisplay = "Main";
}  // namespace spacekey

namespace spacetype {
inline constexpr int kDesktop = 0;
inline constexpr int kFullScreen = 4;
}  // namespace spacetype

// Mission Control's symbolic hot keys: one Space to the left / right.
namespace hotkey {
inline constexpr int kSpaceLeft = 79;
inline constexpr int kSpaceRight = 81;
}  // namespace hotkey

// The window server's Spaces in typed form: what the named private functions
// answer from. The program itself goes through the names (its features must
// turn off when a name is missing); this face serves diagnostics and tools.
class Spaces {
 public:
  virtual ~Spaces() = default;
  // What CGSCopyManagedDisplaySpaces answers: an array of display entries.
  virtual PlistValue managedDisplaySpaces() = 0;
  // The current Space of the main display.
  virtual SpaceID activeSpace() = 0;
  // Every Space a window is a member of.
  virtual std::vector<SpaceID> spacesForWindow(std::uint32_t window) = 0;
};

// Arrays of numbers as the private functions take and give them.
PlistValue numberArray(const std::vector<std::uint64_t>& values);
// Absent when the value is not an array of integers.
std::optional<std::vector<std::uint64_t>> readNumberArray(const PlistValue& value);
// A Space's "id64"; absent when `space` is null or holds no integer there.
std::optional<SpaceID> spaceID64(const PlistValue* space);
// A list of display or Space entries: the array at `value` when every member
// is a dictionary; absent (null) for anything else, as a value of another
// shape counts as no value.
const PlistArray* entryList(const PlistValue* value);

}  // namespace platform
