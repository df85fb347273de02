#pragma once
// Property-list values, the Mac's typed storage for preferences: strings,
// integers, reals, Booleans, dates, data, arrays and dictionaries. User
// defaults hold these; the system Dock's "persistent-apps" is an array of
// dictionaries of them. Coding to and from binary and XML property lists is
// done with libplist, so Python's plistlib can read what we write.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/time.h"

namespace platform {

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue>;
using PlistData = std::vector<std::uint8_t>;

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
  const PlistValue* find(const std::string& key) const;

  friend bool operator==(const PlistValue& a, const PlistValue& b);

 private:
  Storage v_;
};

enum class PlistFormat { binary, xml };

// Encodes a value as a property list. Never fails for a well-formed value.
PlistData encodePlist(const PlistValue& value, PlistFormat format = PlistFormat::binary);
// Decodes binary or XML; absent when the bytes are not a property list.
std::optional<PlistValue> decodePlist(const PlistData& bytes);

// Reads a property-list file; absent when missing or broken.
std::optional<PlistValue> readPlistFile(const std::string& path);
// Writes atomically (see platform/atomic_file.h).
bool writePlistFile(const std::string& path, const PlistValue& value,
                    PlistFormat format = PlistFormat::binary);

}  // namespace platform
