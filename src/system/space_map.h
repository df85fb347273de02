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

// The Spaces one window lies on, in the order found: a view into the block
// of the `WindowSpaces` that holds it, valid as long as that value is.
class SpaceList {
 public:
  using value_type = std::uint64_t;
  using const_iterator = const std::uint64_t*;
  using iterator = const_iterator;

  SpaceList() = default;
  SpaceList(const std::uint64_t* first, std::size_t size) : first_(first), size_(size) {}

  const_iterator begin() const { return first_; }
  const_iterator end() const { return first_ + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint64_t front() const { return *first_; }
  std::uint64_t operator[](std::size_t i) const { return first_[i]; }

  friend bool operator==(const SpaceList& a, const SpaceList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SpaceList& a, const std::vector<std::uint64_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  const std::uint64_t* first_ = nullptr;
  std::size_t size_ = 0;
};

// Window number → the Spaces it lies on, in the order found. The windows
// sit in ascending order in one block and are found by binary search, and
// their Spaces one after another in a second block: a map read on every
// tick costs no node and no allocation per window.
class WindowSpaces {
 public:
  using value_type = std::pair<std::uint32_t, SpaceList>;
  using const_iterator = std::vector<value_type>::const_iterator;
  using iterator = const_iterator;

  WindowSpaces() = default;
  WindowSpaces(const WindowSpaces& other) : entries_(other.entries_), spaces_(other.spaces_) {
    aim();
  }
  WindowSpaces& operator=(const WindowSpaces& other) {
    if (this != &other) {
      entries_ = other.entries_;
      spaces_ = other.spaces_;
      aim();
    }
    return *this;
  }
  // A moved block keeps its place, and so do the views into it.
  WindowSpaces(WindowSpaces&&) noexcept = default;
  WindowSpaces& operator=(WindowSpaces&&) noexcept = default;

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
  const SpaceList& at(std::uint32_t window) const {
    const auto it = find(window);
    if (it == end()) throw std::out_of_range("WindowSpaces::at");
    return it->second;
  }
  // Room for `windows` windows lying on `spaces` Spaces in all.
  void reserve(std::size_t windows, std::size_t spaces) {
    entries_.reserve(windows);
    spaces_.reserve(spaces);
  }
  // Adds a window above every window held, lying on the `count` Spaces at `first`.
  void append(std::uint32_t window, const std::uint64_t* first, std::size_t count) {
    const bool moves = spaces_.size() + count > spaces_.capacity();
    spaces_.insert(spaces_.end(), first, first + count);
    entries_.emplace_back(window, SpaceList(spaces_.data() + spaces_.size() - count, count));
    if (moves) aim();
  }

  friend bool operator==(const WindowSpaces& a, const WindowSpaces& b) {
    return a.entries_ == b.entries_;
  }

 private:
  // Points each window's view at its run of this value's block: the runs
  // lie in window order, one after another.
  void aim() {
    std::size_t at = 0;
    for (value_type& entry : entries_) {
      const std::size_t count = entry.second.size();
      entry.second = SpaceList(spaces_.data() + at, count);
      at += count;
    }
  }

  std::vector<value_type> entries_;
  std::vector<std::uint64_t> spaces_;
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
