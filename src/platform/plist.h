#pragma once
// Property-list values, the Mac's typed storage for preferences: strings,
// integers, reals, Booleans, dates, data, arrays and dictionaries. User
// defaults hold these; the system Dock's "persistent-apps" is an array of
// dictionaries of them. Coding to and from binary and XML property lists is
// done with libplist, so Python's plistlib can read what we write.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/time.h"

namespace platform {

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistData = std::vector<std::uint8_t>;

// A dictionary of property-list values with the interface of a map keyed
// by string: its entries sit in one block sorted by key and are found by
// binary search. A window list holds hundreds of small dictionaries per
// read; a block costs one allocation where a tree costs one per key.
// Iterates in key order, which the coders and the JSON writers rely on;
// a key already held keeps its value on `emplace` and `insert`, as in a map.
class PlistDict {
 public:
  using key_type = std::string;
  using mapped_type = PlistValue;
  using value_type = std::pair<std::string, PlistValue>;
  using size_type = std::size_t;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  PlistDict() = default;
  PlistDict(std::initializer_list<value_type> entries);
  // Entries in any order, sorted once (a read list's keys come in the
  // writer's order); where a key comes twice, the first one is kept.
  explicit PlistDict(std::vector<value_type> entries);

  // Defined below PlistValue: the entries' type must be complete first.
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  const_iterator cbegin() const;
  const_iterator cend() const;
  bool empty() const;
  size_type size() const;
  void clear();
  void reserve(size_type n);

  // The first entry whose key is not less than `key`.
  iterator lower_bound(std::string_view key);
  const_iterator lower_bound(std::string_view key) const;
  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  size_type count(std::string_view key) const;
  bool contains(std::string_view key) const;
  // Throws std::out_of_range for a key it does not hold.
  PlistValue& at(std::string_view key);
  const PlistValue& at(std::string_view key) const;
  // The value of `key`, added empty when missing.
  PlistValue& operator[](std::string_view key);

  // Adds the entry unless the key is held; the value is made only when added.
  template <class... Args>
  std::pair<iterator, bool> try_emplace(std::string key, Args&&... args);
  template <class... Args>
  std::pair<iterator, bool> emplace(std::string key, Args&&... args);
  std::pair<iterator, bool> insert(value_type entry);
  template <class V>
  std::pair<iterator, bool> insert_or_assign(std::string key, V&& value);

  size_type erase(std::string_view key);
  iterator erase(const_iterator at);

  friend bool operator==(const PlistDict& a, const PlistDict& b);

 private:
  std::vector<value_type> entries_;
};

class PlistValue {
 public:
  using Storage = std::variant<std::string, std::int64_t, double, bool, base::Date, PlistData,
                               PlistArray, PlistDict>;

  PlistValue() : v_(std::string()) {}
  PlistValue(std::string s) : v_(std::move(s)) {}
  PlistValue(const char* s) : v_(std::string(s)) {}
  PlistValue(std::int64_t i) : v_(i) {}
  PlistValue(int i) : v_(static_cast<std::int64_t>(i)) {}
  PlistValue(double d) : v_(d) {}
  PlistValue(bool b) : v_(b) {}
  PlistValue(base::Date d) : v_(d) {}
  PlistValue(PlistData d) : v_(std::move(d)) {}
  PlistValue(PlistArray a) : v_(std::move(a)) {}
  PlistValue(PlistDict d) : v_(std::move(d)) {}

  const Storage& storage() const { return v_; }

  bool isString() const { return std::holds_alternative<std::string>(v_); }
  bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isNumber() const { return isInteger() || isReal(); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isDate() const { return std::holds_alternative<base::Date>(v_); }
  bool isData() const { return std::holds_alternative<PlistData>(v_); }
  bool isArray() const { return std::holds_alternative<PlistArray>(v_); }
  bool isDict() const { return std::holds_alternative<PlistDict>(v_); }

  // Typed reads: absent when the value has another type (a number reads as
  // either integer or real).
  std::optional<std::string> string() const;
  std::optional<std::int64_t> integer() const;
  std::optional<double> real() const;
  std::optional<bool> boolean() const;
  std::optional<base::Date> date() const;
  const PlistData* data() const { return std::get_if<PlistData>(&v_); }
  const PlistArray* array() const { return std::get_if<PlistArray>(&v_); }
  PlistArray* array() { return std::get_if<PlistArray>(&v_); }
  const PlistDict* dict() const { return std::get_if<PlistDict>(&v_); }
  PlistDict* dict() { return std::get_if<PlistDict>(&v_); }

  // Dictionary member, if this is a dictionary holding `key`.
  const PlistValue* find(std::string_view key) const;

  friend bool operator==(const PlistValue& a, const PlistValue& b);

 private:
  Storage v_;
};

// --- PlistDict, now that its values are complete ---

inline PlistDict::iterator PlistDict::begin() {
  return entries_.begin();
}
inline PlistDict::iterator PlistDict::end() {
  return entries_.end();
}
inline PlistDict::const_iterator PlistDict::begin() const {
  return entries_.begin();
}
inline PlistDict::const_iterator PlistDict::end() const {
  return entries_.end();
}
inline PlistDict::const_iterator PlistDict::cbegin() const {
  return entries_.begin();
}
inline PlistDict::const_iterator PlistDict::cend() const {
  return entries_.end();
}
inline bool PlistDict::empty() const {
  return entries_.empty();
}
inline PlistDict::size_type PlistDict::size() const {
  return entries_.size();
}
inline void PlistDict::clear() {
  entries_.clear();
}
inline void PlistDict::reserve(size_type n) {
  entries_.reserve(n);
}
inline PlistDict::iterator PlistDict::erase(const_iterator at) {
  return entries_.erase(at);
}

inline PlistDict::PlistDict(std::initializer_list<value_type> entries) {
  entries_.reserve(entries.size());
  for (const value_type& entry : entries) try_emplace(entry.first, entry.second);
}

inline PlistDict::PlistDict(std::vector<value_type> entries) : entries_(std::move(entries)) {
  const auto byKey = [](const value_type& a, const value_type& b) { return a.first < b.first; };
  std::stable_sort(entries_.begin(), entries_.end(), byKey);
  const auto sameKey = [](const value_type& a, const value_type& b) { return a.first == b.first; };
  entries_.erase(std::unique(entries_.begin(), entries_.end(), sameKey), entries_.end());
}

inline PlistDict::iterator PlistDict::lower_bound(std::string_view key) {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const value_type& entry, std::string_view k) {
                            return std::string_view(entry.first) < k;
                          });
}

inline PlistDict::const_iterator PlistDict::lower_bound(std::string_view key) const {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const value_type& entry, std::string_view k) {
                            return std::string_view(entry.first) < k;
                          });
}

inline PlistDict::iterator PlistDict::find(std::string_view key) {
  const iterator it = lower_bound(key);
  return it != entries_.end() && it->first == key ? it : entries_.end();
}

inline PlistDict::const_iterator PlistDict::find(std::string_view key) const {
  const const_iterator it = lower_bound(key);
  return it != entries_.end() && it->first == key ? it : entries_.end();
}

inline PlistDict::size_type PlistDict::count(std::string_view key) const {
  return find(key) != end() ? 1 : 0;
}

inline bool PlistDict::contains(std::string_view key) const {
  return find(key) != end();
}

inline PlistValue& PlistDict::at(std::string_view key) {
  const iterator it = find(key);
  if (it == entries_.end()) throw std::out_of_range("PlistDict::at");
  return it->second;
}

inline const PlistValue& PlistDict::at(std::string_view key) const {
  const const_iterator it = find(key);
  if (it == entries_.end()) throw std::out_of_range("PlistDict::at");
  return it->second;
}

inline PlistValue& PlistDict::operator[](std::string_view key) {
  iterator it = lower_bound(key);
  if (it == entries_.end() || it->first != key)
    it = entries_.emplace(it, std::string(key), PlistValue());
  return it->second;
}

template <class... Args>
std::pair<PlistDict::iterator, bool> PlistDict::try_emplace(std::string key, Args&&... args) {
  // Entries mostly come in key order (a decoded list, a built one): no search then.
  if (entries_.empty() || entries_.back().first < key) {
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    return {std::prev(entries_.end()), true};
  }
  const iterator it = lower_bound(key);
  if (it != entries_.end() && it->first == key) return {it, false};
  return {entries_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                           std::forward_as_tuple(std::forward<Args>(args)...)),
          true};
}

template <class... Args>
std::pair<PlistDict::iterator, bool> PlistDict::emplace(std::string key, Args&&... args) {
  return try_emplace(std::move(key), std::forward<Args>(args)...);
}

inline std::pair<PlistDict::iterator, bool> PlistDict::insert(value_type entry) {
  return try_emplace(std::move(entry.first), std::move(entry.second));
}

template <class V>
std::pair<PlistDict::iterator, bool> PlistDict::insert_or_assign(std::string key, V&& value) {
  const iterator it = lower_bound(key);
  if (it != entries_.end() && it->first == key) {
    it->second = std::forward<V>(value);
    return {it, false};
  }
  return {entries_.emplace(it, std::move(key), std::forward<V>(value)), true};
}

inline PlistDict::size_type PlistDict::erase(std::string_view key) {
  const const_iterator it = find(key);
  if (it == entries_.cend()) return 0;
  entries_.erase(it);
  return 1;
}

inline bool operator==(const PlistDict& a, const PlistDict& b) {
  return a.entries_ == b.entries_;
}

enum class PlistFormat { binary, xml };

// Encodes a value as a property list. Never fails for a well-formed value.
PlistData encodePlist(const PlistValue& value, PlistFormat format = PlistFormat::binary);
// Encodes a value only when the list reads back as that very value; absent
// when the library cannot hold it: a string with a zero byte inside (the
// library ends it there; platform/binary_plist_strings.h writes a list of
// strings holding one), text that is not UTF-8, a date past 32-bit seconds.
std::optional<PlistData> encodePlistExactly(const PlistValue& value,
                                            PlistFormat format = PlistFormat::binary);
// Whether the bytes start as a binary list, as the library tells one from
// a text one.
bool isBinaryPlist(const PlistData& bytes);
// Decodes binary or XML; absent when the bytes are not a property list, or
// one that passes what a read may make (platform/read_bounds.h): nested in
// more than `kMostNesting` arrays and dictionaries, values that would weigh
// past `kReadBound` (64 MiB) as they are held, through a binary list's
// shared references or a text's sheer number of them, or a binary list
// with tables that cannot be followed to measure it
// (platform/binary_plist_expansion.h, platform/xml_plist_measure.h).
std::optional<PlistValue> decodePlist(const PlistData& bytes);
// Whether decodePlist hands the bytes to the library: the list nests and
// measures within the read bounds. What is about to be written is held to
// it, so that nothing is written that would not be read back.
bool fitsReadBounds(const PlistData& bytes);
// The root a reader takes a list for: any, or a dictionary (a settings
// file), or an array whose every element is a string (a list of names).
enum class PlistRoot { any, dictionary, arrayOfStrings };
// Whether the bytes are a list that decodePlist does not read for the
// weight of its values alone: one that the library would parse and
// decodePlist read, were it not for its size, and whose root is what the
// reader takes. It is never to be written over or moved aside as broken. A
// list that would not parse (an object or element no reader knows, an
// entity the library does not know, text between elements, a dictionary's
// value without a key, values nested past the bound, a text left unclosed),
// or whose root is of another kind, is not one, whatever its size.
bool isTooLargeToRead(const PlistData& bytes, PlistRoot root = PlistRoot::any);

// Reads a property-list file; absent when missing or broken.
std::optional<PlistValue> readPlistFile(const std::string& path);
// The same, with a relative `path` taken from the folder open in the
// descriptor `folder`, links on the way followed from there.
std::optional<PlistValue> readPlistFileAt(int folder, const std::string& path);
// Whether the file is a regular file holding a list too large to read
// (`isTooLargeToRead`) whose root is `root`.
bool isPlistFileTooLargeToRead(const std::string& path, PlistRoot root = PlistRoot::any);
// Writes atomically (see platform/atomic_file.h).
bool writePlistFile(const std::string& path, const PlistValue& value,
                    PlistFormat format = PlistFormat::binary);

}  // namespace platform
