// A picture put down scaled at an opacity by the renderer's own routine
// looks as cairo's bilinear filter puts it down: the same pixels up to the
// rounding of the weights, at the picture's edges too (partly covered pixels
// take their share, nothing darkens or moves), within the clip only.

#include "ui/scaled_picture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/stretched_shadow.h"

namespace ui {
namespace {

// Sharp detail that shows a shift of a pixel: one-pixel lines, a
// translucent block and clear pixels, opaque at the picture's edges.
Bitmap sharpPicture() {
  constexpr int kWidth = 37, kHeight = 23;
  Bitmap b = Bitmap::create(kWidth, kHeight);
  cairo_t* cr = cairo_create(b.surface());
  cairo_set_source_rgb(cr, 0.9, 0.6, 0.1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.05, 0.1, 0.8);
  for (int x = 2; x < kWidth; x += 3) cairo_rectangle(cr, x, 0, 1, kHeight);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0.2, 0.9, 0.3, 0.5);
  cairo_rectangle(cr, 5, 4, 9, 6);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_rectangle(cr, 20, 12, 7, 5);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

// How a picture lands: device pixels to the point, where its top left lies
// (points), its device pixels per pixel, whether the rows run upwards, the
// opacity.
struct Placement {
  std::string name;
  double deviceScale;
  double x, y;
  double scale;
  bool flipped;
  double opacity;
};

constexpr int kSurface = 120;
constexpr std::uint32_t kGround = 0xff204060;

// A surface filled with an opaque ground, with the picture's pixels in user
// space as the renderer sets it up; `draw` puts the picture down.
template <typename Draw>
Bitmap drawn(const Placement& p, const Bitmap& picture, Draw draw) {
  Bitmap out = Bitmap::create(kSurface, kSurface);
  cairo_t* cr = cairo_create(out.surface());
  cairo_set_source_rgb(cr, 0x20 / 255.0, 0x40 / 255.0, 0x60 / 255.0);
  cairo_paint(cr);
  cairo_scale(cr, p.deviceScale, p.deviceScale);
  const double perPoint = p.scale / p.deviceScale;
  cairo_translate(cr, p.x, p.y + (p.flipped ? picture.pixelHeight() * perPoint : 0));
  cairo_scale(cr, perPoint, p.flipped ? -perPoint : perPoint);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

// Clips to device rectangles (x, y, width, height), whatever the user space.
void clipToDevice(cairo_t* cr, std::initializer_list<base::Rect> rects) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  for (const base::Rect& r : rects) cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
}

// The picture's extent on the device.
base::Rect extent(cairo_t* cr, const Bitmap& picture) {
  double x0 = 0, y0 = 0, x1 = picture.pixelWidth(), y1 = picture.pixelHeight();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

// Cairo's own: clipped to the picture's extent, bilinear, at the opacity.
void byCairo(cairo_t* cr, const Bitmap& picture, double opacity) {
  cairo_rectangle(cr, 0, 0, picture.pixelWidth(), picture.pixelHeight());
  cairo_clip(cr);
  cairo_set_source_surface(cr, picture.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(cr, opacity);
}

int largestDifference(const Bitmap& a, const Bitmap& b) {
  int largest = 0;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(static_cast<int>((a.rawPixel(x, y) >> shift) & 0xff) -
                                             static_cast<int>((b.rawPixel(x, y) >> shift) & 0xff)));
  return largest;
}

TEST(ScaledPictureTest, APictureLandsAsCairosBilinearFilterPutsItAtAnyScaleOpacityAndDensity) {
  const Bitmap picture = sharpPicture();
  std::vector<Placement> placements;
  for (const double deviceScale : {1.0, 2.0})
    for (const double scale : {1.0, 0.83, 0.61, 0.5})
      for (const double opacity : {1.0, 0.37})
        for (const bool flipped : {false, true})
          placements.push_back({"at " + std::to_string(scale) + (flipped ? " flipped" : "") +
                                    " opacity " + std::to_string(opacity) + " on " +
                                    std::to_string(deviceScale) + "x",
                                deviceScale, 10.3, 7.6, scale, flipped, opacity});
  // On whole pixels the picture is put down as it is.
  placements.push_back({"WholePixels", 1, 12, 9, 1, false, 1});
  placements.push_back({"WholePixelsFaded", 2, 12, 9, 1, true, 0.5});
  for (const Placement& p : placements) {
    const Bitmap ours = drawn(p, picture, [&](cairo_t* cr) {
      EXPECT_TRUE(paintScaledPicture(cr, picture, extent(cr, picture), p.opacity)) << p.name;
    });
    const Bitmap cairos = drawn(p, picture, [&](cairo_t* cr) { byCairo(cr, picture, p.opacity); });
    EXPECT_LE(largestDifference(ours, cairos), 2) << p.name;
  }
}

TEST(ScaledPictureTest, OnlyThePixelsInsideTheClipChange) {
  const Bitmap picture = sharpPicture();
  const Placement p{"Clipped", 1, 10.3, 7.6, 0.7, false, 0.8};
  const auto clipped = [&](auto paint) {
    return [&, paint](cairo_t* cr) {
      clipToDevice(cr, {{14, 3, 9, 30}, {25, 12, 10, 4}});
      paint(cr);
    };
  };
  const Bitmap ours =
      drawn(p, picture, clipped([&](cairo_t* cr) {
              EXPECT_TRUE(paintScaledPicture(cr, picture, extent(cr, picture), p.opacity));
            }));
  const Bitmap cairos =
      drawn(p, picture, clipped([&](cairo_t* cr) { byCairo(cr, picture, p.opacity); }));
  EXPECT_LE(largestDifference(ours, cairos), 2);
  EXPECT_EQ(ours.rawPixel(13, 20), kGround);  // left of the first rectangle
  EXPECT_EQ(ours.rawPixel(30, 20), kGround);  // below the second
  EXPECT_NE(ours.rawPixel(16, 20), kGround);
}

TEST(ScaledPictureTest, AGroupsPixelsAreFoundThroughItsOffset) {
  // A group pushed over part of a surface draws into a surface of its own
  // whose origin is that part's.
  const Bitmap picture = sharpPicture();
  const Placement p{"Group", 1, 10.3, 7.6, 0.9, true, 0.6};
  const auto inGroup = [&](auto paint) {
    return [&, paint](cairo_t* cr) {
      clipToDevice(cr, {{15, 10, 30, 20}});
      cairo_push_group(cr);
      paint(cr);
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
    };
  };
  const Bitmap ours =
      drawn(p, picture, inGroup([&](cairo_t* cr) {
              EXPECT_TRUE(paintScaledPicture(cr, picture, extent(cr, picture), p.opacity));
            }));
  const Bitmap cairos =
      drawn(p, picture, inGroup([&](cairo_t* cr) { byCairo(cr, picture, p.opacity); }));
  EXPECT_LE(largestDifference(ours, cairos), 2);
}

TEST(ScaledPictureTest, WhereItDoesNotApplyNothingIsDrawn) {
  const Bitmap picture = sharpPicture();
  const Placement p{"Refused", 1, 10.3, 7.6, 0.7, false, 1};
  struct Case {
    const char* name;
    void (*setUp)(cairo_t*);
  };
  for (const Case& c : {
           Case{"ClipBetweenPixels",
                [](cairo_t* cr) {
                  clipToDevice(cr, {{14.5, 3, 9, 30}});
                }},
           Case{"Rotated", [](cairo_t* cr) { cairo_rotate(cr, 0.1); }},
           Case{"AnotherOperator", [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_ADD); }},
       }) {
    const Bitmap out = drawn(p, picture, [&](cairo_t* cr) {
      c.setUp(cr);
      EXPECT_FALSE(paintScaledPicture(cr, picture, extent(cr, picture), 1)) << c.name;
    });
    EXPECT_EQ(out.rawPixel(20, 15), kGround) << c.name;
  }
}

// A small shadow whose every pixel differs: translucent, darker inwards.
Bitmap shadowPicture() {
  Bitmap b = Bitmap::create(18, 16);
  cairo_t* cr = cairo_create(b.surface());
  cairo_pattern_t* ramp = cairo_pattern_create_radial(9, 8, 1, 9, 8, 11);
  cairo_pattern_add_color_stop_rgba(ramp, 0, 0.1, 0, 0.2, 0.7);
  cairo_pattern_add_color_stop_rgba(ramp, 1, 0.3, 0.1, 0, 0.05);
  cairo_set_source(cr, ramp);
  cairo_paint(cr);
  cairo_pattern_destroy(ramp);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

TEST(ScaledPictureTest, AShadowLaidInThePicturesPassGivesThePixelsOfItsPiecesPutDownFirst) {
  const Bitmap picture = sharpPicture();
  const Bitmap shadow = shadowPicture();
  struct Case {
    std::string name;
    Placement placement;
    NinePieceAxis across, down;
    bool clipped;
    bool piecesAfter = false;
  };
  // The shadow reaching past the picture on every side, lying partly
  // outside it, or wholly under it; the picture at whole pixels or between.
  const NinePieceAxis wide{4, 8, 30, 9, 10, 8}, tall{2, 7, 20, 8, 9, 7};
  const NinePieceAxis aside{30, 8, 40, 9, 10, 8}, inside{14, 3, 10, 4, 5, 3};
  std::vector<Case> cases;
  for (const double opacity : {1.0, 0.6, 0.15}) {
    const std::string o = " at " + std::to_string(opacity);
    cases.push_back({"Around" + o, {"", 1, 10.3, 7.6, 0.83, true, opacity}, wide, tall, false});
    cases.push_back({"Aside" + o, {"", 1, 10.3, 7.6, 0.83, false, opacity}, aside, tall, false});
    cases.push_back({"Under" + o, {"", 1, 10, 7, 1, false, opacity}, inside, inside, false});
    cases.push_back({"Clipped" + o, {"", 1, 10.3, 7.6, 0.61, true, opacity}, wide, tall, true});
    for (std::size_t i = cases.size() - 4, end = cases.size(); i < end; ++i) {
      Case byPieces = cases[i];
      byPieces.name += " then pieces";
      byPieces.piecesAfter = true;
      cases.push_back(byPieces);
    }
  }
  for (const Case& c : cases) {
    const auto draw = [&](bool together) {
      return drawn(c.placement, picture, [&](cairo_t* cr) {
        // Half the ground translucent: what lies under is laid over both kinds.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, 0, 0, kSurface / 2.0, kSurface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0.3, 0.1, 0.5, 0.4);
        cairo_fill(cr);
        cairo_restore(cr);
        if (c.clipped) clipToDevice(cr, {{6, 3, 20, 30}, {28, 12, 10, 9}});
        const double opacity = c.placement.opacity;
        if (!together) {
          putNinePieces(cr, shadow, c.across, c.down, opacity);
          EXPECT_TRUE(paintScaledPicture(cr, picture, extent(cr, picture), opacity));
          return;
        }
        const Underlay pieces = ninePiecesUnderlay(shadow, c.across, c.down, opacity);
        const auto laid = paintScaledPictureOver(cr, picture, extent(cr, picture), opacity, pieces);
        ASSERT_TRUE(laid) << c.name;
        // The rest of the shadow by the pieces or laid as the picture's pass does.
        if (c.piecesAfter)
          putNinePieces(cr, shadow, c.across, c.down, opacity, base::Rect(), *laid);
        else
          EXPECT_TRUE(layUnderlay(cr, pieces, *laid)) << c.name;
      });
    };
    const Bitmap together = draw(true), apart = draw(false);
    EXPECT_EQ(largestDifference(together, apart), 0) << c.name;
  }
}

// Pictures laid in one pass, row by row, give the very pixels of each laid
// in turn with what lies under it, however they overlap, fade, clip or
// miss the target.
TEST(ScaledPictureTest, PicturesLaidInOnePassGiveThePixelsOfEachLaidInTurn) {
  const Bitmap picture = sharpPicture();
  const Bitmap shadow = shadowPicture();
  // Where a picture lands (device pixels), how faded, and whether a shadow
  // lies under it (its pieces' axes).
  struct Laid {
    double x, y, scale, opacity;
    bool flipped;
    std::optional<std::pair<NinePieceAxis, NinePieceAxis>> under;
  };
  const auto shadowAt = [](int x, int y) {
    return std::pair{NinePieceAxis{x - 4, 8, 30, 9, 10, 8}, NinePieceAxis{y - 3, 7, 12, 8, 9, 7}};
  };
  struct Case {
    std::string name;
    std::vector<Laid> pictures;
    std::vector<base::Rect> clip;  // none: unclipped
    bool inGroup = false;
  };
  const std::vector<Laid> overlapping = {{10.3, 7.6, 0.83, 1, false, shadowAt(10, 8)},
                                         {22.6, 14.2, 1, 0.6, true, shadowAt(23, 14)},
                                         {31, 20, 0.61, 0.15, false, shadowAt(31, 20)},
                                         {18.4, 30.9, 1.3, 0.8, false, std::nullopt}};
  const std::vector<Case> cases = {
      {"Overlapping", overlapping, {}},
      {"Clipped", overlapping, {{6, 3, 20, 30}, {28, 12, 10, 9}, {40, 40, 30, 5}}},
      {"InAGroup", overlapping, {{15, 10, 40, 30}}, true},
      {"OneWhollyHidden",
       {{10.3, 7.6, 0.83, 0.7, false, shadowAt(10, 8)}, {12, 9, 1, 0, false, shadowAt(12, 9)}},
       {}},
      {"OneOffTheTarget",
       {{10.3, 7.6, 0.83, 0.7, false, shadowAt(10, 8)},
        {200, 90, 1, 0.5, false, shadowAt(200, 90)}},
       {}},
      {"AllClippedOut", overlapping, {{100, 100, 5, 5}}},
  };
  for (const Case& c : cases) {
    enum class Way { inOnePass, inTurn, none };
    const auto draw = [&](Way way) {
      return drawn({"", 1, 0, 0, 1, false, 1}, picture, [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, kSurface / 2.0, kSurface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0.3, 0.1, 0.5, 0.4);
        cairo_fill(cr);
        cairo_restore(cr);
        if (!c.clip.empty()) {
          for (const base::Rect& r : c.clip)
            cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
          cairo_clip(cr);
        }
        if (c.inGroup) cairo_push_group(cr);
        std::vector<PictureToLay> pictures;
        for (const Laid& l : c.pictures) {
          PictureToLay p;
          p.picture = picture;
          p.scaleX = l.scale;
          p.scaleY = l.flipped ? -l.scale : l.scale;
          p.originX = l.x;
          p.originY = l.flipped ? l.y + picture.pixelHeight() * l.scale : l.y;
          p.area = {l.x, l.y, picture.pixelWidth() * l.scale, picture.pixelHeight() * l.scale};
          p.opacity = l.opacity;
          if (l.under) p.under = ninePiecesUnderlay(shadow, l.under->first, l.under->second, 1);
          pictures.push_back(std::move(p));
        }
        if (way == Way::inOnePass) {
          EXPECT_TRUE(paintScaledPicturesInOnePass(cr, pictures)) << c.name;
        } else if (way == Way::inTurn) {
          for (const PictureToLay& p : pictures) {
            cairo_save(cr);
            cairo_translate(cr, p.originX, p.originY);
            cairo_scale(cr, p.scaleX, p.scaleY);
            if (p.under) {
              const auto laid = paintScaledPictureOver(cr, p.picture, p.area, p.opacity, *p.under);
              ASSERT_TRUE(laid) << c.name;
              EXPECT_TRUE(layUnderlay(cr, *p.under, *laid)) << c.name;
            } else {
              EXPECT_TRUE(paintScaledPicture(cr, p.picture, p.area, p.opacity)) << c.name;
            }
            cairo_restore(cr);
          }
        }
        if (c.inGroup) {
          cairo_pop_group_to_source(cr);
          cairo_paint(cr);
        }
      });
    };
    const Bitmap together = draw(Way::inOnePass), inTurn = draw(Way::inTurn);
    EXPECT_EQ(largestDifference(together, inTurn), 0) << c.name;
    EXPECT_EQ(largestDifference(together, draw(Way::none)) > 0, c.name != "AllClippedOut")
        << c.name;
  }
}

// Where one of them does not apply, none is drawn.
TEST(ScaledPictureTest, PicturesLaidInOnePassAreAllRefusedWhereOneDoesNotApply) {
  const Bitmap picture = sharpPicture();
  Bitmap out = Bitmap::create(kSurface, kSurface);
  cairo_t* cr = cairo_create(out.surface());
  PictureToLay fine;
  fine.picture = picture;
  fine.area = {0, 0, 37, 23};
  PictureToLay flat = fine;
  flat.scaleY = 0;
  PictureToLay empty = fine;
  empty.picture = Bitmap();
  EXPECT_FALSE(paintScaledPicturesInOnePass(cr, {fine, flat}));
  EXPECT_FALSE(paintScaledPicturesInOnePass(cr, {fine, empty}));
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  EXPECT_FALSE(paintScaledPicturesInOnePass(cr, {fine, fine}));
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  EXPECT_EQ(out.rawPixel(5, 5), 0u);
}

}  // namespace
}  // namespace ui
