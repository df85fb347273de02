// Copies kept with a picture to draw it faster: its halvings, chosen by the
// size it is drawn at, and the blurred shadow of a layer that shows only a
// picture, made once in the layer's space. Drawn from them, a layer looks
// like one drawn afresh up to resampling; they go with the picture.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "ui/layer.h"
#include "ui/renderer.h"

namespace ui {
namespace {

// A picture with detail at every size: rings, a diagonal ramp and an opaque
// frame, 2 pixels to the point.
Bitmap detailedPicture(int w = 400, int h = 300) {
  Bitmap b = Bitmap::create(w, h, 2);
  cairo_t* cr = cairo_create(b.surface());
  cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(ramp, 0, 0.9, 0.2, 0.1);
  cairo_pattern_add_color_stop_rgb(ramp, 1, 0.1, 0.3, 0.9);
  cairo_set_source(cr, ramp);
  cairo_paint(cr);
  cairo_pattern_destroy(ramp);
  cairo_set_source_rgb(cr, 1, 1, 1);
  for (int r = 10; r < w; r += 14) {
    cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

// Per channel, the largest and the mean difference of two same-sized pictures.
struct Difference {
  int largest = 0;
  double mean = 0;
};
Difference difference(const Bitmap& a, const Bitmap& b) {
  Difference d;
  long total = 0, count = 0;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x) {
      const std::uint32_t p = a.rawPixel(x, y), q = b.rawPixel(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        const int delta =
            std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff));
        d.largest = std::max(d.largest, delta);
        total += delta;
        ++count;
      }
    }
  d.mean = count ? static_cast<double>(total) / count : 0;
  return d;
}

Bitmap drawTree(const Layer& layer, int w = 300, int h = 240) {
  Bitmap out = Bitmap::create(w, h);
  cairo_t* cr = cairo_create(out.surface());
  drawLayerTree(cr, layer, 0);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

// A window picture as a flight shows it: 200 x 150 pt, scaled about its
// centre and shadowed like the flights' pictures.
std::shared_ptr<Layer> pictureLayer(const Bitmap& picture, double scale, double opacity) {
  auto layer = Layer::make();
  layer->setContents(picture);
  layer->setFrame({50.3, 45.7, 200, 150});
  layer->setTransform(Transform::scale(scale));
  layer->setOpacity(opacity);
  LayerShadow shadow;
  shadow.opacity = 0.3;
  shadow.radius = 16;
  shadow.offset = {0, -6};
  layer->setShadow(shadow);
  return layer;
}

// Draws nothing, but makes the layer draw the long way (an offscreen group
// whose shadow is blurred at every draw).
class NoDrawing : public LayerDelegate {
 public:
  void drawLayer(const Layer&, cairo_t*) const override {}
};

TEST(PictureCopiesTest, HalvingsAreChosenByTheFractionDrawn) {
  const Bitmap picture = detailedPicture(401, 300);
  struct Case {
    double fraction;
    int width, height;
  };
  for (const Case& c : {Case{1, 401, 300}, Case{1.5, 401, 300}, Case{0.9, 401, 300},
                        Case{0.51, 401, 300}, Case{0.5, 201, 150}, Case{0.3, 201, 150},
                        Case{0.25, 101, 75}, Case{0.01, 7, 5}, Case{0, 1, 1}}) {
    const Bitmap copy = picture.reduced(c.fraction);
    EXPECT_EQ(copy.pixelWidth(), c.width) << c.fraction;
    EXPECT_EQ(copy.pixelHeight(), c.height) << c.fraction;
    // The same size in points.
    EXPECT_NEAR(copy.size().width, picture.size().width, picture.size().width / c.width)
        << c.fraction;
  }
  // Made once: asked again, the same pixels.
  EXPECT_EQ(picture.reduced(0.2), picture.reduced(0.2));
}

TEST(PictureCopiesTest, AHalvingIsTheMeanOfTheBlocksItCovers) {
  Bitmap picture = Bitmap::create(4, 2);
  cairo_t* cr = cairo_create(picture.surface());
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, 1, 2);  // the first block half white
  cairo_rectangle(cr, 2, 0, 2, 2);  // the second all white
  cairo_fill(cr);
  cairo_destroy(cr);
  const Bitmap half = picture.reduced(0.5);
  ASSERT_EQ(half.pixelWidth(), 2);
  EXPECT_EQ(half.rawPixel(0, 0), 0x80808080u);
  EXPECT_EQ(half.rawPixel(1, 0), 0xffffffffu);
}

TEST(PictureCopiesTest, AShrunkPictureFromItsHalvingsMatchesOneShrunkFromFullSize) {
  const Bitmap picture = detailedPicture();
  for (const double scale : {1.0, 0.7, 0.45, 0.2, 0.08}) {
    auto layer = Layer::make();
    layer->setContents(picture);
    layer->setFrame({50.3, 45.7, 200, 150});
    layer->setTransform(Transform::scale(scale));
    // Fresh: the full picture put down by cairo's own resampling.
    Bitmap fresh = Bitmap::create(300, 240);
    cairo_t* cr = cairo_create(fresh.surface());
    cairo_translate(cr, 150.3 - 100 * scale, 120.7 - 75 * scale);
    cairo_rectangle(cr, 0, 0, 200 * scale, 150 * scale);
    cairo_clip(cr);
    cairo_translate(cr, 0, 150 * scale);
    cairo_scale(cr, scale / 2, -scale / 2);
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(fresh.surface());

    const Difference d = difference(drawTree(*layer), fresh);
    // Thin bright rings resample differently (most at 1:2, where the fresh
    // draw filters and the halving is put down as it is); on average, noise.
    EXPECT_LE(d.largest, 64) << scale;
    EXPECT_LT(d.mean, 2.5) << scale;
  }
}

TEST(PictureCopiesTest, AMovingPictureIsDrawnFromTheHalvingNearestItsSize) {
  // In motion (a flight), the copy nearest the size drawn either way, grown
  // by at most a square root of two: fewer pixels to read at each frame,
  // and still close to the picture shrunk from full size. (Sides that halve
  // evenly three times: each copy is the picture's size in points.)
  const Bitmap picture = detailedPicture(400, 304);
  struct Case {
    double scale;     // of the layer; its 2 pixels to the point land on 1
    double fraction;  // the copy drawn from (at rest: the one above)
  };
  for (const Case& c : {Case{0.9, 0.5}, Case{0.7, 0.25}, Case{0.45, 0.25}, Case{0.2, 0.125}}) {
    const auto layer = [&](const Bitmap& contents, bool moving) {
      auto l = Layer::make();
      l->setContents(contents);
      l->setFrame({50.3, 45.7, 200, 150});
      l->setTransform(Transform::scale(c.scale));
      if (moving) {
        LayerAnimation still = BasicAnimation("opacity", 1.0, 1.0, 100);
        still.beginTime = -1;
        l->add(std::move(still), "still");
      }
      return l;
    };
    const Bitmap moving = drawTree(*layer(picture, true));
    EXPECT_EQ(difference(moving, drawTree(*layer(picture.reduced(c.fraction), false))).largest, 0)
        << c.scale;
    // Against the copy above at rest: the thin bright rings, grown from a
    // copy where they are under a pixel wide, come out softer; on average,
    // noise.
    const Difference d = difference(moving, drawTree(*layer(picture, false)));
    EXPECT_LE(d.largest, 112) << c.scale;
    EXPECT_LT(d.mean, 2.5) << c.scale;
  }
}

TEST(PictureCopiesTest, AKeptShadowMatchesOneBlurredAtTheDraw) {
  const Bitmap picture = detailedPicture();
  const NoDrawing longWay;
  for (const double scale : {1.0, 0.6, 0.25, 0.1})
    for (const double opacity : {1.0, 0.4}) {
      const auto kept = pictureLayer(picture, scale, opacity);
      const auto fresh = pictureLayer(picture, scale, opacity);
      fresh->setDelegate(&longWay);
      const Bitmap first = drawTree(*kept);
      const Difference d = difference(first, drawTree(*fresh));
      // Most at a tenth, where the fresh blur (under a pixel) is the rougher.
      EXPECT_LE(d.largest, 16) << scale << " " << opacity;
      EXPECT_LT(d.mean, 0.5) << scale << " " << opacity;
      // Drawn again from what was kept, the same pixels.
      EXPECT_EQ(difference(first, drawTree(*kept)).largest, 0);
    }
}

TEST(PictureCopiesTest, AKeptShadowMatchesOneBlurredAtTheDrawAtAnyDeviceScaleAndFlip) {
  // A window's content is drawn y-flipped, on screens of one or two pixels
  // to the point: the kept shadow lands on whole device pixels there too.
  struct Case {
    const char* name;
    double scale;
    bool flipped;
  };
  const Bitmap picture = detailedPicture();
  const NoDrawing longWay;
  for (const Case& c : {Case{"Plain", 1, false}, Case{"Flipped", 1, true},
                        Case{"DoubleFlipped", 2, true}, Case{"Double", 2, false}}) {
    const auto draw = [&](const Layer& layer) {
      const int w = static_cast<int>(300 * c.scale), h = static_cast<int>(240 * c.scale);
      Bitmap out = Bitmap::create(w, h);
      cairo_t* cr = cairo_create(out.surface());
      if (c.flipped) {
        cairo_translate(cr, 0, h);
        cairo_scale(cr, c.scale, -c.scale);
      } else {
        cairo_scale(cr, c.scale, c.scale);
      }
      drawLayerTree(cr, layer, 0);
      cairo_destroy(cr);
      cairo_surface_flush(out.surface());
      return out;
    };
    const auto kept = pictureLayer(picture, 1, 1);
    const auto fresh = pictureLayer(picture, 1, 1);
    fresh->setDelegate(&longWay);
    const Difference d = difference(draw(*kept), draw(*fresh));
    EXPECT_LE(d.largest, 6) << c.name;
    EXPECT_LT(d.mean, 0.1) << c.name;
  }
}

// A window picture with rounded corners (transparent outside them).
Bitmap roundedPicture() {
  const Bitmap detailed = detailedPicture();
  Bitmap b = Bitmap::create(400, 300, 2);
  cairo_t* cr = cairo_create(b.surface());
  cairo_new_sub_path(cr);
  const double r = 20;
  cairo_arc(cr, 400 - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, 400 - r, 300 - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, 300 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_clip(cr);
  cairo_set_source_surface(cr, detailed.surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

TEST(PictureCopiesTest, AShrinkingPicturesShadowMatchesOneBlurredAtTheDraw) {
  // As a flight shrinks them: the bounds change, the shadow's blur does not.
  const NoDrawing longWay;
  for (const Bitmap& picture : {detailedPicture(), roundedPicture()})
    for (const base::Size size : {base::Size{200, 150}, base::Size{120.5, 90.25},
                                  base::Size{60, 45}, base::Size{30, 22.5}, base::Size{8, 6}}) {
      const auto kept = pictureLayer(picture, 1, 0.5);
      const auto fresh = pictureLayer(picture, 1, 0.5);
      fresh->setDelegate(&longWay);
      for (const auto& layer : {kept, fresh})
        layer->setFrame({150.3 - size.width / 2, 120.7 - size.height / 2, size.width, size.height});
      const Difference d = difference(drawTree(*kept), drawTree(*fresh));
      EXPECT_LE(d.largest, 8) << size.width;
      EXPECT_LT(d.mean, 0.5) << size.width;
    }
}

TEST(PictureCopiesTest, AShadowKeptFromANearbySizeMatchesOneBlurredAtTheDraw) {
  // Frame after frame of a flight the rounded corners shrink a little with
  // the picture: the shadow made a frame before serves, as close as afresh.
  const Bitmap picture = roundedPicture();
  const NoDrawing longWay;
  const auto kept = pictureLayer(picture, 1, 0.5);
  const auto fresh = pictureLayer(picture, 1, 0.5);
  fresh->setDelegate(&longWay);
  const auto place = [](Layer& layer, base::Size size) {
    layer.setFrame({150.3 - size.width / 2, 120.7 - size.height / 2, size.width, size.height});
  };
  for (const auto& [before, now] : {std::pair{base::Size{200, 150}, base::Size{198.6, 148.9}},
                                    std::pair{base::Size{180, 135}, base::Size{176.3, 132.2}},
                                    std::pair{base::Size{150, 112.5}, base::Size{149.2, 111.9}}}) {
    place(*kept, before);
    drawTree(*kept);
    place(*kept, now);
    place(*fresh, now);
    const Difference d = difference(drawTree(*kept), drawTree(*fresh));
    EXPECT_LE(d.largest, 8) << now.width;
    EXPECT_LT(d.mean, 0.5) << now.width;
  }
}

TEST(PictureCopiesTest, ThePicturesCornersAreWhereItsRowsStopBeingAlike) {
  EXPECT_EQ(detailedPicture().cornerExtent(), (std::pair{0, 0}));
  const auto [across, down] = roundedPicture().cornerExtent();
  EXPECT_GE(across, 14);
  EXPECT_LE(across, 20);
  EXPECT_GE(down, 14);
  EXPECT_LE(down, 20);
}

TEST(PictureCopiesTest, CopiesGoWithThePicture) {
  Bitmap picture = detailedPicture();
  cairo_surface_t* half = cairo_surface_reference(picture.reduced(0.5).surface());
  auto layer = pictureLayer(picture, 0.5, 1);
  drawTree(*layer);
  cairo_surface_t* shadow = nullptr;
  picture.derived("probe", [&] {
    Bitmap b = Bitmap::create(2, 2);
    shadow = cairo_surface_reference(b.surface());
    return b;
  });
  EXPECT_GT(cairo_surface_get_reference_count(half), 1u);
  EXPECT_GT(cairo_surface_get_reference_count(shadow), 1u);
  picture = {};
  layer.reset();
  // Only the references taken here are left.
  EXPECT_EQ(cairo_surface_get_reference_count(half), 1u);
  EXPECT_EQ(cairo_surface_get_reference_count(shadow), 1u);
  cairo_surface_destroy(half);
  cairo_surface_destroy(shadow);
}

TEST(PictureCopiesTest, DerivedCopiesAreBounded) {
  const Bitmap picture = detailedPicture(8, 8);
  int made = 0;
  auto make = [&] {
    ++made;
    return Bitmap::create(1, 1);
  };
  for (std::size_t i = 0; i <= Bitmap::kKeptDerived; ++i) picture.derived(std::to_string(i), make);
  EXPECT_EQ(made, static_cast<int>(Bitmap::kKeptDerived) + 1);
  // The newest are kept; the first asked for went.
  picture.derived(std::to_string(Bitmap::kKeptDerived), make);
  EXPECT_EQ(made, static_cast<int>(Bitmap::kKeptDerived) + 1);
  picture.derived("0", make);
  EXPECT_EQ(made, static_cast<int>(Bitmap::kKeptDerived) + 2);
}

// A picture made from a shared image uses its pixels in place: the same
// pixels as a copy would have, and still there once the caller lets the
// image go; an image whose pixels do not fill it is copied (and refused).
TEST(PictureCopiesTest, APictureSharesTheImagesPixelsAndKeepsThemAlive) {
  auto image = std::make_shared<platform::Image>();
  image->width = 3;
  image->height = 2;
  image->pixels = {0xFFFF0000, 0x80008000, 0x00000000, 0xFF0000FF, 0xFFFFFFFF, 0x40404040};
  const std::uint32_t* pixels = image->pixels.data();
  platform::ImageRef shared = image;
  image.reset();
  const Bitmap picture = Bitmap::fromImage(std::move(shared), 2);
  ASSERT_TRUE(picture);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(picture.surface())),
            pixels);
  EXPECT_EQ(picture.size(), (base::Size{1.5, 1}));
  const std::uint32_t expected[] = {0xFFFF0000, 0x80008000, 0x00000000,
                                    0xFF0000FF, 0xFFFFFFFF, 0x40404040};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(picture.rawPixel(i % 3, i / 3), expected[i]) << i;

  auto short_ = std::make_shared<platform::Image>();
  short_->width = 3;
  short_->height = 2;
  short_->pixels = {1, 2, 3};
  EXPECT_FALSE(Bitmap::fromImage(platform::ImageRef(short_)));
}

// A picture wider or taller than an image surface may be comes as its
// halving, the same size in points, each pixel the mean of the four it
// covers; one that fits is not touched.
TEST(PictureCopiesTest, APictureTooLargeForASurfaceComesHalvedToTheSameSize) {
  struct Case {
    int width, height;
    int pixelWidth, pixelHeight;
  };
  for (const Case c : {Case{32768, 2, 16384, 1}, Case{2, 49152, 1, 24576},
                       Case{Bitmap::kLargestSide, 2, Bitmap::kLargestSide, 2}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    auto image = std::make_shared<platform::Image>();
    image->width = c.width;
    image->height = c.height;
    image->pixels.resize(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    // Columns, then rows, alternating white and clear: a mean of half white.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        image->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                      static_cast<std::size_t>(x)] =
            ((c.width > 2 ? x : y) % 2 == 0) ? 0xFFFFFFFF : 0;
    for (const Bitmap& picture : {Bitmap::fromImage(*image, 2), Bitmap::fromImage(image, 2)}) {
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture.pixelWidth(), c.pixelWidth);
      EXPECT_EQ(picture.pixelHeight(), c.pixelHeight);
      EXPECT_NEAR(picture.size().width, c.width / 2.0, 1e-9);
      const int x = picture.pixelWidth() - 1, y = picture.pixelHeight() - 1;
      if (c.pixelWidth == c.width)
        EXPECT_EQ(picture.rawPixel(x, y), image->pixels.back());
      else
        EXPECT_EQ(picture.rawPixel(x, y), 0x80808080u);
    }
  }
}

// A flight's pictures, siblings overlapping several deep, are laid in one
// pass, row by row: the same pixels as each drawn on its own in turn,
// whether they move, fade, are flipped, clipped, on a screen of two pixels
// to the point, or lie among layers drawn apart.
TEST(PictureCopiesTest, SiblingPicturesLaidInOnePassLookAsEachDrawnInTurn) {
  const Bitmap picture = detailedPicture(401, 300);
  struct Sibling {
    base::Rect frame;
    double opacity = 1;
    bool moving = false;
    bool rounded = false;  // clipped to rounded bounds: drawn apart
    bool shadowed = true;
    bool flipped = false;
  };
  struct Case {
    std::string name;
    std::vector<Sibling> siblings;
    double deviceScale = 1;
    bool clipped = false;
  };
  const std::vector<Sibling> flight = {{{20.3, 15.7, 200, 150}, 1, true},
                                       {{50.6, 30.2, 180, 135}, 0.7, true},
                                       {{80.1, 45.9, 160, 120}, 0.4, true},
                                       {{95, 60, 120, 90}, 0.15, true}};
  std::vector<Sibling> mixed = flight;
  mixed[1].rounded = true;
  mixed[2].shadowed = false;
  mixed[3].flipped = true;
  mixed.push_back({{10, 100, 100, 75}, 0});
  std::vector<Sibling> still = flight;
  for (Sibling& s : still) s.moving = false;
  const std::vector<Case> cases = {
      {"AFlight", flight},          {"AtRest", still},
      {"AmongOthers", mixed},       {"OnTwoPixelsToThePoint", flight, 2},
      {"Clipped", flight, 1, true},
  };
  for (const Case& c : cases) {
    const auto make = [&](const Sibling& s) {
      auto l = Layer::make();
      l->setContents(picture);
      l->setFrame(s.frame);
      l->setOpacity(s.opacity);
      l->setGeometryFlipped(s.flipped);
      if (s.rounded) {
        l->setMasksToBounds(true);
        l->setCornerRadius(12);
      }
      if (s.shadowed) {
        LayerShadow shadow;
        shadow.opacity = 0.3;
        shadow.radius = 16;
        shadow.offset = {0, -6};
        l->setShadow(shadow);
      }
      if (s.moving) {
        LayerAnimation still = BasicAnimation("opacity", s.opacity, s.opacity, 100);
        still.beginTime = -1;
        l->add(std::move(still), "still");
      }
      return l;
    };
    // A root that puts its sublayers where they would be on their own.
    const int w = static_cast<int>(320 * c.deviceScale), h = static_cast<int>(240 * c.deviceScale);
    auto root = Layer::make();
    root->setFrame({0, 0, 320, 240});
    std::vector<std::shared_ptr<Layer>> alone;
    for (const Sibling& s : c.siblings) {
      root->addSublayer(make(s));
      alone.push_back(make(s));
    }
    const auto draw = [&](const std::function<void(cairo_t*)>& layers) {
      Bitmap out = Bitmap::create(w, h);
      cairo_t* cr = cairo_create(out.surface());
      cairo_set_source_rgba(cr, 0.1, 0.4, 0.2, 0.6);
      cairo_paint(cr);
      if (c.clipped) {
        cairo_rectangle(cr, 30, 20, 100, 80);
        cairo_rectangle(cr, 150, 40, 90, 120);
        cairo_clip(cr);
      }
      cairo_scale(cr, c.deviceScale, c.deviceScale);
      layers(cr);
      cairo_destroy(cr);
      cairo_surface_flush(out.surface());
      return out;
    };
    const Bitmap together = draw([&](cairo_t* cr) { drawLayerTree(cr, *root, 0); });
    const Bitmap inTurn = draw([&](cairo_t* cr) {
      for (const auto& l : alone) drawLayerTree(cr, *l, 0);
    });
    EXPECT_EQ(difference(together, inTurn).largest, 0) << c.name;
  }
}

}  // namespace
}  // namespace ui
