// Card text: the largest of the four sizes whose line capacity holds the
// text, the fallback for a text too long for any, one layout per key, only
// the first 400 characters measured; the lines a card shows; and where the
// ruled paper's rules lie.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "clipboard/ruled_paper.h"
#include "clipboard/text_layout.h"
#include "ui/text.h"

namespace strandle {
namespace {

std::string words(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += i ? " word" : "word";
  return out;
}

int capacity(double size, double gap) {
  return static_cast<int>(std::floor((58 + gap) / TextLayout::measure(size, gap).pitch));
}

TEST(TextLayoutTest, TheLargestSizeWhoseCapacityHoldsTheText) {
  struct Case {
    const char* name;
    std::string text;
    double size;
  };
  const Case cases[] = {
      {"one line", "Hello", 18},           {"one line with blank ends", "\n\n  Hello  \n", 18},
      {"two short lines", "one\ntwo", 18}, {"three lines", "a\nb\nc", 13},
      {"four lines", "a\nb\nc\nd", 11},    {"many words", words(60), 11},
      {"far too long", words(300), 11},
  };
  for (const auto& c : cases) {
    const TextLayout layout = TextLayout::fit(c.text, std::string("case:") + c.name);
    EXPECT_EQ(layout.size, c.size) << c.name;
    const double gap = c.size == 18 ? 4 : c.size == 11 ? 2 : 3;
    EXPECT_EQ(layout.gap, gap) << c.name;
    EXPECT_GT(layout.pitch, 0) << c.name;
    EXPECT_GE(layout.lineLimit, 1) << c.name;
  }
}

TEST(TextLayoutTest, OneLineGetsTheCapacityAt18AndTooLongGetsTheFallback) {
  const TextLayout one = TextLayout::fit("Hi", "text:one-line");
  EXPECT_EQ(one.lineLimit, capacity(18, 4));
  EXPECT_EQ(one.lineLimit, static_cast<int>(std::floor(62 / one.pitch)));

  const TextLayout longText = TextLayout::fit(words(400), "text:too-long");
  const auto small = TextLayout::measure(11, 2);
  EXPECT_EQ(longText.size, 11);
  EXPECT_EQ(longText.gap, 2);
  EXPECT_EQ(longText.pitch, small.pitch);
  EXPECT_EQ(longText.lineLimit, std::max(1, static_cast<int>(std::floor(60 / small.pitch))));
}

TEST(TextLayoutTest, ALineTooManyAt18TriesTheSmallerSizesInTurn) {
  // Texts that wrap to more lines the longer they are: each size is taken
  // only when every larger one cannot hold the text.
  double last = 18;
  bool saw15 = false;
  for (int n = 1; n <= 40; ++n) {
    const TextLayout layout = TextLayout::fit(words(n), "words:" + std::to_string(n));
    EXPECT_LE(layout.size, last) << n;
    last = layout.size;
    saw15 |= layout.size == 15;
  }
  EXPECT_TRUE(saw15);
  EXPECT_EQ(last, 11);
}

TEST(TextLayoutTest, TheSizeIsTheOneAllTheTextsLinesWouldGive) {
  // Every line of the text laid out and counted, as a reference: the fit
  // lays out no more than a line past each size's capacity.
  const auto reference = [](const std::string& text) {
    for (const double size : {18.0, 15.0, 13.0}) {
      const double gap = size == 18 ? 4 : 3;
      ui::TextStyle style;
      style.font = ui::Font::system(size);
      const double lines = ui::measureText(text, style, TextLayout::kTextWidth).height /
                           ui::measureText("Ag", style).height;
      if (capacity(size, gap) >= std::lround(lines)) return size;
    }
    return 11.0;
  };
  std::vector<std::string> texts;
  for (int n = 1; n <= 40; ++n) texts.push_back(words(n));
  std::string lines = "a";
  for (int n = 2; n <= 8; ++n) texts.push_back(lines += "\n" + std::string(n, 'b'));
  texts.push_back(words(12) + "\nshort\n\nlast");
  texts.push_back("one\n" + words(9));
  // More paragraphs than the larger sizes hold, some of them wrapping.
  std::string paragraphs = "Entry 1:";
  for (int n = 0; n < 9; ++n) paragraphs += "\n" + words(n % 3 == 0 ? 8 : 2);
  texts.push_back(paragraphs);
  texts.push_back("a\nb");
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(TextLayout::fit(texts[i], "reference:" + std::to_string(i)).size, reference(texts[i]))
        << texts[i];
}

TEST(TextLayoutTest, OneLayoutPerKeyAndNoMeasuringTwice) {
  const TextLayout first = TextLayout::fit("a\nb\nc\nd\ne", "text:shared");
  const int measured = TextLayout::measurements();
  // The same key keeps its layout, whatever text comes with it.
  EXPECT_EQ(TextLayout::fit("x", "text:shared"), first);
  TextLayout::fit("another text", "text:another");
  EXPECT_EQ(TextLayout::measurements(), measured) << "sizes are measured once";
}

TEST(TextLayoutTest, ALayoutIsKeptForTheLifeOfTheProcessHoweverManyCopiesCome) {
  // A long day of copies: each entry has a key of its own.
  const TextLayout wide = TextLayout::fit("Hi", "copy:first");
  const std::size_t kept = TextLayout::keptFits();
  for (std::size_t n = 0; n < 1536; ++n) TextLayout::fit("Hi", "copy:" + std::to_string(n));
  EXPECT_EQ(TextLayout::keptFits(), kept + 1536);
  // The first key still gives its layout, whatever text comes with it now.
  EXPECT_EQ(TextLayout::fit("A text long enough to take another size, were it laid out again "
                            "from the start: it is not, since its key is kept.",
                            "copy:first"),
            wide);
  EXPECT_EQ(TextLayout::keptFits(), kept + 1536);
}

TEST(TextLayoutTest, OnlyTheFirst400CharactersAreJudged) {
  // "Hi" and 398 zero-width spaces take one line; the words after them are
  // never looked at.
  std::string head = "Hi";
  for (int i = 0; i < 398; ++i) head += "\u200B";
  const std::string text = head + words(200);
  EXPECT_EQ(TextLayout::fit(text, "text:judged-by-400").size,
            TextLayout::fit(head, "text:head-only").size);
}

TEST(TextLayoutTest, ACardSetsTheTrimmedStartOfItsTextKeptUnderTheKey) {
  const std::string text = "\n  " + words(300) + "  \n";  // 1,499 characters, trimmed
  const std::string sample = TextLayout::sample(text, "text:sampled");
  EXPECT_EQ(sample, words(300).substr(0, TextLayout::kSampleLength));
  EXPECT_EQ(TextLayout::sample("another text", "text:sampled"), sample) << "one sample per key";
  EXPECT_EQ(TextLayout::sample(" \tshort\n\n", "text:short"), "short");
  // The white space and line breaks of every script: no-break and
  // ideographic spaces, the next-line, line and paragraph separators.
  EXPECT_EQ(TextLayout::sample("\u00A0\u3000\u0085wide\u2009space\u2028\u2029\u202F",
                               "text:unicode spaces"),
            "wide\u2009space");
}

TEST(RuledPaperTest, RulesFromTheFirstWhileAboveTheBottomMargin) {
  struct Case {
    double pitch, firstRule, height;
    std::vector<double> rules;
  };
  const Case cases[] = {
      {20, 30, 96, {30, 50}},  // 70 is not below 96 − 26
      {19.5, 30, 96, {30, 49.5, 69}},
      {10, 70, 96, {}},  // the first rule is not above the margin
      {26, 26, 200, {26, 52, 78, 104, 130, 156}},
  };
  for (const auto& c : cases)
    EXPECT_EQ((RuledPaper{c.pitch, c.firstRule, 26}.rules(c.height)), c.rules) << c.pitch;
}

}  // namespace
}  // namespace strandle
