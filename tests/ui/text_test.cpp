// Text set with line spacing and line limits, measured as it is drawn.

#include "ui/text.h"

#include <gtest/gtest.h>

#include "ui/hosting_view.h"
#include "ui/view.h"

namespace ui {
namespace {

TextStyle style(double lineSpacing, int lineLimit = 0) {
  TextStyle s;
  s.font = Font::system(13);
  s.lineSpacing = lineSpacing;
  s.lineLimit = lineLimit;
  return s;
}

TEST(TextTest, LineSpacingGoesBetweenLinesOnly) {
  const double line = measureText("Ag", style(0)).height;
  EXPECT_EQ(measureText("Ag", style(4)).height, line);
  EXPECT_NEAR(measureText("Ag\nAg\nAg", style(4)).height,
              measureText("Ag\nAg\nAg", style(0)).height + 8, 0.26);
}

TEST(TextTest, ALineLimitCountsTheLinesOfEveryParagraph) {
  const double line = measureText("Ag", style(0)).height;
  struct Case {
    const char* name;
    std::string text;
    int limit;
    int lines;
  };
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  for (const Case& c : {Case{"Paragraphs", "one\ntwo\nthree\nfour", 2, 2},
                        Case{"FewerParagraphsThanTheLimit", "one\ntwo", 3, 2},
                        Case{"WrappedWords", words + words, 3, 3},
                        Case{"WrappedThenParagraphs", words + "\nlast\nmore", 2, 2}}) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(measureText(c.text, style(3, c.limit), 100).height,
                c.lines * line + (c.lines - 1) * 3, 0.5);
  }
  // Without a width to wrap in, the limit still cuts the paragraphs.
  EXPECT_NEAR(measureText("one\ntwo\nthree", style(3, 2)).height, 2 * line + 3, 0.5);
}

TEST(TextTest, TheDumpShowsTheLineSpacing) {
  auto h = std::make_shared<HostingView>(
      Text("one\ntwo").font(Font::system(13)).lineLimit(2).lineSpacing(4));
  h->setFrame({0, 0, 100, 60});
  h->update();
  EXPECT_NE(h->layoutDump().find("\"one\\ntwo\" font=13 color=#000000D9 lines=2 lineSpacing=4"),
            std::string::npos)
      << h->layoutDump();
}

}  // namespace
}  // namespace ui
