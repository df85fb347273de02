// The whitespace set that typed names are trimmed of: the tab and every
// space separator of Unicode, and not one line break or invisible
// character more; and a trim that leaves bytes which are no UTF-8 alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/whitespace.h"

namespace platform {
namespace {

TEST(WhitespaceTest, TheSetIsTheTabAndEverySpaceSeparator) {
  const struct {
    const char* name;
    const char* text;  // one character
    bool inSet;
  } cases[] = {
      {"tab", "\t", true},
      {"space", " ", true},
      {"no-break space", "\u00A0", true},
      {"ogham space mark", "\u1680", true},
      {"en quad", "\u2000", true},
      {"em space", "\u2003", true},
      {"hair space", "\u200A", true},
      {"narrow no-break space", "\u202F", true},
      {"medium mathematical space", "\u205F", true},
      {"ideographic space", "\u3000", true},
      {"line feed", "\n", false},
      {"carriage return", "\r", false},
      {"line tabulation", "\v", false},
      {"form feed", "\f", false},
      {"next line", "\u0085", false},
      {"line separator", "\u2028", false},
      {"paragraph separator", "\u2029", false},
      {"zero width space", "\u200B", false},
      {"byte order mark", "\uFEFF", false},
      {"mongolian vowel separator", "\u180E", false},  // a space separator no more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string padded = std::string(c.text) + "a b" + c.text;
    EXPECT_EQ(trimmedOfWhitespace(padded), c.inSet ? "a b" : padded);
  }
  // Every code point from U+2000 to U+200A is an en quad, em quad or space.
  for (char32_t c = 0x2000; c <= 0x200A; ++c)
    EXPECT_TRUE(isWhitespace(c)) << std::hex << static_cast<std::uint32_t>(c);
}

TEST(WhitespaceTest, TrimsOnlyTheEndsAndStopsAtBytesThatAreNoUTF8) {
  const struct {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"\u3000\t \u00A0", ""},
      {"", ""},
      {"\u3000a\u3000b\u3000", "a\u3000b"},
      {"\t\u3000\nWork\n\u3000", "\nWork\n"},
      {" \xFF \u3000", "\xFF"},
      {"\xFF a \xFF", "\xFF a \xFF"},
      {"a \xE3\x80", "a \xE3\x80"},  // an ideographic space cut short
      {"\x80\u3000a", "\x80\u3000a"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmedOfWhitespace(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace platform
