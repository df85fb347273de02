#pragma once
// A snapshot of Mission Control's Spaces as the window server describes them
// at one moment: each display's Spaces in order, its first desktop, the
// full-screen Spaces, the Space each display shows, the display owning each
// Space and, for the windows the caller names, the Spaces they lie on. Built
// on demand by `SpaceMap::read` and never updated in place; a value, so it
// may be read on any thread. A `Slot` is a place of app tiles on the bar: a
// display and, where known, one of its Spaces.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/plist.h"
#include "system/window_presence.h"

namespace strandle {

struct Slot {
  std::uint32_t display = 0;
  std::optional<std::uint64_t> space;
  friend bool operator==(const Slot&, const Slot&) = default;
};

// Window number → the Spaces it lies on, in the order found. The windows
// sit in ascending order in one block and are found by binary search: a
// map read on every tick costs no node per window.
class WindowSpaces {
 public:
  using value_type = std::pair<std::uint32_t, std::vector<std::uint64_t>>;
  using const_iterator = std::vector<value_type>::const_iterator;
  using iterator = const_iterator;

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const_iterator find(std::uint32_t window) const {
    const auto it =
        std::lower_bound(entries_.begin(), entries_.end(), window,
                         [](const value_type& entry, std::uint32_t w) { return entry.first < w; });
    return it != entries_.end() && it->first == window ? it : entries_.end();
  }
  std::size_t count(std::uint32_t window) const { return find(window) != end() ? 1 : 0; }
  // Throws std::out_of_range for a window it does not hold.
  const std::vector<std::uint64_t>& at(std::uint32_t window) const {
    const auto it = find(window);
    if (it == end()) throw std::out_of_range("WindowSpaces::at");
    return it->second;
  }
  void reserve(std::size_t n) { entries_.reserve(n); }
  // Adds a window above every window held.
  void append(std::uint32_t window, std::vector<std::uint64_t> spaces) {
    entries_.emplace_back(window, std::move(spaces));
  }

  friend bool operator==(const WindowSpaces&, const WindowSpaces&) = default;

 private:
  std::vector<value_type> entries_;
};

struct SpaceMap {
  std::map<std::uint32_t, std::vector<std::uint64_t>> spaces;
  std::map<std::uint32_t, std::uint64_t> firstDesktops;
  std::set<std::uint64_t> fullScreen;
  std::set<std::uint64_t> shown;
  std::map<std::uint64_t, std::uint32_t> owners;
  std::map<std::uint64_t, std::vector<std::uint32_t>> windows;
  WindowSpaces windowSpaces;

  friend bool operator==(const SpaceMap&, const SpaceMap&) = default;

  // Reads the window server's description; the Spaces of `windows` (only
  // their ids count) are looked up too. Nothing when the functions are
  // missing or the description has another shape.
  static std::optional<SpaceMap> read(const std::vector<WindowInfo>& windows);
  // The same from the description `description` gave, read once for every
  // reader of a tick.
  static std::optional<SpaceMap> read(const platform::PlistValue& description,
                                      const std::vector<WindowInfo>& windows);
  // `CGSCopyManagedDisplaySpaces` of the main connection; nothing when the
  // functions are missing or it gives nothing.
  static std::optional<platform::PlistValue> description();

  // The first of the display's Spaces that is shown.
  std::optional<std::uint64_t> shownSpace(std::uint32_t display) const;
  // 1-based among the display's Spaces that are not full-screen Spaces.
  std::optional<int> desktopNumber(std::uint64_t space, std::uint32_t display) const;
  // The Space to file a window under; a window on several Spaces goes under
  // the display's first desktop when a display is given.
  std::optional<std::uint64_t> space(std::uint32_t window,
                                     std::optional<std::uint32_t> display) const;
};

}  // namespace strandle

template <>
struct std::hash<strandle::Slot> {
  std::size_t operator()(const strandle::Slot& slot) const noexcept {
    std::size_t h = std::hash<std::uint32_t>{}(slot.display);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(slot.space.has_value() ? 1 : 0);
    if (slot.space) mix(std::hash<std::uint64_t>{}(*slot.space));
    return h;
  }
};
