// Layout of stacks, frames, padding, overlays and grids, checked through the
// layout dump.

#include <gtest/gtest.h>

#include "ui/format.h"
#include "ui/hosting_view.h"
#include "ui/view.h"

namespace ui {
namespace {

// Checks layout by comparing whole text dumps, and then checks the number formatting, text
// measuring and symbol lookup that the dumps rely on. Each table entry pairs a view builder and a
// host size with the exact dump expected. The parameterised test builds the view, layout() hosts
// it at that size and updates it once, and the resulting string must match character for
// character. A change to the dump format, the default fonts or the rounding therefore shows up in
// many cases at once.
struct LayoutCase {
  const char* name;
  // A function rather than a finished View, so that the view is built when its test runs and not
  // during static initialisation of the table.
  std::function<View()> view;
  base::Size size;
  const char* expected;
};

// The frame is set before the update because the layout depends on the size offered. Each call
// uses a new host, so no state carries over from one case to the next.
std::string layout(const View& view, base::Size size) {
  auto host = std::make_shared<HostingView>(view);
  host->setFrame({0, 0, size.width, size.height});
  host->update();
  return host->layoutDump();
}

View box(double w, double h, Color c = Color::red()) {
  return ColorView(c).frame(w, h);
}

// Brackets hold x, y, width and height in the host's coordinates, not relative to the parent. A
// root that doesn't fill the host is centred in it, which explains many of the offsets below.
const LayoutCase kCases[] = {
    {"HStackSharesSpaceLeastFlexibleFirst",
     [] {
       // The boxes take 30 and the two gaps 8, which leaves the spacer 100 - 38 = 62. The shorter
       // box is centred across the stack at (20 - 10) / 2 = 5.
       return HStack({.spacing = 4}, {box(10, 10), Spacer(), box(20, 20, Color::blue())});
     },
     {100, 20},
     "HStack [0, 0, 100, 20] spacing=4\n"
     "  Frame [0, 5, 10, 10] width=10 height=10\n"
     "    Color [0, 5, 10, 10] fill=#FF3B30\n"
     "  Spacer [14, 10, 62, 0]\n"
     "  Frame [80, 0, 20, 20] width=20 height=20\n"
     "    Color [80, 0, 20, 20] fill=#007AFF\n"},
    {"PaddedVStackIsCentredInTheHost",
     [] {
       // The column is 30 by 10 + 2 + 10 = 22, and the insets, given as top, leading, bottom,
       // trailing, make it 42 by 30. Centring puts that at (100 - 42) / 2 = 29 and (50 - 30) / 2 =
       // 10.
       return VStack({.spacing = 2, .alignment = Alignment::leading()},
                     {box(30, 10), box(10, 10, Color::blue())})
           .padding(EdgeInsets{4, 6, 4, 6});
     },
     {100, 50},
     "Padding [29, 10, 42, 30] top=4 leading=6 bottom=4 trailing=6\n"
     "  VStack [35, 14, 30, 22] spacing=2\n"
     "    Frame [35, 14, 30, 10] width=30 height=10\n"
     "      Color [35, 14, 30, 10] fill=#FF3B30\n"
     "    Frame [35, 26, 10, 10] width=10 height=10\n"
     "      Color [35, 26, 10, 10] fill=#007AFF\n"},
    {"FlexibleChildrenSplitAVStackEvenly",
     [] {
       return VStack({.spacing = 0}, {ColorView(Color::red()), ColorView(Color::blue())});
     },
     {20, 50},
     "VStack [0, 0, 20, 50] spacing=0\n"
     "  Color [0, 0, 20, 25] fill=#FF3B30\n"
     "  Color [0, 25, 20, 25] fill=#007AFF\n"},
    {"OverlayAlignsAndBackgroundCentres",
     [] {
       // Neither modifier changes the 40 by 40 size. The larger background hangs over evenly, at
       // (40 - 50) / 2 = -5, and the overlay sits at 40 - 10 = 30 on the trailing edge. The
       // background was applied last, so it is the outer node, and its own content is listed
       // before what it lies behind.
       return box(40, 40, Color::gray())
           .overlay(box(10, 10), Alignment::topTrailing())
           .background(Circle().fill(Color::blue()).frame(50, 50));
     },
     {40, 40},
     "Background [0, 0, 40, 40]\n"
     "  Frame [-5, -5, 50, 50] width=50 height=50\n"
     "    Circle [-5, -5, 50, 50] fill=#007AFF\n"
     "  Overlay [0, 0, 40, 40]\n"
     "    Frame [0, 0, 40, 40] width=40 height=40\n"
     "      Color [0, 0, 40, 40] fill=#8E8E93\n"
     "    Frame [30, 0, 10, 10] width=10 height=10\n"
     "      Color [30, 0, 10, 10] fill=#FF3B30\n"},
    {"FlexibleFrameTakesTheOfferWithinItsLimits",
     [] {
       // The offered height of 30 is clamped to 12 and centred at (30 - 12) / 2 = 9, while the
       // infinite maximum width takes all 80.
       return ColorView(Color::red())
           .frame(FrameSpec{.maxWidth = infinity, .minHeight = 10, .maxHeight = 12});
     },
     {80, 30},
     "Frame [0, 9, 80, 12] maxWidth=inf minHeight=10 maxHeight=12\n"
     "  Color [0, 9, 80, 12] fill=#FF3B30\n"},
    {"FixedSizeKeepsTheIdealSize",
     [] {
       // Without fixedSize() the colour could grow towards the 80 by 30 offer; with it the ideal
       // 30 by 6 is used and centred at 25, 12.
       return ColorView(Color::red())
           .frame(FrameSpec{.idealWidth = 30, .idealHeight = 6})
           .fixedSize();
     },
     {80, 30},
     "Frame [25, 12, 30, 6] idealWidth=30 idealHeight=6\n"
     "  Color [25, 12, 30, 6] fill=#FF3B30\n"},
    {"HorizontalGridFillsColumnsOfFixedRows",
     [] {
       // Five items in two rows fill each column from top to bottom, so the third column holds
       // just one. The width is 3 * 20 + 2 * 2 = 64, centred at x 18.
       std::vector<View> items;
       for (int i = 0; i < 5; ++i) items.push_back(box(20, 20));
       return LazyHGrid({GridItem::fixed(20, 2), GridItem::fixed(20, 2)}, 2, items);
     },
     {100, 60},
     "LazyHGrid [18, 9, 64, 42] tracks=2 spacing=2\n"
     "  Frame [18, 9, 20, 20] width=20 height=20\n"
     "    Color [18, 9, 20, 20] fill=#FF3B30\n"
     "  Frame [18, 31, 20, 20] width=20 height=20\n"
     "    Color [18, 31, 20, 20] fill=#FF3B30\n"
     "  Frame [40, 9, 20, 20] width=20 height=20\n"
     "    Color [40, 9, 20, 20] fill=#FF3B30\n"
     "  Frame [40, 31, 20, 20] width=20 height=20\n"
     "    Color [40, 31, 20, 20] fill=#FF3B30\n"
     "  Frame [62, 9, 20, 20] width=20 height=20\n"
     "    Color [62, 9, 20, 20] fill=#FF3B30\n"},
    {"VerticalGridSharesFlexibleColumns",
     [] {
       // The first column's 4 is the gap after it, so each column gets (44 - 4) / 2 = 20. The 3
       // separates the rows, which puts the second row at 8 + 3 = 11. Leaving the frame width
       // unset lets the column decide it.
       return LazyVGrid({GridItem::flexible(10, infinity, 4), GridItem::flexible()}, 3,
                        {ColorView(Color::red()).frame(std::nullopt, 8),
                         ColorView(Color::red()).frame(std::nullopt, 8),
                         ColorView(Color::red()).frame(std::nullopt, 8)});
     },
     {44, 19},
     "LazyVGrid [0, 0, 44, 19] tracks=2 spacing=3\n"
     "  Frame [0, 0, 20, 8] height=8\n"
     "    Color [0, 0, 20, 8] fill=#FF3B30\n"
     "  Frame [24, 0, 20, 8] height=8\n"
     "    Color [24, 0, 20, 8] fill=#FF3B30\n"
     "  Frame [0, 11, 20, 8] height=8\n"
     "    Color [0, 11, 20, 8] fill=#FF3B30\n"},
    {"ZStackAlignsEveryLayer",
     [] {
       // The stack takes the size of its largest layer, and the small box ends at the bottom
       // trailing corner: 30 - 10 = 20 and 20 - 10 = 10.
       return ZStack(Alignment::bottomTrailing(), {box(30, 20), box(10, 10, Color::blue())});
     },
     {30, 20},
     "ZStack [0, 0, 30, 20]\n"
     "  Frame [0, 0, 30, 20] width=30 height=20\n"
     "    Color [0, 0, 30, 20] fill=#FF3B30\n"
     "  Frame [20, 10, 10, 10] width=10 height=10\n"
     "    Color [20, 10, 10, 10] fill=#007AFF\n"},
    {"EmptyViewsAndFalseConditionsTakeNoSpace",
     [] {
       // Absent views must not add gaps either: 10 + 5 + 10 = 25, where counting four children
       // would give 35.
       return HStack({.spacing = 5}, {box(10, 10), EmptyView(), If(false, box(8, 8)), box(10, 10)});
     },
     {25, 10},
     "HStack [0, 0, 25, 10] spacing=5\n"
     "  Frame [0, 0, 10, 10] width=10 height=10\n"
     "    Color [0, 0, 10, 10] fill=#FF3B30\n"
     "  Frame [15, 0, 10, 10] width=10 height=10\n"
     "    Color [15, 0, 10, 10] fill=#FF3B30\n"},
    {"ATextBesideASpacerKeepsItsOneLine",
     [] {
       // With the default spacing of 8, the spacer gets 300 - 77 - 130 - 16 = 77, well above its
       // minimum of 12. The texts must get their full width first, or they would wrap.
       return HStack({Text("Keep Awake").font(Font::system(13, FontWeight::semibold)), Spacer(12),
                      Text("Your Mac sleeps as usual").font(Font::system(11))});
     },
     {300, 20},
     "HStack [0, 2.12, 300, 15.75] spacing=8\n"
     "  Text [0, 2.12, 77, 15.75] \"Keep Awake\" font=13 semibold color=#000000D9\n"
     "  Spacer [85, 10, 77, 0]\n"
     "  Text [170, 3.25, 130, 13.5] \"Your Mac sleeps as usual\" font=11 color=#000000D9\n"},
    {"ATextBesideAStretchedFrameKeepsItsOneLine",
     [] {
       // The text keeps its 79, and the stretched frame gets only the rest: 120 - 79 - 5 = 36.
       return HStack({.spacing = 5},
                     {Text("Edit Widgets").font(Font::system(13)),
                      ColorView(Color::red()).frame(FrameSpec{.maxWidth = infinity})})
           .frame(std::nullopt, 20);
     },
     {120, 20},
     "Frame [0, 0, 120, 20] height=20\n"
     "  HStack [0, 0, 120, 20] spacing=5\n"
     "    Text [0, 2.12, 79, 15.75] \"Edit Widgets\" font=13 color=#000000D9\n"
     "    Frame [84, 0, 36, 20] maxWidth=inf\n"
     "      Color [84, 0, 36, 20] fill=#FF3B30\n"},
    {"TextsShareWhatIsLeftAndHeadTruncationKeepsThePathsEnd",
     [] {
       // Three gaps, the box, the spacer's minimum and the size text leave the column 240 - 30 -
       // 30 - 8 - 35 = 137. The path is longer than that and is cut at its head, while the short
       // name keeps its natural 58.
       return HStack({.spacing = 10},
                     {box(30, 30),
                      VStack({.spacing = 1, .alignment = Alignment::leading()},
                             {Text("Quarterly").lineLimit(1).truncationMode(Truncation::middle),
                              Text("~/Developer/Projects/Quarterly/Quarterly.xcodeproj")
                                  .font(Font::system(11))
                                  .lineLimit(1)
                                  .truncationMode(Truncation::head)}),
                      Spacer(8), Text("1.2 GB").font(Font::system(12))});
     },
     {240, 40},
     "HStack [0, 4.88, 240, 30.25] spacing=10\n"
     "  Frame [0, 5, 30, 30] width=30 height=30\n"
     "    Color [0, 5, 30, 30] fill=#FF3B30\n"
     "  VStack [40, 4.88, 137, 30.25] spacing=1\n"
     "    Text [40, 4.88, 58, 15.75] \"Quarterly\" font=13 color=#000000D9 lines=1 "
     "truncation=middle\n"
     "    Text [40, 21.62, 137, 13.5] \"~/Developer/Projects/Quarterly/Quarterly.xcodeproj\" "
     "font=11 color=#000000D9 lines=1 truncation=head\n"
     "  Spacer [187, 20, 8, 0]\n"
     "  Text [205, 12.62, 35, 14.75] \"1.2 GB\" font=12 color=#000000D9\n"},
    {"AHigherLayoutPriorityIsOfferedWhatTheOthersLeaveAtTheirMinimum",
     [] {
       // After two gaps of 8, 104 is left. The prioritised text takes 88 and the spacer shrinks to
       // its minimum of 0, so the other text is left with 16.
       return HStack({Text("Quarterly Reports").lineLimit(1), Spacer(0),
                      Text("Date Modified").lineLimit(1).layoutPriority(1)});
     },
     {120, 20},
     "HStack [0, 2.12, 120, 15.75] spacing=8\n"
     "  Text [0, 2.12, 16, 15.75] \"Quarterly Reports\" font=13 color=#000000D9 lines=1\n"
     "  Spacer [24, 10, 0, 0]\n"
     "  Text [32, 2.12, 88, 15.75] \"Date Modified\" font=13 color=#000000D9 lines=1\n"},
    {"EqualChipsShrinkTheirTextBeforeCuttingIt",
     [] {
       std::vector<View> chips;
       for (const char* t : {"15m", "30m", "120m"})
         chips.push_back(Text(t)
                             .font(Font::system(11))
                             .lineLimit(1)
                             .minimumScaleFactor(0.8)
                             .padding(EdgeInsets{0, 2, 0, 2})
                             .frame(FrameSpec{.maxWidth = infinity}));
       // Each chip gets (80 - 6) / 3 = 24.67, and its padding leaves 20.67 for the text. The two
       // shorter labels fit at a reduced scale; "120m" goes down to the 0.8 limit and fills the
       // whole offer.
       return HStack({.spacing = 3}, std::move(chips));
     },
     {80, 20},
     "HStack [0, 3.62, 80, 12.75] spacing=3\n"
     "  Frame [0, 3.62, 24.67, 12.75] maxWidth=inf\n"
     "    Padding [0.33, 3.62, 24, 12.75] top=0 leading=2 bottom=0 trailing=2\n"
     "      Text [2.33, 3.62, 20, 12.75] \"15m\" font=11 color=#000000D9 lines=1 scale=0.91\n"
     "  Frame [27.67, 4.25, 24.67, 11.5] maxWidth=inf\n"
     "    Padding [28, 4.25, 24, 11.5] top=0 leading=2 bottom=0 trailing=2\n"
     "      Text [30, 4.25, 20, 11.5] \"30m\" font=11 color=#000000D9 lines=1 scale=0.83\n"
     "  Frame [55.33, 4.62, 24.67, 10.75] maxWidth=inf\n"
     "    Padding [55.33, 4.62, 24.67, 10.75] top=0 leading=2 bottom=0 trailing=2\n"
     "      Text [57.33, 4.62, 20.67, 10.75] \"120m\" font=11 color=#000000D9 lines=1 scale=0.8\n"},
    // A negative padding lets the content reach past the padded view's ends.
    {"NegativePaddingIsNarrowerThanItsContent",
     [] { return box(40, 10).padding(EdgeInsets::horizontal(-6)); },
     {100, 20},
     "Padding [36, 5, 28, 10] top=0 leading=-6 bottom=0 trailing=-6\n"
     "  Frame [30, 5, 40, 10] width=40 height=10\n"
     "    Color [30, 5, 40, 10] fill=#FF3B30\n"},
    // Past the content's size it leaves no room, never a negative size; the
    // content keeps its own, where the insets put it around the middle.
    {"NegativePaddingPastTheContentLeavesNoRoom",
     [] {
       // The insets add up to -70 across, which would make the 50 wide content -20 wide, so the
       // padding is reported as 0 at the centre, x 50. The content's place still follows the
       // unclamped width: -20 centred on 50 starts at 60, and the leading -30 moves it to 30.
       // Vertically, 10 - 30 = -20 starts at 30, and the top -20 moves it to 10.
       return HStack({.spacing = 0}, {box(10, 10), box(40, 10, Color::blue())})
           .padding(EdgeInsets{-20, -30, -10, -40});
     },
     {100, 40},
     "Padding [50, 20, 0, 0] top=-20 leading=-30 bottom=-10 trailing=-40\n"
     "  HStack [30, 10, 50, 10] spacing=0\n"
     "    Frame [30, 10, 10, 10] width=10 height=10\n"
     "      Color [30, 10, 10, 10] fill=#FF3B30\n"
     "    Frame [40, 10, 40, 10] width=40 height=10\n"
     "      Color [40, 10, 40, 10] fill=#007AFF\n"},
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, DumpMatches) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(layout(c.view(), c.size), c.expected);
}

// The case name becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberText, KeepsTwoDecimalsAtMostAndEveryDigitOfAHugeNumber) {
  // 39.625 is exact in binary, so it is a true tie and goes to the even digit, 39.62. A value that
  // rounds to zero must lose its minus sign too.
  const struct {
    double value;
    const char* text;
  } cases[] = {{12, "12"},    {0.5, "0.5"},   {39.625, "39.62"},
               {-0.001, "0"}, {-3.1, "-3.1"}, {1e20, "100000000000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
  // Longer than any fixed buffer a dump line would use.
  const std::string huge = formatNumber(1e100);
  EXPECT_EQ(huge.size(), 101u);
  // Only the leading digits are compared, because the double nearest to 1e100 is not exactly that
  // power of ten and its later digits are not all zero.
  EXPECT_EQ(huge.substr(0, 4), "1000");
  // One minus sign and 301 digits, with no decimals.
  EXPECT_EQ(formatNumber(-1e300).size(), 302u);
}

TEST(LayoutText, MeasuredWithThePinnedFonts) {
  // Stops the test here if the fonts are missing, since the measurements below would mean nothing
  // without them.
  ASSERT_TRUE(fontsAvailable());
  const base::Size one = measureText("Safari", {Font::system(13)});
  // Inter's line height is about 1.21 em.
  EXPECT_NEAR(one.height, 15.75, 0.3);
  EXPECT_GT(one.width, 30);
  EXPECT_LT(one.width, 50);
  // A narrower offer wraps to two lines; a line limit of one truncates instead.
  const base::Size wrapped = measureText("Safari Technology Preview", {Font::system(13)}, 80);
  EXPECT_LE(wrapped.width, 80);
  // A factor of 1.5 lies between one line and two, so it proves the wrap without fixing the exact
  // line spacing.
  EXPECT_GT(wrapped.height, one.height * 1.5);
  // The 1 after the font is the line limit, so the same text and offer now give the height of a
  // single line.
  const base::Size cut = measureText("Safari Technology Preview", {Font::system(13), 1}, 80);
  EXPECT_LE(cut.width, 80);
  EXPECT_NEAR(cut.height, one.height, 0.01);
}

TEST(LayoutText, TextTakesItsNaturalWidthWhenItFits) {
  const base::Size natural = measureText("Mail", {Font::system(12)});
  const std::string dump = layout(Text("Mail").font(Font::system(12)).padding(2), {100, 40});
  // A padding of 2 on each side adds 4 to both dimensions.
  const double w = natural.width + 4, h = natural.height + 4;
  // The expected text goes through formatNumber so that it is rounded just as the dump is. The
  // frame is centred on 50, 20, the middle of the host, and equal insets are printed as the single
  // number 2.
  EXPECT_NE(dump.find("Padding [" + formatNumber(50 - w / 2) + ", " + formatNumber(20 - h / 2) +
                      ", " + formatNumber(w) + ", " + formatNumber(h) + "] 2"),
            std::string::npos)
      << dump;
}

TEST(Symbols, EveryMappedNameHasAGlyph) {
  for (const char* name : {"trash", "gearshape.fill", "xmark", "plus", "pin.fill", "power"}) {
    // Must be an assertion that stops the test, because the next line dereferences the result.
    ASSERT_TRUE(symbolCodepoint(name)) << name;
    const base::Size s = measureSymbol(*symbolCodepoint(name), Font::system(16));
    EXPECT_NEAR(s.width, 16, 0.5) << name;
  }
  EXPECT_FALSE(symbolCodepoint("no.such.symbol"));
  // An unknown name is still laid out, and the dump marks it as missing instead of dropping the
  // view.
  EXPECT_NE(layout(SymbolImage("no.such.symbol").font(Font::system(12)), {12, 12})
                .find("\"no.such.symbol\" missing"),
            std::string::npos);
}

}  // namespace
}  // namespace ui
