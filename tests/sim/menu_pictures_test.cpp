// A menu as the Mac draws it: light in the light appearance, dark with light
// text in the dark one, and the views of its items drawn in the same
// appearance, with what they draw to be told apart measured against what
// lies beneath it.

#include "sim/menu_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/sim_fixture.h"
#include "ui/bitmap.h"
#include "ui/ink.h"

namespace sim {
namespace {

using platform::Appearance;

// A view that draws a square of one colour with a smaller square of another
// on it, and lists both as its ink; it keeps the appearance it was drawn in.
class SquaresView : public platform::MenuItemView {
 public:
  static constexpr base::Rect kSquare{10, 4, 16, 16}, kMark{14, 8, 8, 8};  // y up
  static constexpr std::uint32_t kSquareColour = 0xFF3366CC, kMarkColour = 0xFFFFFFFF;

  std::string kind() const override { return "SquaresView"; }
  base::Size size() const override { return {120, 24}; }
  platform::ImageRef draw(const platform::MenuItemDrawing& drawing) const override {
    drawnIn = drawing.appearance;
    auto image = std::make_shared<platform::Image>();
    image->width = static_cast<int>(drawing.size.width * drawing.scale);
    image->height = static_cast<int>(drawing.size.height * drawing.scale);
    image->pixels.assign(static_cast<std::size_t>(image->width * image->height), 0);
    const auto paint = [&](const base::Rect& r, std::uint32_t argb) {
      const double s = drawing.scale;
      for (int y = static_cast<int>((drawing.size.height - r.maxY()) * s);
           y < static_cast<int>((drawing.size.height - r.minY()) * s); ++y)
        for (int x = static_cast<int>(r.minX() * s); x < static_cast<int>(r.maxX() * s); ++x)
          image->pixels[static_cast<std::size_t>(y * image->width + x)] = argb;
    };
    if (drawing.inkDrawn > 0) paint(kSquare, kSquareColour);
    if (drawing.inkDrawn > 1) paint(kMark, kMarkColour);
    return image;
  }
  std::vector<platform::MenuItemInk> ink(base::Size, Appearance) const override {
    return {{"Shape", "square", kSquare, 0.2, 0.4, 0.8, 1}, {"Symbol", "mark", kMark, 1, 1, 1, 1}};
  }

  mutable std::optional<Appearance> drawnIn;
};

// The colour of the picture's pixels within `r` (points, y down) that
// stands out most from `ground`.
ui::Color strongest(const ui::Bitmap& picture, const base::Rect& r, const ui::Color& ground) {
  ui::Color best = ground;
  for (int y = static_cast<int>(r.minY() * kMenuScale); y < r.maxY() * kMenuScale; ++y)
    for (int x = static_cast<int>(r.minX() * kMenuScale); x < r.maxX() * kMenuScale; ++x) {
      const ui::Color c = picture.pixel(x, y);
      if (ui::contrastRatio(c, ground) > ui::contrastRatio(best, ground)) best = c;
    }
  return best;
}

double lightness(const ui::Color& c) {
  return (c.r + c.g + c.b) / 3;
}

class MenuPicturesTest : public SimTest {
 protected:
  void SetUp() override { load("{}"); }
};

// Rows from the top: "Open" (checked) 5 to 27, "Gone" (disabled) 27 to 49,
// a separator 49 to 60, the view 60 to 84.
TEST_F(MenuPicturesTest, AMenuIsDrawnInTheAppearanceWithItsTextsStandingOut) {
  struct Case {
    Appearance appearance;
    ui::Color ground;  // the panel, over clear
    bool isTextLighter;
  };
  for (const Case& c : {Case{Appearance::aqua, ui::Color::white(0.96, 0.98), false},
                        Case{Appearance::darkAqua, ui::Color::white(0.16, 0.98), true}}) {
    SCOPED_TRACE(c.ground.hexString());
    auto open = platform::MenuItem::make("Open", [] {});
    open.state = platform::MenuItem::State::on;
    auto gone = platform::MenuItem::make("Gone", [] {});
    gone.enabled = false;
    const platform::MenuItem separatorItem = platform::MenuItem::separator();
    platform::MenuItem squares;
    auto view = std::make_shared<SquaresView>();
    squares.view = view;
    const MenuPicture menu = drawMenu({&open, &gone, &separatorItem, &squares}, c.appearance);
    const ui::Bitmap picture = ui::Bitmap::fromImage(menu.picture, kMenuScale);

    const ui::Color ground = picture.pixel(190 * 2, 16 * 2);
    EXPECT_NEAR(ground.r, c.ground.r, 0.01);
    EXPECT_NEAR(ground.a, c.ground.a, 0.01);
    // Each text and mark lighter than the panel in dark, darker in light;
    // a disabled title fainter than an enabled one, a separator fainter still.
    const ui::Color title = strongest(picture, {20, 5, 40, 22}, ground);
    const ui::Color check = strongest(picture, {5, 5, 14, 22}, ground);
    const ui::Color disabled = strongest(picture, {20, 27, 40, 22}, ground);
    const ui::Color separator = strongest(picture, {20, 49, 100, 11}, ground);
    for (const ui::Color& shown : {title, check, disabled, separator})
      EXPECT_EQ(lightness(shown) > lightness(ground), c.isTextLighter) << shown.hexString();
    EXPECT_GT(ui::contrastRatio(title, ground), 7);
    EXPECT_GT(ui::contrastRatio(check, ground), 7);
    EXPECT_LT(ui::contrastRatio(disabled, ground), ui::contrastRatio(title, ground) / 2);
    EXPECT_GT(ui::contrastRatio(disabled, ground), 1.3);
    EXPECT_LT(ui::contrastRatio(separator, ground), ui::contrastRatio(disabled, ground));
    EXPECT_GT(ui::contrastRatio(separator, ground), 1.05);

    // The view drew in the menu's appearance; its square lies on the panel
    // and its mark on the square.
    EXPECT_EQ(view->drawnIn, c.appearance);
    ASSERT_EQ(menu.ink.size(), 2u);
    const ui::InkSample& square = menu.ink[0];
    EXPECT_EQ(square.kind, "Shape");
    EXPECT_EQ(square.content, "square");
    EXPECT_EQ(square.frame, (base::Rect{10, 60 + 4, 16, 16}));
    EXPECT_NEAR(square.beneath.r, c.ground.r, 0.01);
    EXPECT_DOUBLE_EQ(square.contrast, ui::contrastRatio(square.ink, square.beneath));
    const ui::InkSample& mark = menu.ink[1];
    EXPECT_EQ(mark.frame, (base::Rect{14, 60 + 8, 8, 8}));
    EXPECT_EQ(mark.beneath.withAlpha(1).hexString(), "#3366CC");
    EXPECT_NEAR(mark.contrast, ui::contrastRatio(ui::Color::white(), mark.beneath), 0.01);
    // What the user saw: the view whole.
    EXPECT_EQ(picture.pixel(18 * 2, (60 + 12) * 2).withAlpha(1).hexString(), "#FFFFFF");
  }
}

}  // namespace
}  // namespace sim
