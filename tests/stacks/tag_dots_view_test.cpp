// The row of tag dots as its menu draws it: each dot in its colour, gray as
// a ring, the applied colours checked, the hovered dot grown and marked with
// what a click would do.

#include "stacks/tag_dots_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "files/file_tags.h"
#include "stacks_fixture.h"
#include "ui/bitmap.h"

namespace strandle {
namespace {

constexpr double kScale = 2;
constexpr int kRed = 6, kBlue = 4, kGray = 1;

class TagDotsViewTest : public StacksTest {
 protected:
  static ui::Bitmap drawn(const TagDotsView& view, double width = TagDotsView::kWidth,
                          platform::Appearance appearance = platform::Appearance::aqua,
                          std::size_t inkDrawn = static_cast<std::size_t>(-1)) {
    return ui::Bitmap::fromImage(
        view.draw({{width, TagDotsView::kHeight}, kScale, appearance, inkDrawn}), kScale);
  }
  // A pixel of the picture at a point of the view's space (y up).
  static ui::Color at(const ui::Bitmap& picture, double x, double y) {
    return picture.pixel(static_cast<int>(x * kScale),
                         static_cast<int>((TagDotsView::kHeight - y) * kScale));
  }
  // How many pixels inside the dot at `position` are whitish: its mark, drawn
  // in white over the dot's colour.
  static int markPixels(const ui::Bitmap& picture, int position) {
    const base::Rect dot = TagDotsView::dotRect(position);
    int white = 0;
    for (double y = dot.minY() + 2; y < dot.maxY() - 2; y += 0.5)
      for (double x = dot.minX() + 2; x < dot.maxX() - 2; x += 0.5) {
        const ui::Color c = at(picture, x, y);
        if (c.a > 0.9 && std::min({c.r, c.g, c.b}) > 0.6) ++white;
      }
    return white;
  }
  static base::Point centreOf(int position) {
    const base::Rect dot = TagDotsView::dotRect(position);
    return {dot.minX() + dot.width() / 2, dot.minY() + dot.height() / 2};
  }
};

TEST_F(TagDotsViewTest, DotsAreFilledInTheirColoursAndGrayIsARing) {
  const TagDotsView view(makeFile("report.pdf"));
  const ui::Bitmap picture = drawn(view);
  ASSERT_EQ(picture.pixelWidth(), static_cast<int>(TagDotsView::kWidth * kScale));
  const std::vector<ui::Color> fills = {ui::Color::red(), ui::Color::orange(), ui::Color::yellow(),
                                        ui::Color::green(), ui::Color::blue()};
  for (int i = 0; i < 5; ++i) {
    const ui::Color c = at(picture, centreOf(i).x, centreOf(i).y);
    EXPECT_NEAR(c.r, fills[i].r, 0.01) << i;
    EXPECT_NEAR(c.g, fills[i].g, 0.01) << i;
    EXPECT_NEAR(c.b, fills[i].b, 0.01) << i;
    EXPECT_EQ(markPixels(picture, i), 0) << i;
  }
  // Gray: clear inside, its ring in the secondary label colour.
  const base::Rect gray = TagDotsView::dotRect(6);
  EXPECT_EQ(at(picture, centreOf(6).x, centreOf(6).y).a, 0);
  EXPECT_GT(at(picture, gray.minX() + 1, centreOf(6).y).a, 0.3);
  // Nothing between the dots.
  EXPECT_EQ(at(picture, TagDotsView::dotRect(0).maxX() + 4, centreOf(0).y).a, 0);
}

TEST_F(TagDotsViewTest, AppliedColoursAreCheckedAndTheHoveredDotShowsWhatAClickDoes) {
  const std::string file = makeFile("report.pdf");
  FileTags::toggleColor(kRed, file);
  TagDotsView view(file);
  // Red is at position 0, blue at 4.
  EXPECT_GT(markPixels(drawn(view), 0), 0);  // checked
  EXPECT_EQ(markPixels(drawn(view), 4), 0);  // not applied, not hovered

  const base::Rect blue = TagDotsView::dotRect(4);
  const base::Point besideBlue{blue.minX() - 1, centreOf(4).y};
  EXPECT_EQ(at(drawn(view), besideBlue.x, besideBlue.y).a, 0);
  view.mouseMoved(centreOf(4));
  const ui::Bitmap hovered = drawn(view);
  EXPECT_GT(markPixels(hovered, 4), 0);                       // a plus
  EXPECT_GT(at(hovered, besideBlue.x, besideBlue.y).a, 0.5);  // grown by 1.5
  view.mouseMoved(centreOf(0));
  EXPECT_GT(markPixels(drawn(view), 0), 0);  // an x on the applied red
  view.mouseExited();
  EXPECT_EQ(at(drawn(view), besideBlue.x, besideBlue.y).a, 0);

  // A wider item keeps the dots where they are.
  const ui::Bitmap wide = drawn(view, 260);
  EXPECT_EQ(wide.pixelWidth(), static_cast<int>(260 * kScale));
  EXPECT_NEAR(at(wide, centreOf(4).x, centreOf(4).y).b, ui::Color::blue().b, 0.01);
}

// The gray ring and its mark take the secondary label colour of the menu's
// appearance (dark text on a light menu, light text on a dark one); the
// filled dots and their white marks stay as they are.
TEST_F(TagDotsViewTest, TheGrayRingTakesTheSecondaryLabelColourOfTheMenusAppearance) {
  const std::string file = makeFile("report.pdf");
  FileTags::toggleColor(kGray, file);
  FileTags::toggleColor(kRed, file);
  const TagDotsView view(file);
  for (const auto appearance : {platform::Appearance::aqua, platform::Appearance::darkAqua}) {
    const ui::Color secondary =
        ui::DynamicColor::secondaryLabel().resolve(ui::colorScheme(appearance));
    SCOPED_TRACE(secondary.hexString());
    const std::vector<platform::MenuItemInk> ink = view.ink(view.size(), appearance);
    // Each dot named by its colour's label, an applied one followed by its check mark.
    std::vector<std::string> names;
    for (const auto& e : ink) names.push_back(e.kind + " " + e.content);
    EXPECT_EQ(names, (std::vector<std::string>{"Shape Red", "Symbol checkmark", "Shape Orange",
                                               "Shape Yellow", "Shape Green", "Shape Blue",
                                               "Shape Purple", "Shape Gray", "Symbol checkmark"}));
    ASSERT_EQ(ink.size(), 9u);
    const auto colourOf = [](const platform::MenuItemInk& e) {
      return ui::Color{e.red, e.green, e.blue, e.alpha};
    };
    EXPECT_EQ(colourOf(ink[0]), ui::Color::red());
    EXPECT_EQ(colourOf(ink[1]), ui::Color::white());
    EXPECT_EQ(colourOf(ink[7]), secondary);
    EXPECT_EQ(colourOf(ink[8]), secondary);
    EXPECT_EQ(ink[7].frame, TagDotsView::dotRect(6));

    // The ring as drawn: the colour at its left edge.
    const ui::Color ring = at(drawn(view, TagDotsView::kWidth, appearance),
                              TagDotsView::dotRect(6).minX() + 0.75, centreOf(6).y);
    EXPECT_NEAR(ring.r, secondary.r, 0.02);
    EXPECT_NEAR(ring.a, secondary.a, 0.15);
    // Drawn up to its first ink element: nothing; up to the red dot's mark: the dot alone.
    EXPECT_EQ(at(drawn(view, TagDotsView::kWidth, appearance, 0), centreOf(0).x, centreOf(0).y).a,
              0);
    const ui::Bitmap dotOnly = drawn(view, TagDotsView::kWidth, appearance, 1);
    EXPECT_GT(at(dotOnly, centreOf(0).x, centreOf(0).y).a, 0.9);
    EXPECT_EQ(markPixels(dotOnly, 0), 0);
    EXPECT_GT(markPixels(drawn(view, TagDotsView::kWidth, appearance), 0), 0);
  }
}

}  // namespace
}  // namespace strandle
