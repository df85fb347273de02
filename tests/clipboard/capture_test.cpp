// Watching the pasteboard: a change is noticed by the next 0.5 s poll and read
// once, what lay there at start-up is taken as seen, files win over text and
// text over pictures, marked content is not kept, and long texts are cut by
// characters. Every read writes one log line.

#include <gtest/gtest.h>

#include "clipboard/clipboard_text.h"
#include "clipboard_fixture.h"
#include "platform/sha256.h"

namespace strandle {
namespace {

// Puts items on a simulated pasteboard, lets the virtual clock pass a poll, and compares the
// history's entries and log lines with what was copied. An entry is identified by a key made of
// its kind and its content, for texts a digest that this helper computes anew. The digest function
// is therefore checked against fixed values first; otherwise the key checks would only compare it
// with itself. The history has to be started before the copy that a test wants noticed. The text
// functions behind the cut, the blank check and the UTF-8 check are also tested directly.
std::string textKey(std::string_view text) {
  return "text:" + platform::sha256HexString(platform::sha256(text));
}

TEST(ClipboardKeys, TextKeysAreLowerCaseSHA256Digests) {
  EXPECT_EQ(textKey("abc"),
            "text:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // An empty input still goes through one whole block of padding.
  EXPECT_EQ(platform::sha256HexString(platform::sha256("")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 56 bytes: the length no longer fits the first padding block.
  EXPECT_EQ(platform::sha256HexString(
                platform::sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

using ClipboardCaptureTest = ClipboardTest;

TEST_F(ClipboardCaptureTest, ACopyIsNoticedWithinHalfASecondAndStoredNewestFirst) {
  // Copied before the start on purpose: the same text comes again below, which shows that a new
  // change counts even when the content was already seen.
  copyText("lying there");
  start();
  advanceBy(1.0s);
  EXPECT_TRUE(entries().empty()) << "what lies on the pasteboard at start is taken as seen";
  EXPECT_TRUE(logLines().empty());

  copyText("one");
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::text("one"));
  EXPECT_EQ(entries()[0].appID, kFinder);
  EXPECT_EQ(entries()[0].key, textKey("one"));

  // The other app comes to the front before the copy, since the entry is credited to the app
  // active at that time.
  mac_.activate(kEditor);
  copyText("lying there");  // copied again, it is kept
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::text("lying there"));
  EXPECT_EQ(entries()[0].appID, kEditor);
  EXPECT_GT(entries()[0].date, entries()[1].date);
  // The durations are exactly 0 ms because the virtual clock stands still during a read.
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{
                "clipboard: read text of 3 characters copied in com.apple.finder in 0 ms",
                "clipboard: read text of 11 characters copied in com.example.Editor in 0 ms"}));
}

TEST_F(ClipboardCaptureTest, TwoChangesWithinOnePollGiveOneEntryOfTheLater) {
  start();
  // The changes fall at 0.1 s and 0.3 s, both before the poll at 0.5 s, which finds only the later
  // content.
  advanceBy(0.1s);
  copyText("first");
  advanceBy(0.2s);
  copyText("second");
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::text("second"));
  EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(ClipboardCaptureTest, WhatIsKeptOfEachKindOfCopy) {
  start();
  // The space in "b c.txt" is escaped in a file URL, while the expected key holds the plain path,
  // so the URL has to be decoded.
  const std::string a = makeFile("a.txt"), b = makeFile("b c.txt");
  auto& files = platform::Platform::current().fileSystem();
  const auto picture = png(4, 3, ui::Color::red());
  struct Case {
    const char* name;
    std::vector<platform::PasteboardItem> items;
    std::optional<std::string> key;  // none: nothing is kept
    std::string summary;
  };
  // The order of the kinds shows where an item offers several: file URLs beat the names beside
  // them, and a picture is taken only because the text is blank, U+3000 included. The markers
  // carry no data; their presence alone keeps the content out. Even an emptied pasteboard is a
  // change that gets read and logged.
  const std::vector<Case> cases = {
      {"text",
       {{{platform::pbtype::kString, bytes("Hello")}}},
       textKey("Hello"),
       "text of 5 characters"},
      {"files with their names as text",
       {{{platform::pbtype::kFileURL, bytes(files.fileURLString(a))},
         {platform::pbtype::kString, bytes("a.txt")}},
        {{platform::pbtype::kFileURL, bytes(files.fileURLString(b))},
         {platform::pbtype::kString, bytes("b c.txt")}}},
       "files:" + a + "\n" + b,
       "2 files"},
      {"a web URL is no file: its text is kept",
       {{{platform::pbtype::kFileURL, bytes("https://example.com/")},
         {platform::pbtype::kString, bytes("https://example.com/")}}},
       textKey("https://example.com/"),
       "text of 20 characters"},
      {"a blank text and a picture",
       {{{platform::pbtype::kString, bytes(" \t\n\u3000")}, {platform::pbtype::kPNG, picture}}},
       "image:" + platform::sha256HexString(platform::sha256(std::string_view(
                      reinterpret_cast<const char*>(picture.data()), picture.size()))),
       "a 4\u00D73 picture, 0 KB as PNG,"},
      {"a blank text alone", {{{platform::pbtype::kString, bytes("  \n ")}}}, {}, ""},
      {"concealed",
       {{{platform::pbtype::kString, bytes("hunter2")}, {platform::pbtype::kConcealed, {}}}},
       {},
       ""},
      {"transient",
       {{{platform::pbtype::kString, bytes("soon gone")}, {platform::pbtype::kTransient, {}}}},
       {},
       ""},
      {"device sync",
       {{{platform::pbtype::kString, bytes("synced")},
         {"com.apple.coredevice.dtpasteboardd.sync", {}}}},
       {},
       ""},
      {"picture data that is no picture",
       {{{platform::pbtype::kTIFF, bytes("II*\0junk")}}},
       {},
       ""},
      {"nothing at all", {}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing makes the entry checked below this case's own. The log is not cleared, so its last
    // line is read here and the total is compared after the loop.
    history().clear();
    copy(c.items);
    advanceBy(0.5s);
    const std::string line = logLines().back();
    if (c.key) {
      ASSERT_EQ(entries().size(), 1u);
      EXPECT_EQ(entries()[0].key, *c.key);
      EXPECT_EQ(line, "clipboard: read " + c.summary + " copied in com.apple.finder in 0 ms");
    } else {
      EXPECT_TRUE(entries().empty());
      EXPECT_EQ(line, "clipboard: read nothing to keep copied in com.apple.finder in 0 ms");
    }
  }
  EXPECT_EQ(logLines().size(), cases.size()) << "one line per change";
}

TEST_F(ClipboardCaptureTest, FilesAreKeptAsTheirURLsInPasteboardOrder) {
  start();
  // The names are not in alphabetical order, so a sorted list would fail.
  const auto paths = copyFiles({"z.txt", "a.txt"});
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 1u);
  const auto* files = entries()[0].content.asFiles();
  ASSERT_NE(files, nullptr);
  ASSERT_EQ(files->urls.size(), 2u);
  EXPECT_EQ(files->urls[0].path(), paths[0]);
  EXPECT_EQ(files->urls[1].path(), paths[1]);
}

TEST_F(ClipboardCaptureTest, ALongTextIsCutAfter200000CharactersNeverInsideOne) {
  start();
  // "e" and a combining acute accent: one character, two code points.
  std::string text;
  for (int i = 0; i < 250'000; ++i) text += "e\u0301";
  copyText(text);
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 1u);
  // Each character takes 3 bytes in UTF-8, one for the letter and two for the accent, so 600,000
  // of the 750,000 bytes are kept.
  const std::string kept = text.substr(0, 200'000 * std::string("e\u0301").size());
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::text(kept));
  // The key is the digest of the cut text, so two long texts that differ only after the cut share
  // a key.
  EXPECT_EQ(entries()[0].key, textKey(kept));
  // The log counts UTF-16 code units, here twice the characters.
  EXPECT_EQ(logLines().back(),
            "clipboard: read text of 400000 characters copied in com.apple.finder in 0 ms");
}

TEST(ClipboardText, CharactersAndBlankTexts) {
  EXPECT_EQ(firstCharacters("abc", 2), "ab");
  // A limit beyond the end returns the whole text.
  EXPECT_EQ(firstCharacters("abc", 5), "abc");
  // A family emoji (joined by zero-width joiners) and a flag are one character each.
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::string flag = "\U0001F1E9\U0001F1EA";
  EXPECT_EQ(firstCharacters(family + flag + "x", 2), family + flag);
  // Three emoji of two units each and two joiners of one unit make 8.
  EXPECT_EQ(utf16Length(family), 8u);
  EXPECT_TRUE(isBlankText(" \t\r\n\u00A0\u2028"));
  EXPECT_FALSE(isBlankText(" .\n"));
  // 0xC3 opens a two-byte sequence, and "(" can't continue it.
  EXPECT_FALSE(isValidUTF8("\xC3("));
  using namespace std::string_view_literals;
  // The sv suffix keeps the NULs inside the view; a plain C string would end at the first one.
  EXPECT_TRUE(isValidUTF8("a\0b\0"sv));
  EXPECT_TRUE(isValidUTF8("\0"sv));
  // The broken sequence stands behind a NUL, so a check that stopped there would wrongly pass the
  // text.
  EXPECT_FALSE(isValidUTF8("a\0\xC3("sv));
}

TEST_F(ClipboardCaptureTest, ATextHoldingANulCharacterIsKeptWhole) {
  using namespace std::string_view_literals;
  start();
  const std::string_view text = "before\0after"sv;
  copyText(text);
  advanceBy(0.5s);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::text(std::string(text)));
  advanceBy(0.5s);
  // The entry is read back after the restart, so all 12 characters have to survive storage as well
  // as the first read.
  restart();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].content, ClipboardEntry::Content::text(std::string(text)));
}

TEST_F(ClipboardCaptureTest, TextThatIsNotUTF8IsNotKeptAsText) {
  start();
  // 0xFF occurs nowhere in UTF-8, so the first byte already rules the text out.
  copy({{{platform::pbtype::kString, bytes("\xFF\xFEn\0o")}}});
  advanceBy(0.5s);
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace strandle
