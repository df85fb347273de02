// Text set with line spacing and line limits, measured as it is drawn.

#include "ui/text.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>

#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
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

// A font past what the font system takes (the settings' miniature of a bar
// stored 2^53 pt high sets its tool symbols in one) measures no smaller than
// a large one: the renderer sets it at the largest size it draws.
TEST(TextTest, AFontPastWhatTheFontSystemTakesMeasuresNoSmallerThanALargeOne) {
  TextStyle huge, large;
  huge.font = Font::system(1e15);
  large.font = Font::system(1000);
  EXPECT_GE(measureText("Ag", huge).height, measureText("Ag", large).height);
  const char32_t gear = symbolCodepoint("gearshape").value_or(U'?');
  EXPECT_GE(measureSymbol(gear, huge.font).height, measureSymbol(gear, large.font).height);
}

// Drawn, a symbol in such a font still fills its frame, and text in it is
// drawn at the largest size the font system makes glyphs at.
TEST(TextTest, ASymbolInAFontPastWhatTheFontSystemTakesFillsItsFrame) {
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32), &cairo_surface_destroy);
  const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              &cairo_destroy);
  cairo_scale(cr.get(), 2, 2);
  const Font huge = Font::system(1e15);
  drawText(cr.get(), "Ag", TextStyle{huge}, Color{0, 0, 1, 1}, {0, 0, 16, 16});
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr.get());
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
  drawSymbol(cr.get(), symbolCodepoint("folder.fill").value_or(U'?'), huge, Color{0, 0, 1, 1},
             {0, 0, 16, 16});
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const auto alpha = [&](int x, int y) { return data[y * stride + x * 4 + 3]; };
  EXPECT_EQ(alpha(16, 16), 255);  // the folder's middle
  EXPECT_EQ(alpha(0, 0), 0);      // none past its frame's corner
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

// Without a width, a text of several paragraphs under a line limit is as
// wide as it shows when laid out in the width of the whole text: the
// paragraphs the limit hides, wider or narrower, change nothing.
TEST(TextTest, ALimitedTextOfParagraphsMeasuresAsTheWholeTextCutToTheLimit) {
  const std::string wide(300, 'W');
  struct Case {
    const char* name;
    std::string text;
    int limit;
    double spacing;
  };
  for (const Case& c : {Case{"HiddenParagraphWider", "one\ntwo\n" + wide, 2, 0},
                        Case{"HiddenParagraphNarrower", wide + "\ntwo\nx", 2, 0},
                        Case{"LastShownParagraphWidest", "one\n" + wide + "\nthree", 2, 3},
                        Case{"AsManyParagraphsAsTheLimit", "one\ntwo\nthree", 3, 0},
                        Case{"FewerParagraphsThanTheLimit", "one\n" + wide, 4, 2},
                        Case{"OneLine", "one\n" + wide + "\nthree", 1, 0},
                        Case{"EmptyParagraphs", "\n\none\n\n" + wide, 3, 0},
                        Case{"ManyHiddenParagraphs",
                             [] {
                               std::string t;
                               for (int i = 0; i < 500; ++i)
                                 t += "line " + std::to_string(i) + "\n";
                               return t;
                             }(),
                             3, 1}}) {
    SCOPED_TRACE(c.name);
    const TextStyle limited = style(c.spacing, c.limit);
    const double whole = measureText(c.text, style(c.spacing)).width + 0.5;
    const base::Size cut = measureText(c.text, limited, whole);
    const base::Size measured = measureText(c.text, limited);
    EXPECT_EQ(measured.width, cut.width);
    EXPECT_EQ(measured.height, cut.height);
  }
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

// Monospaced digits asked for around a view hold whichever font is set
// inside it, or set again further out.
TEST(TextTest, MonospacedDigitsAroundAViewSurviveAFontSetInsideIt) {
  const View cases[] = {
      Text("18").font(Font::system(13)).monospacedDigit(),
      Text("18").font(Font::system(13)).monospacedDigit().font(Font::system(20)),
      VStack({Text("18").font(Font::system(13))}).monospacedDigit(),
  };
  for (const View& v : cases) {
    auto h = std::make_shared<HostingView>(v);
    h->setFrame({0, 0, 100, 60});
    h->update();
    EXPECT_NE(h->layoutDump().find("\"18\" font=13 monospacedDigits"), std::string::npos)
        << h->layoutDump();
  }
}

TEST(TextTest, AStackAlignedOnTheFirstBaselineLinesUpTextsOfDifferentSizes) {
  const Font big = Font::system(13, FontWeight::semibold), small = Font::system(11);
  auto h = std::make_shared<HostingView>(
      HStack({.alignment = {HorizontalAlignment::center, VerticalAlignment::firstTextBaseline}},
             {Text("Keep Awake").font(big), ColorView(Color::red()).frame(10, 4),
              Text("Your Mac sleeps\nas usual").font(small)}));
  h->setFrame({0, 0, 300, 100});
  h->update();
  const Node& stack = *h->rootNode();
  ASSERT_EQ(stack.children.size(), 3u) << h->layoutDump();
  const base::Rect title = stack.children[0].frame, box = stack.children[1].frame,
                   state = stack.children[2].frame;
  const double baseline = title.minY() + firstBaseline("Keep Awake", {big}, title.width());
  EXPECT_NEAR(state.minY() + firstBaseline("Your Mac sleeps", {small}, state.width()), baseline,
              0.01);
  EXPECT_NE(title.minY(), state.minY());
  // A view without text stands on the baseline.
  EXPECT_NEAR(box.maxY(), baseline, 0.01);
  // The stack holds what stands out above and below the baseline.
  EXPECT_NEAR(stack.frame.height(), state.maxY() - title.minY(), 0.01) << h->layoutDump();
}

// Titles may hold any script and emoji: each draws in a font that has it,
// Latin in the system font, none as boxes.
TEST(TextTest, EveryScriptDrawsInAFontThatHasIt) {
  struct Case {
    const char* text;
    const char* family;
  };
  for (const Case& c : {Case{"Shopping list", "Inter"}, Case{"قائمة التسوق", "Noto Sans Arabic"},
                        Case{"רשימת קניות", "Noto Sans Hebrew"},
                        Case{"खरीदारी", "Noto Sans Devanagari"}, Case{"รายการ", "Noto Sans Thai"},
                        Case{"買い物リスト", "Droid Sans Fallback"}, Case{"🛒", "Symbola"}}) {
    SCOPED_TRACE(c.text);
    for (const FontWeight weight : {FontWeight::regular, FontWeight::semibold}) {
      TextStyle s;
      s.font = Font::system(13, weight);
      EXPECT_EQ(familiesDrawing(c.text, s), std::vector<std::string>{c.family});
    }
  }
  // A title of several scripts: Latin stays in the system font.
  EXPECT_EQ(familiesDrawing("Shopping 🛒", style(0)),
            (std::vector<std::string>{"Inter", "Symbola"}));
}

}  // namespace
}  // namespace ui
