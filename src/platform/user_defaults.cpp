#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "base/program_log.h"
#include "platform/binary_plist_expansion.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/read_bounds.h"

namespace platform {

namespace {

// Gives `file` the first free name of "<file>.broken", "<file>.broken-2", …;
// a taken name is never replaced (a hard link fails on it). The name, or none.
std::optional<std::string> moveAside(const std::string& file) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string candidate = file + ".broken" + (n == 1 ? "" : "-" + std::to_string(n));
    if (::link(file.c_str(), candidate.c_str()) == 0) {
      if (::unlink(file.c_str()) == 0) return candidate;
      ::unlink(candidate.c_str());
      return std::nullopt;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// `text` without the white space around it and a leading "+" when a number
// follows; none when what is left does not begin as a number does.
std::optional<std::string_view> numberLike(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto beginsNumber = [](std::string_view t) {
    return !t.empty() && (std::isdigit(static_cast<unsigned char>(t.front())) || t.front() == '.' ||
                          (t.front() == '-' && t.size() > 1));
  };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+' && beginsNumber(text.substr(1))) text.remove_prefix(1);
  if (!beginsNumber(text)) return std::nullopt;
  return text;
}

// The number that `text` is, all of it but white space around it.
std::optional<double> numberInText(std::string_view text) {
  const auto number = numberLike(text);
  if (!number) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number->data(), number->data() + number->size(), value);
  // "-inf", "-nan" and the like are no numbers here.
  if (error != std::errc() || end != number->data() + number->size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

constexpr std::int64_t kLargestInteger = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmallestInteger = std::numeric_limits<std::int64_t>::min();

// `real` cut towards zero, held to what an integer holds; NaN is 0.
std::int64_t saturated(double real) {
  if (std::isnan(real)) return 0;
  if (real >= 0x1p63) return kLargestInteger;
  if (real < -0x1p63) return kSmallestInteger;
  return static_cast<std::int64_t>(real);
}

// Numeric text as the integer reader reads it; 0 for any other text.
std::int64_t integerInText(std::string_view text) {
  const auto number = numberLike(text);
  if (!number) return 0;
  const char* const first = number->data();
  const char* const last = first + number->size();
  const std::int64_t beyond = number->front() == '-' ? kSmallestInteger : kLargestInteger;
  // Whole numbers are read exactly, also where a real would round them.
  std::int64_t whole = 0;
  if (const auto [end, error] = std::from_chars(first, last, whole); end == last) {
    if (error == std::errc()) return whole;
    if (error == std::errc::result_out_of_range) return beyond;
  }
  double real = 0;
  const auto [end, error] = std::from_chars(first, last, real);
  if (end != last) return 0;
  if (error == std::errc()) return std::isfinite(real) ? saturated(real) : 0;
  if (error != std::errc::result_out_of_range) return 0;
  // Too large a real is beyond the integers; too small a one ("1e-400") is 0.
  const auto exponent = number->find_first_of("eE");
  const bool tiny = exponent != std::string_view::npos && exponent + 1 < number->size() &&
                    (*number)[exponent + 1] == '-';
  return tiny ? 0 : beyond;
}

// What a read of `value`, written alone as a binary list, would hold; none
// when it would not be read at all.
std::optional<std::uint64_t> readWeight(const PlistValue& value) {
  return binaryPlistExpansion(encodePlist(value));
}

std::string mebibytes(std::uint64_t bytes) {
  return std::to_string((bytes + (std::uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

}  // namespace

std::optional<std::string> whyNotReadBack(Preferences& preferences, const std::string& domain,
                                          const std::string& key, const PlistValue& value) {
  PlistDict values = preferences.copyDomain(domain);
  values.insert_or_assign(key, value);
  PlistValue file(std::move(values));
  if (fitsReadBounds(encodePlist(file))) return std::nullopt;
  // The key whose value alone takes the most, or cannot be read back at all.
  std::string largest = key;
  std::uint64_t most = 0;
  for (const auto& [k, v] : *file.dict()) {
    const auto weight = readWeight(v);
    if (!weight)
      return "\"" + k + "\" cannot be read back (nested past " + std::to_string(kMostNesting) +
             " levels)";
    if (*weight > most) {
      most = *weight;
      largest = k;
    }
  }
  return "\"" + largest + "\" alone takes " + mebibytes(most) + " of the " + mebibytes(kReadBound) +
         " a read may make";
}

std::optional<double> preferenceNumber(const PlistValue& value) {
  if (const auto b = value.boolean()) return *b ? 1.0 : 0.0;
  if (const auto n = value.real()) return n;
  if (const auto text = value.string()) return numberInText(*text);
  return std::nullopt;
}

std::optional<std::int64_t> preferenceInteger(const PlistValue& value) {
  if (value.isInteger()) return value.integer();
  const auto n = preferenceNumber(value);
  // Only what an integer can hold; a cast of anything else is undefined.
  if (!n || !std::isfinite(*n) || std::abs(*n) >= 0x1p63) return std::nullopt;
  return static_cast<std::int64_t>(*n);
}

std::int64_t integerForValue(const PlistValue& value) {
  if (const auto b = value.boolean()) return *b ? 1 : 0;
  if (value.isInteger()) return *value.integer();
  if (const auto real = value.real()) return saturated(*real);
  if (const auto text = value.string()) return integerInText(*text);
  return 0;
}

std::optional<bool> preferenceBoolean(const PlistValue& value) {
  if (const auto text = value.string()) {
    const std::string word = lowered(*text);
    if (word == "yes" || word == "true") return true;
    if (word == "no" || word == "false") return false;
  }
  const auto n = preferenceNumber(value);
  if (!n) return std::nullopt;
  return *n != 0;
}

UserDefaults::UserDefaults(Preferences& preferences)
    : preferences_(&preferences), domain_(preferences.applicationDomain()), isOwnDomain_(true) {}

UserDefaults::UserDefaults(Preferences& preferences, std::string domain)
    : preferences_(&preferences),
      domain_(std::move(domain)),
      isOwnDomain_(domain_ == preferences.applicationDomain()) {}

UserDefaults UserDefaults::standard() {
  return UserDefaults(Platform::current().preferences());
}

void UserDefaults::keepUnreadableAside() const {
  if (!isOwnDomain_) return;
  const auto file = preferences_->takeUnreadableFile(domain_);
  if (!file) return;
  const std::string name = std::filesystem::path(file->path).filename().string();
  // A valid file is not broken: it stays for what can read it.
  if (file->isTooLarge) {
    strandle::logDiagnostics("the settings file " + name +
                             " is too large to read (its values would take more than " +
                             std::to_string(kReadBound >> 20) +
                             " MiB); it stays as it is and its settings are not written over");
    return;
  }
  if (const auto kept = moveAside(file->path)) {
    strandle::logDiagnostics("the settings file " + name + " could not be read; kept as " +
                             std::filesystem::path(*kept).filename().string() + ", starting empty");
    return;
  }
  strandle::logDiagnostics("the settings file " + name +
                           " could not be read nor kept aside; its settings are not written over");
}

std::optional<PlistValue> UserDefaults::object(const std::string& key) const {
  keepUnreadableAside();
  return preferences_->copyAppValue(key, domain_);
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
  auto v = object(key);
  return v ? v->string() : std::nullopt;
}

std::optional<std::int64_t> UserDefaults::integer(const std::string& key) const {
  auto v = object(key);
  return v ? v->integer() : std::nullopt;
}

std::optional<double> UserDefaults::number(const std::string& key) const {
  auto v = object(key);
  return v ? v->real() : std::nullopt;
}

std::optional<bool> UserDefaults::boolean(const std::string& key) const {
  auto v = object(key);
  return v ? v->boolean() : std::nullopt;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
  const auto v = object(key);
  return v ? integerForValue(*v) : 0;
}

std::optional<PlistData> UserDefaults::data(const std::string& key) const {
  auto v = object(key);
  if (!v || !v->data()) return std::nullopt;
  return *v->data();
}

std::optional<PlistArray> UserDefaults::array(const std::string& key) const {
  auto v = object(key);
  if (!v || !v->array()) return std::nullopt;
  return *v->array();
}

std::optional<PlistDict> UserDefaults::dictionary(const std::string& key) const {
  auto v = object(key);
  if (!v || !v->dict()) return std::nullopt;
  return *v->dict();
}

void UserDefaults::set(const std::string& key, PlistValue value) const {
  keepUnreadableAside();
  if (const auto why = whyNotReadBack(*preferences_, domain_, key, value)) {
    strandle::logDiagnostics("the setting \"" + key + "\" is not stored: the settings file " +
                             domain_ + ".plist would not be read back with it; " + *why);
    return;
  }
  preferences_->setAppValue(key, std::move(value), domain_);
}

void UserDefaults::remove(const std::string& key) const {
  keepUnreadableAside();
  preferences_->setAppValue(key, std::nullopt, domain_);
}

bool UserDefaults::synchronize() const {
  return preferences_->appSynchronize(domain_);
}

}  // namespace platform
