#include "ui/backdrop.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "base/scheduler.h"
#include "ui/effect_views.h"
#include "ui/look_hash.h"
#include "ui/shape.h"
#include "ui/window.h"

namespace ui {

namespace {

// The radius a glass view's backdrop layer holds, when it has one.
std::optional<double> glassRadius(const GlassEffectView& glass) {
  for (const auto& sublayer : glass.layer()->sublayers()) {
    if (sublayer->name != "CABackdropLayer") continue;
    if (const auto value = sublayer->value("filters.glassBackground.inputRadius"))
      if (const double* radius = std::get_if<double>(&*value)) return *radius;
  }
  return std::nullopt;
}

void collect(const NativeView& view, double windowHeight, std::vector<Backdrop>& out) {
  if (view.isHidden() || view.alphaValue() <= 0) return;
  std::optional<Backdrop> found;
  const base::Rect inWindow = view.convertToWindow(view.bounds());
  const base::Rect rect{inWindow.minX(), windowHeight - inWindow.maxY(), inWindow.width(),
                        inWindow.height()};
  if (const auto* glass = dynamic_cast<const GlassEffectView*>(&view)) {
    if (const auto radius = glassRadius(*glass))
      found = Backdrop{rect, glass->cornerRadius, *radius};
  } else if (const auto* material = dynamic_cast<const VisualEffectView*>(&view)) {
    // A mask drawn by roundedMaskBitmap keeps its corners in its cap insets.
    if (material->blendingMode == VisualEffectView::BlendingMode::behindWindow)
      found = Backdrop{rect, material->maskImage() ? material->maskCapInsets().top : 0,
                       kMaterialBlurRadius};
  }
  if (found && found->radius > 0 && !found->rect.isEmpty()) out.push_back(*found);
  for (const auto& sub : view.subviews()) collect(*sub, windowHeight, out);
}

// One box pass down the columns of `height` rows of `lanes` 16-bit lanes
// (four to a pixel), a row at a time so the rows stay in the cache: each
// lane's sum moves down with the window, and the mean is a 16-bit
// fixed-point product (the loops over lanes vectorise).
void columnPass(const std::uint16_t* in, std::uint16_t* out, std::size_t lanes, int height,
                int radius, std::vector<std::uint16_t>& sums) {
  // A sum of 8-bit values over at most 257 rows fits 16 bits; the mean is
  // the high half of a 16-bit product.
  const auto span = static_cast<std::uint16_t>(2 * radius + 1);
  const auto scale = static_cast<std::uint16_t>(65536 / span);
  const auto half = static_cast<std::uint16_t>(span / 2);
  auto row = [&](int y) {
    return in + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * lanes;
  };
  sums.assign(lanes, 0);
  std::uint16_t* sum = sums.data();
  for (int y = -radius; y <= radius; ++y) {
    const std::uint16_t* r = row(y);
    for (std::size_t i = 0; i < lanes; ++i) sum[i] = static_cast<std::uint16_t>(sum[i] + r[i]);
  }
  for (int y = 0; y < height; ++y) {
    std::uint16_t* d = out + static_cast<std::size_t>(y) * lanes;
    for (std::size_t i = 0; i < lanes; ++i)
      d[i] = static_cast<std::uint16_t>(
          (static_cast<std::uint32_t>(static_cast<std::uint16_t>(sum[i] + half)) * scale) >> 16);
    const std::uint16_t* leaving = row(y - radius);
    const std::uint16_t* coming = row(y + radius + 1);
    for (std::size_t i = 0; i < lanes; ++i)
      sum[i] = static_cast<std::uint16_t>(sum[i] + coming[i] - leaving[i]);
  }
}

// Pixels (four lanes each) of `rows` rows of `columns` turned so that rows
// become columns.
void transpose(const std::uint16_t* in, std::uint16_t* out, int rows, int columns) {
  constexpr int kTile = 16;
  for (int y0 = 0; y0 < rows; y0 += kTile)
    for (int x0 = 0; x0 < columns; x0 += kTile)
      for (int y = y0; y < std::min(rows, y0 + kTile); ++y)
        for (int x = x0; x < std::min(columns, x0 + kTile); ++x) {
          const std::uint16_t* p = in + (static_cast<std::size_t>(y) * columns + x) * 4;
          std::uint16_t* q = out + (static_cast<std::size_t>(x) * rows + y) * 4;
          q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = p[3];
        }
}

// The working memory of a blur.
struct BlurScratch {
  std::vector<std::uint16_t> a, b, sums;
};

void blurWith(Bitmap& picture, int boxRadius, BlurScratch& scratch);

// The blurs put down lately, by what they were made from; the least
// recently used go past kKept (a bar and its panels on a few displays).
struct BackdropPictures {
  static constexpr std::size_t kKept = 12;
  struct Kept {
    std::uint64_t shape = 0;  // the shape, radius and place on the device's pixels
    std::uint64_t key = 0;    // those and what lay behind
    Bitmap pixels;            // device pixels of the shape's box
    std::vector<Bitmap> held;
  };
  std::vector<Kept> kept;  // the most recently used last
  std::uint64_t made = 0;
  // Kept between blurs so that one allocates (and faults in) nothing new.
  BlurScratch scratch;
  Bitmap low;
};

BackdropPictures* keptPictures() {
  if (!base::Scheduler::isInstalled()) return nullptr;
  return &base::Scheduler::current().processShared<BackdropPictures>();
}

// Where an enlarged picture's pixel centres fall in the small one, along
// one axis: small = scale × large + offset.
struct Mapping {
  double scale = 1, offset = 0;
};

// Per large pixel along an axis: the small pixel before it and the weight
// (of 256) of the one after.
void samples(const Mapping& map, int large, int small, std::vector<int>& index,
             std::vector<std::uint32_t>& weight) {
  index.resize(static_cast<std::size_t>(large));
  weight.resize(static_cast<std::size_t>(large));
  for (int i = 0; i < large; ++i) {
    const double at = std::clamp(map.scale * i + map.offset, 0.0, small - 1.0);
    const int before = std::min(static_cast<int>(at), std::max(0, small - 2));
    index[static_cast<std::size_t>(i)] = before;
    weight[static_cast<std::size_t>(i)] =
        small < 2 ? 0 : static_cast<std::uint32_t>(std::lround((at - before) * 256));
  }
}

// Bilinear enlargement in integer lanes: each small row needed is enlarged
// across once, and each large row mixes two of them in 16-bit lanes.
void enlarge(const Bitmap& small, Bitmap& large, const Mapping& across, const Mapping& down) {
  cairo_surface_t* from = small.surface();
  cairo_surface_t* to = large.surface();
  cairo_surface_flush(from);
  cairo_surface_flush(to);
  const int sw = small.pixelWidth(), sh = small.pixelHeight();
  const int lw = large.pixelWidth(), lh = large.pixelHeight();
  const unsigned char* src = cairo_image_surface_get_data(from);
  unsigned char* dst = cairo_image_surface_get_data(to);
  if (!src || !dst || sw <= 0 || sh <= 0) return;
  const int srcStride = cairo_image_surface_get_stride(from);
  const int dstStride = cairo_image_surface_get_stride(to);
  std::vector<int> xs, ys;
  std::vector<std::uint32_t> wx, wy;
  samples(across, lw, sw, xs, wx);
  samples(down, lh, sh, ys, wy);
  const std::size_t lanes = static_cast<std::size_t>(lw) * 4;
  std::vector<std::uint8_t> rows[2] = {std::vector<std::uint8_t>(lanes),
                                       std::vector<std::uint8_t>(lanes)};
  int held[2] = {-1, -1};
  auto rowOf = [&](int y) -> const std::uint8_t* {
    y = std::clamp(y, 0, sh - 1);
    for (int k = 0; k < 2; ++k)
      if (held[k] == y) return rows[k].data();
    const int k = held[0] < held[1] ? 0 : 1;  // the earlier row goes
    held[k] = y;
    const unsigned char* line = src + static_cast<std::ptrdiff_t>(y) * srcStride;
    std::uint8_t* out = rows[k].data();
    for (int x = 0; x < lw; ++x) {
      const unsigned char* a = line + xs[static_cast<std::size_t>(x)] * 4;
      const unsigned char* b = sw > 1 ? a + 4 : a;
      const std::uint32_t w = wx[static_cast<std::size_t>(x)];
      for (int c = 0; c < 4; ++c)
        out[x * 4 + c] = static_cast<std::uint8_t>((a[c] * (256 - w) + b[c] * w + 128) >> 8);
    }
    return out;
  };
  for (int y = 0; y < lh; ++y) {
    const int before = ys[static_cast<std::size_t>(y)];
    const std::uint8_t* a = rowOf(before);
    const std::uint8_t* b = rowOf(before + 1);
    // 16-bit products: 255 × 256 and the rounding fit.
    const auto wb = static_cast<std::uint16_t>(wy[static_cast<std::size_t>(y)]);
    const auto wa = static_cast<std::uint16_t>(256 - wb);
    unsigned char* line = dst + static_cast<std::ptrdiff_t>(y) * dstStride;
    for (std::size_t i = 0; i < lanes; ++i)
      line[i] = static_cast<unsigned char>(
          static_cast<std::uint16_t>(static_cast<std::uint16_t>(a[i] * wa) +
                                     static_cast<std::uint16_t>(b[i] * wb) + 128) >>
          8);
  }
  cairo_surface_mark_dirty(to);
}

// A box radius of three pixels after reducing (what three passes need to
// look like a Gaussian), never sampling finer than the device.
constexpr double kBoxRadius = 3;

// `reuse`, when it is of the box's size and no one else holds it, takes the
// blur instead of a new picture.
Bitmap blurBehind(const cairo_matrix_t& m, const base::Rect& shape, double cornerRadius,
                  double radius, const base::Rect& box, const Behind& behind,
                  BackdropPictures* kept, Bitmap reuse) {
  const double scale = m.xx;
  // A blur radius reads as twice the Gaussian's deviation (as a shadow's does).
  const double sigma = radius / 2;
  const double reach = 3 * sigma;
  const double exact = std::sqrt(kBoxRadius * (kBoxRadius + 1.0));
  const double density = std::min(scale, exact / sigma);
  base::Rect area = shape.insetBy(-reach, -reach);
  if (!behind.screen.isEmpty() && area.intersects(behind.screen))
    area = area.intersection(behind.screen);
  const int w = std::max(1, static_cast<int>(std::ceil(area.width() * density)));
  const int h = std::max(1, static_cast<int>(std::ceil(area.height() * density)));
  Bitmap local;
  Bitmap& low = kept ? kept->low : local;
  if (!low || low.pixelWidth() != w || low.pixelHeight() != h || !low.surfaceToChange())
    low = Bitmap::create(w, h);
  cairo_t* g = cairo_create(low.surfaceToChange());
  cairo_set_operator(g, CAIRO_OPERATOR_CLEAR);
  cairo_paint(g);
  cairo_set_operator(g, CAIRO_OPERATOR_OVER);
  cairo_scale(g, density, density);
  cairo_translate(g, -area.minX(), -area.minY());
  cairo_rectangle(g, area.minX(), area.minY(), area.width(), area.height());
  cairo_clip(g);
  behind.paint(g);
  cairo_destroy(g);
  // Box size for three passes (as blurImageSurface works it out).
  const int boxSize = std::max(
      1, static_cast<int>(std::floor(sigma * density * 3 * std::sqrt(2 * M_PI) / 4 + 0.5)));
  BlurScratch localScratch;
  blurWith(low, boxSize / 2, kept ? kept->scratch : localScratch);

  // Enlarged to the device's pixels, then cut to the shape where its edge
  // runs (the rounded corners, and the rims where it falls inside pixels).
  const int bw = static_cast<int>(box.width()), bh = static_cast<int>(box.height());
  Bitmap out = std::move(reuse);
  if (!out || out.pixelWidth() != bw || out.pixelHeight() != bh || !out.surfaceToChange())
    out = Bitmap::create(bw, bh);
  const double toLow = density / m.xx;
  enlarge(low, out, {toLow, ((box.minX() + 0.5 - m.x0) / m.xx - area.minX()) * density - 0.5},
          {toLow, ((box.minY() + 0.5 - m.y0) / m.yy - area.minY()) * density - 0.5});
  cairo_t* o = cairo_create(out.surfaceToChange());
  cairo_matrix_t at = m;
  at.x0 -= box.minX();
  at.y0 -= box.minY();
  cairo_set_matrix(o, &at);
  // Each rim on its own, none over another: a clip of one rectangle costs
  // only its pixels.
  const double rim = std::max(cornerRadius, 1 / m.xx) + 1 / m.xx;
  const base::Rect outer = shape.insetBy(-1 / m.xx, -1 / m.xx);
  const base::Rect strips[4] = {
      {outer.minX(), outer.minY(), outer.width(), rim},
      {outer.minX(), outer.maxY() - rim, outer.width(), rim},
      {outer.minX(), outer.minY() + rim, rim, std::max(0.0, outer.height() - 2 * rim)},
      {outer.maxX() - rim, outer.minY() + rim, rim, std::max(0.0, outer.height() - 2 * rim)}};
  cairo_set_operator(o, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_rgba(o, 0, 0, 0, 1);
  for (const base::Rect& strip : strips) {
    cairo_save(o);
    cairo_rectangle(o, strip.minX(), strip.minY(), strip.width(), strip.height());
    cairo_clip(o);
    addRoundedRect(o, shape, cornerRadius, CornerCurve::continuous);
    cairo_fill(o);
    cairo_restore(o);
  }
  cairo_destroy(o);
  cairo_surface_flush(out.surface());
  return out;
}

}  // namespace

bool drawBackdrop(cairo_t* cr, const Backdrop& backdrop, base::Point origin, const Behind& behind) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || m.xx <= 0 || backdrop.radius <= 0) return false;
  const base::Rect shape = backdrop.rect.offsetBy(origin.x, origin.y);
  // The shape's box in whole device pixels.
  double x0 = shape.minX(), y0 = shape.minY(), x1 = shape.maxX(), y1 = shape.maxY();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  const base::Rect box{std::floor(x0), std::floor(y0), std::ceil(x1) - std::floor(x0),
                       std::ceil(y1) - std::floor(y0)};
  if (box.isEmpty() || box.width() > 16384 || box.height() > 16384) return false;
  BackdropPictures* kept = behind.key ? keptPictures() : nullptr;
  const std::uint64_t shapeKey = LookHash()
                                     .add(behind.screen)
                                     .add(shape)
                                     .add(backdrop.cornerRadius)
                                     .add(backdrop.radius)
                                     .add(m.xx)
                                     .add(x0 - box.minX())
                                     .add(y0 - box.minY())
                                     .value();
  const std::uint64_t key = LookHash().add(shapeKey).add(behind.key.value_or(0)).value();
  Bitmap pixels;
  if (kept) {
    auto it = std::find_if(kept->kept.begin(), kept->kept.end(),
                           [&](const BackdropPictures::Kept& k) { return k.key == key; });
    if (it != kept->kept.end()) {
      std::rotate(it, it + 1, kept->kept.end());
      pixels = kept->kept.back().pixels;
    }
  }
  if (!pixels) {
    // What lay behind the same shape before is gone: its blur makes room
    // (and lends its pixels) for the new one.
    Bitmap reuse;
    if (kept) {
      auto old = std::find_if(kept->kept.begin(), kept->kept.end(),
                              [&](const BackdropPictures::Kept& k) { return k.shape == shapeKey; });
      if (old != kept->kept.end()) {
        reuse = std::move(old->pixels);
        kept->kept.erase(old);
      }
    }
    pixels = blurBehind(m, shape, backdrop.cornerRadius, backdrop.radius, box, behind, kept,
                        std::move(reuse));
    if (BackdropPictures* counted = keptPictures()) ++counted->made;
    if (kept) {
      kept->kept.push_back({shapeKey, key, pixels, behind.pictures});
      if (kept->kept.size() > BackdropPictures::kKept) kept->kept.erase(kept->kept.begin());
    }
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, pixels.surface(), box.minX(), box.minY());
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

std::uint64_t backdropsBlurred() {
  const BackdropPictures* kept = keptPictures();
  return kept ? kept->made : 0;
}

std::vector<Backdrop> backdropsOf(const Window& window) {
  std::vector<Backdrop> out;
  if (window.isOpaque() && window.backgroundColor().a >= 1) return out;
  if (const auto& content = window.contentView()) collect(*content, window.frame().height(), out);
  return out;
}

void boxBlur(Bitmap& picture, int boxRadius) {
  BlurScratch scratch;
  blurWith(picture, boxRadius, scratch);
}

namespace {

void blurWith(Bitmap& picture, int boxRadius, BlurScratch& scratch) {
  cairo_surface_t* s = picture.surface();
  if (!s || boxRadius <= 0) return;
  boxRadius = std::min(boxRadius, 127);
  cairo_surface_flush(s);
  const int w = picture.pixelWidth(), h = picture.pixelHeight();
  const int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  if (!data || w <= 0 || h <= 0) return;
  const std::size_t lanes = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint16_t>& a = scratch.a;
  std::vector<std::uint16_t>& b = scratch.b;
  a.resize(lanes * static_cast<std::size_t>(h));
  b.resize(a.size());
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::copy(row, row + lanes, a.begin() + static_cast<std::ptrdiff_t>(y * lanes));
  }
  std::vector<std::uint16_t>& sums = scratch.sums;
  // Down the columns, then across the rows as the columns of the picture turned.
  for (int pass = 0; pass < 3; ++pass) {
    columnPass(a.data(), b.data(), lanes, h, boxRadius, sums);
    std::swap(a, b);
  }
  transpose(a.data(), b.data(), h, w);
  const std::size_t turnedLanes = static_cast<std::size_t>(h) * 4;
  for (int pass = 0; pass < 3; ++pass) {
    columnPass(b.data(), a.data(), turnedLanes, w, boxRadius, sums);
    std::swap(a, b);
  }
  transpose(b.data(), a.data(), w, h);
  for (int y = 0; y < h; ++y) {
    unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint16_t* from = a.data() + y * lanes;
    for (std::size_t i = 0; i < lanes; ++i) row[i] = static_cast<unsigned char>(from[i]);
  }
  cairo_surface_mark_dirty(s);
}

}  // namespace

}  // namespace ui
