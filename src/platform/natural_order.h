#pragma once
// Names compared as the file manager compares them: by the Unicode collation
// of the user's locale (ICU), letters without regard to case but with their
// accents, runs of digits by their value, so that "Item 2" comes before
// "Item 10", "App" equals "app" and "Ápfel" sits beside "apfel", not after
// "zeta". Every sort of names in the program goes through here.
//
// The collator is made once, on first use, and only read afterwards, so any
// thread may compare.

#include <string>
#include <string_view>

namespace platform {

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

}  // namespace platform
