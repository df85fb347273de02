#pragma once
// Names compared as the file manager compares them: by the Unicode collation
// of the user's locale (ICU), letters without regard to case but with their
// accents, runs of digits by their value, so that "Item 2" comes before
// "Item 10", "App" equals "app" and "Ápfel" sits beside "apfel", not after
// "zeta". Every sort of names in the program goes through here.
//
// The user's collation is made once, on first use, and only read
// afterwards, so any thread may compare.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace platform {

// The natural order of one locale's collation. Most file names are plain
// ASCII or Latin letters: their keys are written from a table of each
// character's weights, read from the collator when it is made and checked
// against it, byte for byte the keys the collator writes; any other name
// goes to the collator.
// Read-only once made: any thread may use it.
class NaturalCollation {
 public:
  // The locale's collation ("" for the root order).
  explicit NaturalCollation(const char* locale);
  ~NaturalCollation();
  NaturalCollation(const NaturalCollation&) = delete;
  NaturalCollation& operator=(const NaturalCollation&) = delete;

  int compare(std::string_view a, std::string_view b) const;
  void appendKey(std::string_view name, std::string& keys) const;
  // The key as the collator itself writes it, never from the table.
  void appendCollatorKey(std::string_view name, std::string& keys) const;
  // Whether some names take their keys from the table.
  bool hasTable() const { return hasTable_; }

 private:
  enum Kind : std::uint8_t { kCollator, kIgnorable, kSimple, kAccented, kDigit };
  // A character's part of a key: primary weights with the common secondary
  // one, and for a letter with an accent the accent's secondary weight.
  struct alignas(8) Weights {
    std::array<std::uint8_t, 4> primary{};
    Kind kind = kCollator;
    std::uint8_t primaryLength = 0;
    std::uint8_t accent = 0;
  };
  // An ASCII character with one element and the common secondary weight:
  // its primary weights; a length of zero for every other byte.
  struct alignas(8) Plain {
    std::array<std::uint8_t, 4> primary{};
    std::uint32_t length = 0;
  };
  bool appendTableKey(std::string_view name, std::string& keys) const;
  std::size_t appendDigits(const char* digits, std::size_t count, char*& out) const;
  bool makeTable();

  struct Close {
    void operator()(UCollator* c) const;
  };
  std::unique_ptr<UCollator, Close> collator_;
  std::array<Weights, 256> table_{};  // by code point, U+0000 to U+00FF
  std::array<Plain, 256> plain_{};    // by byte
  bool hasTable_ = false;
  std::uint8_t numericLead_ = 0;
  std::uint8_t commonSecondary_ = 0;
};

// Below zero when `a` comes first, zero when they compare equal, above zero
// otherwise. Both are UTF-8; invalid bytes compare as replacement characters.
int localizedStandardCompare(std::string_view a, std::string_view b);

// A key whose byte order (std::string's <) is the order above: made once per
// name, it lets a long list sort without collating on every comparison.
std::string naturalSortKey(std::string_view name);
// The same key appended to `keys`, so that many keys share one buffer.
void appendNaturalSortKey(std::string_view name, std::string& keys);

// The Unicode case folding of a UTF-8 text: two names equal without regard
// to case have equal foldings ("Ärger", "ärger").
std::string caseFolded(std::string_view text);
// The full Unicode lower-case mapping of a UTF-8 text in the root locale,
// as the Mac's lowercased() gives it: "ÄRGER" gives "ärger", while
// "STRASSE" stays apart from "straße" and "FILE" from the ligature "ﬁle",
// which folding would join.
std::string lowercased(std::string_view text);

}  // namespace platform
