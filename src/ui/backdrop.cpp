#include "ui/backdrop.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/scheduler.h"
#include "ui/canvas.h"
#include "ui/effect_views.h"
#include "ui/enlarged_blur.h"
#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
#include "ui/look_hash.h"
#include "ui/outline.h"
#include "ui/renderer.h"
#include "ui/shape.h"
#include "ui/window.h"

namespace ui {

namespace {

// Marks a context that paints what lies behind a blur: what it draws blurs
// nothing of its own (a glass within a glass would cost a blur per blur and
// hardly show).
const cairo_user_data_key_t kPaintsBehind{};

// A rectangle of a view's space (y up, or down where the view is flipped)
// in window space, y down from the window's top left.
base::Rect inWindow(const NativeView& view, const base::Rect& r, double windowHeight) {
  const base::Rect w = view.convertToWindow(r);
  return {w.minX(), windowHeight - w.maxY(), w.width(), w.height()};
}

// The material fills a hosting view's content draws that blend behind the
// window, where they lie as presented at `now`.
void collectMaterials(const HostingView& host, double windowHeight, double now, double opacity,
                      std::vector<Backdrop>& out) {
  const Node* root = host.rootNode();
  if (!root) return;
  const RenderContext rc{nullptr, host.graph(), now};
  std::vector<const Node*> path;
  const auto visit = [&](const auto& self, const Node& n, double o) -> void {
    if (n.element->isHidden()) return;
    if (n.element->opacityEffect()) o *= std::clamp(rc.paramsOf(n).v[0], 0.0, 1.0);
    if (o <= 0) return;
    const base::Rect frame = rc.frameOf(n);
    if (const auto corner = n.element->cornerBlendingBehind(n, frame)) {
      base::Rect r = frame;
      for (auto it = path.rbegin(); it != path.rend() && !r.isNull(); ++it)
        r = (*it)->element->mapShape(**it, rc, r);
      const base::Rect at = r.isNull() ? r : inWindow(host, r, windowHeight);
      const bool within = std::any_of(out.begin(), out.end(), [&](const Backdrop& b) {
        return b.opacity >= 1 && b.rect.insetBy(-0.5, -0.5).contains(at) &&
               (!b.clip || b.clip->insetBy(-0.5, -0.5).contains(at));
      });
      if (!at.isEmpty() && !within) out.push_back({at, *corner, kMaterialBlurRadius, o});
    }
    path.push_back(&n);
    for (const Node& c : n.children) self(self, c, o);
    path.pop_back();
  };
  visit(visit, *root, opacity);
}

// `b` shown within `clip`: with the clip where that cuts it; false where
// nothing of it shows.
bool clipTo(Backdrop& b, const std::optional<base::Rect>& clip) {
  if (!clip || clip->contains(b.rect)) return true;
  if (!clip->intersects(b.rect)) return false;
  b.clip = *clip;
  return true;
}

// `clip`: where the view shows, in window space (none: anywhere).
void collect(const NativeView& view, double windowHeight, double now, double opacity,
             std::optional<base::Rect> clip, std::vector<Backdrop>& out) {
  if (view.isHidden()) return;
  if (const auto& own = view.clipInSuperview(); own && view.superview()) {
    const base::Rect r = own->isNull() ? *own : inWindow(*view.superview(), *own, windowHeight);
    clip = clip ? clip->intersection(r) : r;
    if (clip->isEmpty()) return;
  }
  const Layer& layer = *view.layer();
  opacity *= layer.hasAnimations() ? layer.presentation(now).opacity : layer.model().opacity;
  if (opacity <= 0) return;
  std::optional<Backdrop> found;
  const base::Rect rect = inWindow(view, view.bounds(), windowHeight);
  if (const auto* glass = dynamic_cast<const GlassEffectView*>(&view)) {
    if (const auto radius = glass->backdropRadius())
      found = Backdrop{rect, glass->cornerRadius, *radius, opacity};
  } else if (const auto* material = dynamic_cast<const VisualEffectView*>(&view)) {
    // A mask drawn by roundedMaskBitmap keeps its corners in its cap insets.
    if (material->blendingMode == VisualEffectView::BlendingMode::behindWindow)
      found = Backdrop{rect, material->maskImage() ? material->maskCapInsets().top : 0,
                       kMaterialBlurRadius, opacity};
  }
  if (found && found->radius > 0 && !found->rect.isEmpty() && clipTo(*found, clip))
    out.push_back(*found);
  if (const auto* host = dynamic_cast<const HostingView*>(&view)) {
    const std::size_t first = out.size();
    collectMaterials(*host, windowHeight, now, opacity, out);
    if (clip)
      out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                               [&](Backdrop& b) { return !clipTo(b, clip); }),
                out.end());
  }
  for (const auto& sub : view.subviews()) collect(*sub, windowHeight, now, opacity, clip, out);
}

// The means of a row of box sums: the high half of a 16-bit product. Kept
// out of line: where the compiler knows the range of `scale`, it no longer
// sees a 16-bit high product and multiplies in 32-bit lanes, at half speed.
[[gnu::noinline, gnu::target_clones("avx2", "default")]] void meanOf(const std::uint16_t* sum,
                                                                     std::uint16_t* out,
                                                                     std::size_t lanes,
                                                                     std::uint16_t scale,
                                                                     std::uint16_t half) {
  for (std::size_t i = 0; i < lanes; ++i) {
    const auto rounded = static_cast<std::uint16_t>(sum[i] + half);
    out[i] = static_cast<std::uint16_t>((std::uint32_t{rounded} * std::uint32_t{scale}) >> 16);
  }
}

// One box pass down the columns of `height` rows of `lanes` 16-bit lanes
// (four to a pixel), a row at a time so the rows stay in the cache: each
// lane's sum moves down with the window, and the mean is a 16-bit
// fixed-point product (the loops over lanes vectorise).
[[gnu::target_clones("avx2", "default")]] void columnPass(const std::uint16_t* in,
                                                          std::uint16_t* out, std::size_t lanes,
                                                          int height, int radius,
                                                          std::vector<std::uint16_t>& sums) {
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
    meanOf(sum, d, lanes, scale, half);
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

// A blur on its grid's small picture: its pixels are `factor` device pixels
// a side, the first at (x0, y0).
struct SmallBlur {
  Bitmap pixels;
  int factor = 1, x0 = 0, y0 = 0;
};

// The blurs put down lately, by what they were made from; the least
// recently used go past kKept (a bar, its panels and a fan of window cards
// on a few displays).
struct BackdropPictures {
  static constexpr std::size_t kKept = 24;
  struct Kept {
    std::uint64_t shape = 0;  // the shape, radius and place on the device's pixels
    std::uint64_t key = 0;    // those and what lay behind
    SmallBlur blur;           // none: nothing to put down
    // The blur enlarged and cut, made when it is put down again: then it
    // is painted as it is.
    Bitmap pixels;
    std::vector<Bitmap> held;
  };
  std::vector<Kept> kept;  // the most recently used last
  // The cuts of the shapes put down lately, by their size and where they
  // fall on the device's pixels.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const ShapeCut>>> cuts;
  std::uint64_t made = 0;
  // Kept between blurs so that one allocates (and faults in) nothing new.
  BlurScratch scratch;
  Bitmap low;
};

BackdropPictures* keptPictures() {
  if (!base::Scheduler::isInstalled()) return nullptr;
  return &base::Scheduler::current().processShared<BackdropPictures>();
}

// Whether every pixel of `picture` is the same: all of it, or its `w` × `h`
// pixels from (x, y).
bool isUniform(const Bitmap& picture, int x, int y, int w, int h) {
  cairo_surface_t* s = picture.surface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  if (!data || w <= 0 || h <= 0) return true;
  const int stride = cairo_image_surface_get_stride(s);
  const auto pixelsOf = [&](int r) {
    return reinterpret_cast<const std::uint32_t*>(data +
                                                  static_cast<std::ptrdiff_t>(y + r) * stride) +
           x;
  };
  const std::uint32_t first = pixelsOf(0)[0];
  for (int r = 0; r < h; ++r) {
    const std::uint32_t* row = pixelsOf(r);
    for (int c = 0; c < w; ++c)
      if (row[c] != first) return false;
  }
  return true;
}
bool isUniform(const Bitmap& picture) {
  return isUniform(picture, 0, 0, picture.pixelWidth(), picture.pixelHeight());
}

// Three box passes of radius two spread like a Gaussian of this deviation:
// the fewest pixels a blur is sampled at across its deviation (a coarser
// grid would leave boxes too narrow to look like one).
const double kLeastSigma = std::sqrt(6.0);

// The grid a blur is made on: its pixels are `factor` device pixels a side,
// the first at (x0, y0); `w` × `h` of them; `boxRadius` is the radius of
// its box passes.
struct BlurGrid {
  int factor = 1, x0 = 0, y0 = 0, w = 0, h = 0, boxRadius = 0;
};

// The grid's pixel size (device pixels a side) and the radius of its box
// passes, for a blur of `radius` points at `scale`.
std::pair<int, int> gridStep(double radius, double scale) {
  // A blur radius reads as twice the Gaussian's deviation (as a shadow's does).
  const double sigma = radius / 2;
  // Blurred on a grid of whole device pixels, `factor` to a side, the
  // coarsest that keeps kLeastSigma: enlarging it back then mixes the same
  // neighbours by the same weights all along a row.
  const int factor =
      std::clamp(static_cast<int>(std::floor(scale * sigma / kLeastSigma + 1e-9)), 1, 64);
  // Box size for three passes (as blurImageSurface works it out).
  const double lowSigma = sigma * scale / factor;
  const int boxSize =
      std::max(1, static_cast<int>(std::floor(lowSigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5)));
  return {factor, boxSize / 2};
}

BlurGrid gridOf(const cairo_matrix_t& m, double radius, const base::Rect& box,
                const base::Rect& screenBehind) {
  const double scale = m.xx;
  const double sigma = radius / 2;
  const auto [factor, boxRadius] = gridStep(radius, scale);
  const int reach = static_cast<int>(std::ceil(3 * sigma * scale / factor));
  // The grid's first and last device pixels along each axis, kept inside the
  // screen's whole pixels (past its edges its edges repeat).
  int x0 = static_cast<int>(box.minX()) - reach * factor;
  int y0 = static_cast<int>(box.minY()) - reach * factor;
  int x1 = x0 + (2 * reach + static_cast<int>(std::ceil(box.width() / factor))) * factor;
  int y1 = y0 + (2 * reach + static_cast<int>(std::ceil(box.height() / factor))) * factor;
  if (!screenBehind.isEmpty()) {
    const base::Rect screen = boxUnder(m, screenBehind);
    const auto inside = [factor](int& from, int& to, double low, double high) {
      int f = from, t = to;
      if (f < low) f += factor * static_cast<int>(std::ceil((low - f) / factor));
      if (t > high) t -= factor * static_cast<int>(std::ceil((t - high) / factor));
      if (t > f) from = f, to = t;
    };
    inside(x0, x1, screen.minX() - 1e-6, screen.maxX() + 1e-6);
    inside(y0, y1, screen.minY() - 1e-6, screen.maxY() + 1e-6);
  }
  return {factor, x0, y0, (x1 - x0) / factor, (y1 - y0) / factor, boxRadius};
}

// Paints what lies behind into the grid's small picture.
void paintSmall(Bitmap& low, const BlurGrid& grid, const cairo_matrix_t& m, const Behind& behind) {
  cairo_t* g = cairo_create(low.surfaceToChange());
  cairo_set_operator(g, CAIRO_OPERATOR_CLEAR);
  cairo_paint(g);
  cairo_set_operator(g, CAIRO_OPERATOR_OVER);
  cairo_scale(g, 1.0 / grid.factor, 1.0 / grid.factor);
  cairo_translate(g, -grid.x0, -grid.y0);
  cairo_transform(g, &m);
  cairo_set_user_data(g, &kPaintsBehind, g, nullptr);
  behind.paint(g);
  cairo_destroy(g);
  cairo_surface_flush(low.surface());
}

// Cuts the enlarged blur to the shape where its edge runs (the rounded
// corners, and the rims where it falls inside pixels).
void cutToShape(Bitmap& out, const cairo_matrix_t& m, const base::Rect& shape, double cornerRadius,
                const base::Rect& box) {
  cairo_t* o = cairo_create(out.surfaceToChange());
  cairo_matrix_t at = m;
  at.x0 -= box.minX();
  at.y0 -= box.minY();
  // Each rim on its own, none over another: a clip of one rectangle costs
  // only its pixels. The rims meet on whole pixels: where two clips shared
  // a pixel, the unbounded cut would thin that pixel in both.
  const double rim = std::max(cornerRadius, 1 / m.xx) + 1 / m.xx;
  const base::Rect outer = shape.insetBy(-1 / m.xx, -1 / m.xx);
  double left = outer.minX(), top = outer.minY(), right = outer.maxX(), bottom = outer.maxY();
  double innerLeft = left + rim, innerTop = top + rim;
  double innerRight = right - rim, innerBottom = bottom - rim;
  cairo_matrix_transform_point(&at, &left, &top);
  cairo_matrix_transform_point(&at, &right, &bottom);
  cairo_matrix_transform_point(&at, &innerLeft, &innerTop);
  cairo_matrix_transform_point(&at, &innerRight, &innerBottom);
  const double x0 = std::floor(left), y0 = std::floor(top);
  const double x3 = std::ceil(right), y3 = std::ceil(bottom);
  double x1 = std::ceil(innerLeft), y1 = std::ceil(innerTop);
  double x2 = std::floor(innerRight), y2 = std::floor(innerBottom);
  // Rims that would meet or cross: one strip takes both.
  if (x1 >= x2) x1 = x2 = x3;
  if (y1 >= y2) y1 = y2 = y3;
  const base::Rect strips[4] = {{x0, y0, x3 - x0, y1 - y0},
                                {x0, y2, x3 - x0, y3 - y2},
                                {x0, y1, x1 - x0, y2 - y1},
                                {x2, y1, x3 - x2, y2 - y1}};
  cairo_set_operator(o, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_rgba(o, 0, 0, 0, 1);
  for (const base::Rect& rim : strips) {
    // On the picture: the rims of a shape larger than it lie past its edges.
    const base::Rect strip = rim.intersection({0, 0, box.width(), box.height()});
    if (strip.isEmpty()) continue;
    cairo_save(o);
    cairo_identity_matrix(o);
    cairo_rectangle(o, strip.minX(), strip.minY(), strip.width(), strip.height());
    cairo_clip(o);
    cairo_set_matrix(o, &at);
    addRoundedRect(o, shape, cornerRadius, CornerCurve::continuous);
    cairo_fill(o);
    cairo_restore(o);
  }
  cairo_destroy(o);
  cairo_surface_flush(out.surface());
}

// A copy of `picture`'s `w` × `h` pixels from (x, y).
Bitmap copyPixels(const Bitmap& picture, int x, int y, int w, int h) {
  Bitmap out = Bitmap::create(w, h);
  cairo_t* c = cairo_create(out.surface());
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(c, picture.surface(), -x, -y);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_flush(out.surface());
  return out;
}

// Copies the `w` × `h` pixels of image surface `s` from (fx, fy) into image
// surface `d` at (x, y).
void copySurfacePixels(cairo_surface_t* s, int fx, int fy, int w, int h, cairo_surface_t* d, int x,
                       int y) {
  cairo_surface_flush(s);
  cairo_surface_flush(d);
  const unsigned char* sp = cairo_image_surface_get_data(s);
  unsigned char* dp = cairo_image_surface_get_data(d);
  const int ss = cairo_image_surface_get_stride(s), ds = cairo_image_surface_get_stride(d);
  for (int r = 0; r < h; ++r)
    std::memcpy(dp + static_cast<std::ptrdiff_t>(y + r) * ds + static_cast<std::ptrdiff_t>(x) * 4,
                sp + static_cast<std::ptrdiff_t>(fy + r) * ss + static_cast<std::ptrdiff_t>(fx) * 4,
                static_cast<std::size_t>(w) * 4);
  cairo_surface_mark_dirty(d);
}

// Copies `from`'s `w` × `h` pixels from (fx, fy) into `to` at (x, y).
void putPixels(const Bitmap& from, int fx, int fy, int w, int h, Bitmap& to, int x, int y) {
  copySurfacePixels(from.surface(), fx, fy, w, h, to.surface(), x, y);
}

// Sums a row of 8-bit lanes into 16-bit sums.
[[gnu::target_clones("avx2", "default")]] void addRow(const std::uint8_t* row, std::uint16_t* sum,
                                                      std::size_t lanes) {
  for (std::size_t i = 0; i < lanes; ++i) sum[i] = static_cast<std::uint16_t>(sum[i] + row[i]);
}

// The small pixels [lx0, lx1) × [ly0, ly1) of the grid's small picture, each
// the mean of the `factor` × `factor` device pixels it stands for, read from
// `sharp` (whose first pixel lies at `sharpAt`; none past it). A box of
// whole pixels: a change beneath reaches exactly the small pixels over it.
void averageSharp(Bitmap& low, const BlurGrid& grid, const Bitmap& sharp, const base::Rect& sharpAt,
                  int lx0, int ly0, int lx1, int ly1, std::vector<std::uint16_t>& sums) {
  cairo_surface_t* ls = low.surfaceToChange();
  cairo_surface_t* ss = sharp.surface();
  if (!ls || !ss || lx0 >= lx1 || ly0 >= ly1) return;
  cairo_surface_flush(ls);
  cairo_surface_flush(ss);
  unsigned char* out = cairo_image_surface_get_data(ls);
  const unsigned char* in = cairo_image_surface_get_data(ss);
  const int outStride = cairo_image_surface_get_stride(ls);
  const int inStride = cairo_image_surface_get_stride(ss);
  const int f = std::min(grid.factor, 64);  // 64 rows of 255 fit 16 bits
  const int sx = static_cast<int>(sharpAt.minX()), sy = static_cast<int>(sharpAt.minY());
  const int sw = sharp.pixelWidth(), sh = sharp.pixelHeight();
  // The device columns the small ones stand for, and those of them the
  // sharp pixels hold.
  const int dx0 = grid.x0 + lx0 * f, dx1 = grid.x0 + lx1 * f;
  const int cx0 = std::clamp(dx0, sx, sx + sw), cx1 = std::clamp(dx1, cx0, sx + sw);
  const std::size_t lanes = static_cast<std::size_t>(dx1 - dx0) * 4;
  const auto n = static_cast<std::uint32_t>(f * f);
  // x / n as (x × reciprocal) >> 40, exact for every x below 2^40 / n.
  const std::uint64_t reciprocal = ((std::uint64_t{1} << 40) + n - 1) / n;
  for (int j = ly0; j < ly1; ++j) {
    sums.assign(lanes, 0);
    const int y0 = std::max(grid.y0 + j * f, sy), y1 = std::min(grid.y0 + (j + 1) * f, sy + sh);
    if (cx1 > cx0)
      for (int y = y0; y < y1; ++y)
        addRow(in + static_cast<std::ptrdiff_t>(y - sy) * inStride +
                   static_cast<std::ptrdiff_t>(cx0 - sx) * 4,
               sums.data() + static_cast<std::ptrdiff_t>(cx0 - dx0) * 4,
               static_cast<std::size_t>(cx1 - cx0) * 4);
    unsigned char* row = out + static_cast<std::ptrdiff_t>(j) * outStride;
    for (int i = lx0; i < lx1; ++i) {
      const std::uint16_t* from = sums.data() + static_cast<std::ptrdiff_t>(i - lx0) * f * 4;
      std::uint32_t total[4] = {0, 0, 0, 0};
      if (f <= 16) {
        // Sums of up to 16 × 16 values of 255 fit 16 bits: a pixel's four
        // lanes add as one 64-bit number.
        std::uint64_t all = 0;
        for (int k = 0; k < f * 4; k += 4) {
          std::uint64_t lanes;
          std::memcpy(&lanes, from + k, 8);
          all += lanes;
        }
        std::uint16_t each[4];
        std::memcpy(each, &all, 8);
        for (int c = 0; c < 4; ++c) total[c] = each[c];
      } else {
        for (int k = 0; k < f * 4; k += 4)
          for (int c = 0; c < 4; ++c) total[c] += from[k + c];
      }
      for (int c = 0; c < 4; ++c)
        row[i * 4 + c] = static_cast<unsigned char>(((total[c] + n / 2) * reciprocal) >> 40);
    }
  }
  cairo_surface_mark_dirty(ls);
}

// A colour as a premultiplied pixel, as the compositor takes a colour to
// fill with (16 bits to a channel, the high byte of each).
std::uint32_t premultiplied(const Color& c) {
  const double a = std::clamp(c.a, 0.0, 1.0);
  const auto byte = [](double v) {
    return static_cast<std::uint32_t>(
        static_cast<std::uint16_t>(std::clamp(v, 0.0, 1.0) * 65535 + 0.5) >> 8);
  };
  return byte(a) << 24 | byte(c.r * a) << 16 | byte(c.g * a) << 8 | byte(c.b * a);
}

// A copy of the pixels of `target` (whose first pixel lies at device pixel
// picture's top left) in `area` (device pixels, inside the picture).
Bitmap pixelsOf(cairo_surface_t* target, const base::Rect& picture, const base::Rect& area) {
  const int w = static_cast<int>(area.width()), h = static_cast<int>(area.height());
  Bitmap out = Bitmap::create(w, h);
  copySurfacePixels(target, static_cast<int>(area.minX() - picture.minX()),
                    static_cast<int>(area.minY() - picture.minY()), w, h, out.surface(), 0, 0);
  return out;
}

// Blurs the sharp pixels beneath a view on `grid` into `made` (its small
// picture before and after blurring, and the grid); false, and nothing
// kept, when they are one colour all over (blurred, they would look the
// same).
bool blurSharp(const BlurGrid& grid, const Bitmap& sharp, const base::Rect& sharpAt,
               KeptBlur& made) {
  Bitmap low = Bitmap::create(grid.w, grid.h);
  BlurScratch scratch;
  averageSharp(low, grid, sharp, sharpAt, 0, 0, grid.w, grid.h, scratch.sums);
  made.low = made.blurred = {};
  if (isUniform(low)) return false;
  made.low = copyPixels(low, 0, 0, grid.w, grid.h);
  made.factor = grid.factor, made.gridX = grid.x0, made.gridY = grid.y0;
  made.boxRadius = grid.boxRadius;
  blurWith(low, grid.boxRadius, scratch);
  made.blurred = std::move(low);
  return true;
}

// The rectangles of the clip of `cr`, read in device space (read in a user
// space far from the device's, they would lose their digits).
cairo_rectangle_list_t* deviceClipRectangles(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_set_matrix(cr, &m);
  return list;
}

// The clip of `cr` in device pixels, when it is rectangles of whole pixels
// (a redraw's damage): every pixel inside was drawn afresh, none outside.
std::optional<std::vector<base::Rect>> clipPixels(cairo_t* cr) {
  cairo_rectangle_list_t* list = deviceClipRectangles(cr);
  std::optional<std::vector<base::Rect>> out;
  if (list->status == CAIRO_STATUS_SUCCESS) {
    out.emplace();
    for (int i = 0; i < list->num_rectangles && out; ++i) {
      const cairo_rectangle_t& c = list->rectangles[i];
      const double xs[2] = {c.x, c.x + c.width};
      const double ys[2] = {c.y, c.y + c.height};
      bool whole = true;
      for (const double v : {xs[0], xs[1], ys[0], ys[1]})
        whole = whole && std::abs(v - std::round(v)) < 1e-6;
      if (!whole) {
        out.reset();
        break;
      }
      out->push_back({std::round(xs[0]), std::round(ys[0]), std::round(xs[1]) - std::round(xs[0]),
                      std::round(ys[1]) - std::round(ys[0])});
    }
  }
  cairo_rectangle_list_destroy(list);
  return out;
}

// Past this side (device pixels, the largest screen's) a blur's box is cut
// to the pixels its target holds: a shape far larger than any screen
// blurs only the part of it a picture can show.
constexpr double kLargestWholeBlurBox = 16384;

// The device pixels of the target of `cr`: its picture's, else its clip's.
base::Rect targetPixels(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (target && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    return {-ox, -oy, static_cast<double>(cairo_image_surface_get_width(target)),
            static_cast<double>(cairo_image_surface_get_height(target))};
  }
  return deviceClipBox(cr).integral();
}

// `box` (whole device pixels) as a blur is made for it: whole up to the
// largest screen's side, else the part of it on `pixels` and a pixel
// around them.
base::Rect blurBox(const base::Rect& box, const base::Rect& pixels) {
  if (box.width() <= kLargestWholeBlurBox && box.height() <= kLargestWholeBlurBox) return box;
  return box.intersection(pixels.insetBy(-1, -1));
}

// A backdrop as it falls on the device's pixels, and how its blur is kept.
struct Placed {
  const Backdrop* backdrop = nullptr;
  base::Rect shape;  // in the user space
  base::Rect box;    // the shape's box in whole device pixels
  // Where the shape's top left falls within the box's first pixel.
  double inX = 0, inY = 0;
  std::uint64_t shapeKey = 0, key = 0;
  SmallBlur blur;
  Bitmap pixels;  // the blur enlarged and cut, when it was kept so
  bool found = false;
};

std::optional<Placed> place(cairo_t* cr, const cairo_matrix_t& m, const Backdrop& backdrop,
                            base::Point origin, const Behind& behind) {
  if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || m.xx <= 0 || backdrop.radius <= 0)
    return std::nullopt;
  Placed p;
  p.backdrop = &backdrop;
  p.shape = backdrop.rect.offsetBy(origin.x, origin.y);
  double x0 = p.shape.minX(), y0 = p.shape.minY(), x1 = p.shape.maxX(), y1 = p.shape.maxY();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  if (!allFinite(x0, y0, x1, y1)) return std::nullopt;
  p.box = {std::floor(x0), std::floor(y0), std::ceil(x1) - std::floor(x0),
           std::ceil(y1) - std::floor(y0)};
  p.box = blurBox(p.box, targetPixels(cr));
  if (p.box.isEmpty()) return std::nullopt;
  p.inX = x0 - p.box.minX(), p.inY = y0 - p.box.minY();
  p.shapeKey = LookHash()
                   .add(behind.screen)
                   .add(p.shape)
                   .add(backdrop.cornerRadius)
                   .add(backdrop.radius)
                   .add(m.xx)
                   .add(p.inX)
                   .add(p.inY)
                   .value();
  p.key = LookHash().add(p.shapeKey).add(behind.key.value_or(0)).value();
  return p;
}

// How much of each pixel of its `bw` × `bh` box a rounded shape of `size`
// (points) covers at `scale`, its top left falling at (inX, inY) within the
// box's first pixel. It depends on nothing else, so shapes that move by
// whole pixels share it.
std::shared_ptr<const ShapeCut> shapeCut(double scale, base::Size size, double corner, double inX,
                                         double inY, int bw, int bh) {
  // The box's size too: the box of a shape larger than the picture is the
  // picture's part of it.
  const std::uint64_t key = LookHash()
                                .add(size.width)
                                .add(size.height)
                                .add(corner)
                                .add(scale)
                                .add(inX)
                                .add(inY)
                                .add(bw)
                                .add(bh)
                                .value();
  BackdropPictures* kept = keptPictures();
  if (kept) {
    auto it = std::find_if(kept->cuts.begin(), kept->cuts.end(),
                           [&](const auto& c) { return c.first == key; });
    if (it != kept->cuts.end()) {
      std::rotate(it, it + 1, kept->cuts.end());
      return kept->cuts.back().second;
    }
  }
  Bitmap covered = Bitmap::create(bw, bh);
  cairo_t* c = cairo_create(covered.surface());
  cairo_set_source_rgba(c, 1, 1, 1, 1);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_matrix_t flat;
  cairo_matrix_init_scale(&flat, scale, scale);
  const base::Rect shape{inX / scale, inY / scale, size.width, size.height};
  cutToShape(covered, flat, shape, corner,
             {0, 0, static_cast<double>(bw), static_cast<double>(bh)});
  auto cut = std::make_shared<const ShapeCut>(ShapeCut::of(covered));
  if (kept) {
    kept->cuts.emplace_back(key, cut);
    if (kept->cuts.size() > BackdropPictures::kKept) kept->cuts.erase(kept->cuts.begin());
  }
  return cut;
}

// How much of each pixel of its box `p`'s rounded shape covers.
std::shared_ptr<const ShapeCut> cutOf(const cairo_matrix_t& m, const Placed& p) {
  return shapeCut(m.xx, {p.shape.width(), p.shape.height()}, p.backdrop->cornerRadius, p.inX, p.inY,
                  static_cast<int>(p.box.width()), static_cast<int>(p.box.height()));
}

// The axes along which `p`'s blur is enlarged to its box.
std::pair<GridAxis, GridAxis> axesOf(const Placed& p) {
  const SmallBlur& blur = p.blur;
  return {{blur.factor, static_cast<int>(p.box.minX()) - blur.x0, blur.pixels.pixelWidth()},
          {blur.factor, static_cast<int>(p.box.minY()) - blur.y0, blur.pixels.pixelHeight()}};
}

// `p`'s blur enlarged and cut, in a picture of its box.
Bitmap cutPicture(const cairo_matrix_t& m, const Placed& p) {
  const auto [across, down] = axesOf(p);
  Bitmap out = Bitmap::create(static_cast<int>(p.box.width()), static_cast<int>(p.box.height()));
  cairo_surface_t* s = out.surface();
  cairo_surface_flush(s);
  putEnlarged(p.blur.pixels, across, down, p.box, *cutOf(m, p), 255,
              {cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), p.box}, {p.box});
  cairo_surface_mark_dirty(s);
  return out;
}

// Puts `p`'s blur down, enlarged and cut, at the opacity of its views:
// straight onto the pixels of the target of `cr` where it can (an image
// drawn on through whole pixels), else painted from a picture of its own.
void putDown(cairo_t* cr, const cairo_matrix_t& m, const Placed& p) {
  const double opacity = std::clamp(p.backdrop->opacity, 0.0, 1.0);
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (!p.pixels && target && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32) {
    if (const auto clip = clipPixels(cr)) {
      // The opacity as the compositor takes it: the high byte of its 16 bits.
      const auto alpha =
          static_cast<std::uint8_t>(static_cast<std::uint16_t>(opacity * 65535 + 0.5) >> 8);
      double ox = 0, oy = 0;
      cairo_surface_get_device_offset(target, &ox, &oy);
      cairo_surface_flush(target);
      const TargetPixels pixels{
          cairo_image_surface_get_data(target),
          cairo_image_surface_get_stride(target),
          {-ox, -oy, static_cast<double>(cairo_image_surface_get_width(target)),
           static_cast<double>(cairo_image_surface_get_height(target))}};
      const auto [across, down] = axesOf(p);
      putEnlarged(p.blur.pixels, across, down, p.box, *cutOf(m, p), alpha, pixels, *clip);
      cairo_surface_mark_dirty(target);
      return;
    }
  }
  const Bitmap picture = p.pixels ? p.pixels : cutPicture(m, p);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, picture.surface(), p.box.minX(), p.box.minY());
  if (opacity < 1)
    cairo_paint_with_alpha(cr, opacity);
  else
    cairo_paint(cr);
  cairo_restore(cr);
}

// The blur kept for `p`, made most recently used; else the blur kept for
// its shape over what lay behind before goes, to make room. A blur put
// down again is kept enlarged and cut from then on: painting that costs
// less than enlarging it again.
void findKept(BackdropPictures* kept, const cairo_matrix_t& m, Placed& p) {
  if (!kept) return;
  auto it = std::find_if(kept->kept.begin(), kept->kept.end(),
                         [&](const BackdropPictures::Kept& k) { return k.key == p.key; });
  if (it != kept->kept.end()) {
    std::rotate(it, it + 1, kept->kept.end());
    BackdropPictures::Kept& k = kept->kept.back();
    p.blur = k.blur;
    if (!k.pixels && p.blur.pixels) k.pixels = cutPicture(m, p);
    p.pixels = k.pixels;
    p.found = true;
    return;
  }
  auto old = std::find_if(kept->kept.begin(), kept->kept.end(),
                          [&](const BackdropPictures::Kept& k) { return k.shape == p.shapeKey; });
  if (old != kept->kept.end()) kept->kept.erase(old);
}

void keep(BackdropPictures* kept, const Placed& p, const Behind& behind) {
  if (BackdropPictures* counted = keptPictures()) ++counted->made;
  if (!kept) return;
  kept->kept.push_back({p.shapeKey, p.key, p.blur, {}, behind.pictures});
  if (kept->kept.size() > BackdropPictures::kKept) kept->kept.erase(kept->kept.begin());
}

// Whether one grid can carry the blurs of both: the same pixel size and
// passes, its pixels on the same device pixels, and the passes' reach (and
// the enlarging's one pixel more) inside each one's own margin, so that
// what its shape shows is what a blur of its own would show.
bool sharesGrid(const BlurGrid& a, const BlurGrid& b, int reach) {
  const auto phase = [](int v, int f) { return ((v % f) + f) % f; };
  return a.factor == b.factor && a.boxRadius == b.boxRadius &&
         phase(a.x0, a.factor) == phase(b.x0, b.factor) &&
         phase(a.y0, a.factor) == phase(b.y0, b.factor) && 3 * a.boxRadius + 1 <= reach;
}

// Blurs of one shape or several made on one grid that covers them all:
// what lies behind is painted and blurred once, and each shape keeps the
// blurred small picture to be enlarged as it is put down.
void blurTogether(const cairo_matrix_t& m, const std::vector<Placed*>& group, const BlurGrid& grid,
                  const Behind& behind, BackdropPictures* kept) {
  const int f = grid.factor;
  Bitmap local;
  Bitmap& low = kept ? kept->low : local;
  if (!low || low.pixelWidth() != grid.w || low.pixelHeight() != grid.h || !low.surfaceToChange())
    low = Bitmap::create(grid.w, grid.h);
  paintSmall(low, grid, m, behind);
  // Nothing there, or one colour all over what a shape's own blur would
  // read: blurred, it would look the same.
  std::vector<bool> uniform(group.size());
  bool any = false;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const BlurGrid own = gridOf(m, group[i]->backdrop->radius, group[i]->box, behind.screen);
    uniform[i] = isUniform(low, (own.x0 - grid.x0) / f, (own.y0 - grid.y0) / f, own.w, own.h);
    any = any || !uniform[i];
  }
  if (!any) return;
  BlurScratch localScratch;
  blurWith(low, grid.boxRadius, kept ? kept->scratch : localScratch);
  for (std::size_t i = 0; i < group.size(); ++i)
    if (!uniform[i]) group[i]->blur = {low, f, grid.x0, grid.y0};
}

// Puts down `backdrops` as drawBackdrops does; how many it put down.
std::size_t putBackdrops(cairo_t* cr, const Backdrop* asked, std::size_t count, base::Point origin,
                         const Behind& behind) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  BackdropPictures* kept = behind.key ? keptPictures() : nullptr;
  // Each blurred as far as the renderer blurs.
  std::vector<Backdrop> backdrops(asked, asked + count);
  for (Backdrop& b : backdrops) b.radius = heldBlurRadius(b.radius);
  std::vector<Placed> placed;
  placed.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<Placed> p = place(cr, m, backdrops[i], origin, behind);
    if (!p) continue;
    placed.push_back(std::move(*p));
    findKept(kept, m, placed.back());
  }
  // Those to blur afresh, in groups that share a grid and lie close enough
  // together that painting the gaps between them costs less than painting
  // behind each on its own.
  struct Group {
    BlurGrid grid;
    int reach = 0;
    long area = 0;  // of the members' own grids
    std::vector<Placed*> members;
  };
  std::vector<Group> groups;
  for (Placed& p : placed) {
    if (p.found) continue;
    const BlurGrid own = gridOf(m, p.backdrop->radius, p.box, behind.screen);
    const int reach = static_cast<int>(p.box.minX()) - own.x0 >= 0
                          ? std::min((static_cast<int>(p.box.minX()) - own.x0) / own.factor,
                                     (static_cast<int>(p.box.minY()) - own.y0) / own.factor)
                          : 0;
    const long area = static_cast<long>(own.w) * own.h;
    bool joined = false;
    for (Group& g : groups) {
      if (!sharesGrid(g.grid, own, std::min(g.reach, reach))) continue;
      const int x0 = std::min(g.grid.x0, own.x0), y0 = std::min(g.grid.y0, own.y0);
      const int x1 = std::max(g.grid.x0 + g.grid.w * own.factor, own.x0 + own.w * own.factor);
      const int y1 = std::max(g.grid.y0 + g.grid.h * own.factor, own.y0 + own.h * own.factor);
      const int w = (x1 - x0) / own.factor, h = (y1 - y0) / own.factor;
      if (static_cast<long>(w) * h > 2 * (g.area + area)) continue;
      g.grid.x0 = x0, g.grid.y0 = y0, g.grid.w = w, g.grid.h = h;
      g.reach = std::min(g.reach, reach);
      g.area += area;
      g.members.push_back(&p);
      joined = true;
      break;
    }
    if (!joined) groups.push_back({own, reach, area, {&p}});
  }
  for (const Group& g : groups) {
    blurTogether(m, g.members, g.grid, behind, kept);
    for (const Placed* p : g.members) keep(kept, *p, behind);
  }
  std::size_t put = 0;
  for (const Placed& p : placed) {
    if (!p.blur.pixels) continue;
    if (const auto& clip = p.backdrop->clip) {
      cairo_save(cr);
      cairo_new_path(cr);
      addRect(cr, clip->offsetBy(origin.x, origin.y));
      cairo_clip(cr);
      putDown(cr, m, p);
      cairo_restore(cr);
    } else {
      putDown(cr, m, p);
    }
    ++put;
  }
  return put;
}

}  // namespace

bool drawBackdrop(cairo_t* cr, const Backdrop& backdrop, base::Point origin, const Behind& behind) {
  return putBackdrops(cr, &backdrop, 1, origin, behind) == 1;
}

void drawBackdrops(cairo_t* cr, const std::vector<Backdrop>& backdrops, base::Point origin,
                   const Behind& behind) {
  putBackdrops(cr, backdrops.data(), backdrops.size(), origin, behind);
}

namespace {

// Blurs of what lay beneath a view in its own window, by the view and where
// they fell: put down again, or made again around a change, where a redraw
// cannot read all they need.
struct BeneathPictures {
  static constexpr std::size_t kKept = 16;
  std::vector<KeptBlur> kept;  // the most recently used last
};

}  // namespace

double blurBeneathReach(double asked) {
  // The reach in pixels over the scale, and the pixel the shape's box may
  // take on either side.
  return 2 * heldBlurRadius(asked) + 6;
}

double blurBeneathSpread(double asked, double scale) {
  const double radius = heldBlurRadius(asked);
  if (radius <= 0 || !(scale > 0)) return 0;
  const auto [factor, boxRadius] = gridStep(radius, scale);
  // A changed pixel changes the mean of its grid pixel (up to a grid pixel
  // away), the box passes carry that three times their radius each way,
  // and enlarging mixes each grid pixel into the device pixels within one
  // grid pixel of its centre; and a pixel for where the shape's box falls.
  const double pixels = factor * (3.0 * std::min(boxRadius, 127) + 1.5) + 2;
  return pixels / scale;
}

namespace {

// Whether one rectangle of the clip of `cr` holds `area` (device pixels):
// then every pixel the blur reads was drawn afresh.
bool clipHolds(cairo_t* cr, const base::Rect& area) {
  cairo_rectangle_list_t* list = deviceClipRectangles(cr);
  bool holds = false;
  if (list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles && !holds; ++i) {
      const cairo_rectangle_t& c = list->rectangles[i];
      holds = base::Rect{c.x, c.y, c.width, c.height}.insetBy(-0.5, -0.5).contains(area);
    }
  } else {
    // A clip that is not rectangles (a rounded shape's): its extents.
    holds = deviceClipBox(cr).insetBy(-0.5, -0.5).contains(area);
  }
  cairo_rectangle_list_destroy(list);
  return holds;
}

int floorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// [from, to) grown by `by` each way and kept within [0, size).
std::pair<int, int> grown(int from, int to, int by, int size) {
  return {std::max(0, from - by), std::min(size, to + by)};
}

enum class Remade { unchanged, around, afresh, nothing, cannot };

// Makes the kept blur again around what changed beneath it inside `clip`
// (device pixels, drawn afresh): the changed sharp pixels are taken, the
// small pixels over them are averaged again, and the small picture is
// blurred again as far as the box passes carry that. Each step reads
// around what it redoes as far as the whole blur would, so the pixels come
// out as the whole blur makes them. `afresh`: no blur was made from what
// lay beneath before (it was one colour), the blur is to be made whole from
// the sharp pixels as taken; `nothing`: all beneath is one colour now (no
// blur); `cannot`: the kept blur is not one to change.
Remade remakeAround(KeptBlur& k, cairo_surface_t* target, const std::vector<base::Rect>& clip) {
  cairo_surface_t* sharp = k.sharp.surfaceToChange();
  if (!sharp) return Remade::cannot;
  cairo_surface_flush(target);
  cairo_surface_flush(sharp);
  const unsigned char* td = cairo_image_surface_get_data(target);
  unsigned char* sd = cairo_image_surface_get_data(sharp);
  const int ts = cairo_image_surface_get_stride(target), ss = cairo_image_surface_get_stride(sharp);
  const int px = static_cast<int>(k.picture.minX()), py = static_cast<int>(k.picture.minY());
  const int sx = static_cast<int>(k.sharpAt.minX()), sy = static_cast<int>(k.sharpAt.minY());
  int cx0 = INT_MAX, cy0 = INT_MAX, cx1 = INT_MIN, cy1 = INT_MIN;
  for (const base::Rect& r : clip) {
    const base::Rect in = r.intersection(k.sharpAt);
    if (in.isEmpty()) continue;
    const int x0 = static_cast<int>(in.minX()), x1 = static_cast<int>(in.maxX());
    const int y0 = static_cast<int>(in.minY()), y1 = static_cast<int>(in.maxY());
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
      const auto* t =
          reinterpret_cast<const std::uint32_t*>(td + static_cast<std::ptrdiff_t>(y - py) * ts) +
          (x0 - px);
      auto* p = reinterpret_cast<std::uint32_t*>(sd + static_cast<std::ptrdiff_t>(y - sy) * ss) +
                (x0 - sx);
      if (std::memcmp(t, p, static_cast<std::size_t>(n) * 4) == 0) continue;
      // The first and the last pixel that differ, looked for 16 at a time.
      constexpr int kRun = 16;
      int a = 0, b = n;
      while (a + kRun <= n && std::memcmp(t + a, p + a, kRun * 4) == 0) a += kRun;
      while (t[a] == p[a]) ++a;
      while (b - kRun >= a && std::memcmp(t + b - kRun, p + b - kRun, kRun * 4) == 0) b -= kRun;
      while (t[b - 1] == p[b - 1]) --b;
      --b;
      std::memcpy(p + a, t + a, static_cast<std::size_t>(b - a + 1) * 4);
      cx0 = std::min(cx0, x0 + a), cx1 = std::max(cx1, x0 + b + 1);
      cy0 = std::min(cy0, y), cy1 = std::max(cy1, y + 1);
    }
  }
  cairo_surface_mark_dirty(sharp);
  if (cx0 >= cx1) return Remade::unchanged;
  if (!k.blurred.surfaceToChange() || !k.low.surfaceToChange()) return Remade::afresh;

  // The small pixels over the change.
  const int f = k.factor, w = k.low.pixelWidth(), h = k.low.pixelHeight();
  const int lx0 = std::max(0, floorDiv(cx0 - k.gridX, f));
  const int lx1 = std::min(w, floorDiv(cx1 - k.gridX + f - 1, f));
  const int ly0 = std::max(0, floorDiv(cy0 - k.gridY, f));
  const int ly1 = std::min(h, floorDiv(cy1 - k.gridY + f - 1, f));
  if (lx0 >= lx1 || ly0 >= ly1) return Remade::unchanged;
  const BlurGrid grid{f, k.gridX, k.gridY, w, h, k.boxRadius};
  BlurScratch scratch;
  averageSharp(k.low, grid, k.sharp, k.sharpAt, lx0, ly0, lx1, ly1, scratch.sums);
  if (isUniform(k.low)) return Remade::nothing;

  // Three box passes carry a change 3 × the radius; a piece that far again
  // around that is blurred, whose own edges then reach none of it.
  const int spread = 3 * std::min(k.boxRadius, 127);
  const auto [ax0, ax1] = grown(lx0, lx1, spread, w);
  const auto [ay0, ay1] = grown(ly0, ly1, spread, h);
  const auto [wx0, wx1] = grown(ax0, ax1, spread, w);
  const auto [wy0, wy1] = grown(ay0, ay1, spread, h);
  Bitmap piece = copyPixels(k.low, wx0, wy0, wx1 - wx0, wy1 - wy0);
  blurWith(piece, k.boxRadius, scratch);
  putPixels(piece, ax0 - wx0, ay0 - wy0, ax1 - ax0, ay1 - ay0, k.blurred, ax0, ay0);
  return Remade::around;
}

}  // namespace

bool blurBeneath(cairo_t* cr, const base::Rect& shape, double cornerRadius, double asked,
                 std::uint64_t owner, KeptBlur* keptBlur, std::optional<Color> tint) {
  const double radius = heldBlurRadius(asked);
  if (radius <= 0 || shape.isEmpty() || cairo_get_user_data(cr, &kPaintsBehind)) return false;
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double scale = std::abs(m.xx);
  if (m.xy != 0 || m.yx != 0 || std::abs(m.yy) != scale || scale <= 0) return false;
  // The shape on the device, y down (the user space may run up).
  double x0 = shape.minX(), y0 = shape.minY(), x1 = shape.maxX(), y1 = shape.maxY();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  if (!allFinite(x0, y0, x1, y1)) return false;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // Device to the target's pixels (a group's target is offset).
  const base::Rect picture = targetPixels(cr);
  const base::Rect box = blurBox({std::floor(x0), std::floor(y0), std::ceil(x1) - std::floor(x0),
                                  std::ceil(y1) - std::floor(y0)},
                                 picture);
  if (box.isEmpty()) return false;
  const std::uint64_t key =
      LookHash().add(owner).add(box).add(cornerRadius).add(radius).add(scale).value();
  cairo_matrix_t flat;
  cairo_matrix_init_scale(&flat, scale, scale);

  // Where the blur keeps what it made: its owner's, else among the last few.
  KeptBlur* kept = keptBlur;
  if (!kept && base::Scheduler::isInstalled()) {
    auto& list = base::Scheduler::current().processShared<BeneathPictures>().kept;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const KeptBlur& k) { return k.key == key; });
    if (it != list.end()) {
      std::rotate(it, it + 1, list.end());
    } else {
      list.emplace_back();
      if (list.size() > BeneathPictures::kKept) list.erase(list.begin());
    }
    kept = &list.back();
  }
  KeptBlur alone;
  KeptBlur& k = kept ? *kept : alone;

  // A redraw of part of the window has fresh pixels only inside its clip:
  // when the blur would read past it, the blur made last stands, made
  // again around what changed inside the clip.
  const double reach = std::ceil(1.5 * radius * scale) + std::ceil(radius * scale / 2) + 2;
  const base::Rect read = box.insetBy(-reach, -reach).intersection(picture);
  const std::optional<std::vector<base::Rect>> clip = clipPixels(cr);
  // The picture in the device's pixels over the scale, where the grid is
  // laid (past its edges there is nothing to read).
  const base::Rect screen{picture.minX() / scale, picture.minY() / scale, picture.width() / scale,
                          picture.height() / scale};
  const bool whole = !kept || clipHolds(cr, read);
  if (!whole && k.key == key) {
    if (k.sharp && k.picture == picture && clip) {
      const Remade remade = remakeAround(k, target, *clip);
      // The sharp pixels stay: a later change is taken into them.
      if (remade == Remade::afresh)
        blurSharp(gridOf(flat, radius, box, screen), k.sharp, k.sharpAt, k);
      else if (remade == Remade::nothing)
        k.low = k.blurred = {};
    }
  } else {
    // The pixels the grid's small picture reads, taken from what was drawn
    // beneath.
    const BlurGrid grid = gridOf(flat, radius, box, screen);
    const base::Rect sharpAt =
        base::Rect{static_cast<double>(grid.x0), static_cast<double>(grid.y0),
                   static_cast<double>(grid.w * grid.factor),
                   static_cast<double>(grid.h * grid.factor)}
            .intersection(read)
            .integral();
    KeptBlur made;
    made.key = key;
    if (!sharpAt.isEmpty()) {
      Bitmap sharp = pixelsOf(target, picture, sharpAt);
      blurSharp(grid, sharp, sharpAt, made);
      // Made from all it reads drawn afresh: it can be made again around
      // a change (also when nothing was blurred: what lay beneath was one
      // colour).
      if (whole) {
        made.sharp = std::move(sharp);
        made.sharpAt = sharpAt;
        made.picture = picture;
      }
    }
    k = std::move(made);
  }
  if (!k.blurred) return false;

  // The blur takes the place of what it was made from, in its shape.
  const auto cut =
      shapeCut(scale, {(x1 - x0) / scale, (y1 - y0) / scale}, cornerRadius, x0 - box.minX(),
               y0 - box.minY(), static_cast<int>(box.width()), static_cast<int>(box.height()));
  const GridAxis across{k.factor, static_cast<int>(box.minX()) - k.gridX, k.blurred.pixelWidth()};
  const GridAxis down{k.factor, static_cast<int>(box.minY()) - k.gridY, k.blurred.pixelHeight()};
  const std::uint32_t tinted = tint ? premultiplied(*tint) : 0;
  if (clip) {
    cairo_surface_flush(target);
    putEnlarged(
        k.blurred, across, down, box, *cut, 255,
        {cairo_image_surface_get_data(target), cairo_image_surface_get_stride(target), picture},
        *clip, Putting::inPlace, tinted);
    cairo_surface_mark_dirty(target);
    return true;
  }
  // A clip of another shape: the blur put in place in a copy of the pixels
  // it covers, and that copy painted through the clip.
  const base::Rect area = deviceClipBox(cr).integral().intersection(box).intersection(picture);
  if (area.isEmpty()) return true;
  Bitmap copy = pixelsOf(target, picture, area);
  cairo_surface_t* cs = copy.surface();
  cairo_surface_flush(cs);
  putEnlarged(k.blurred, across, down, box, *cut, 255,
              {cairo_image_surface_get_data(cs), cairo_image_surface_get_stride(cs), area}, {area},
              Putting::inPlace, tinted);
  cairo_surface_mark_dirty(cs);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, cs, area.minX(), area.minY());
  cairo_rectangle(cr, area.minX(), area.minY(), area.width(), area.height());
  cairo_fill(cr);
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
  if (const auto& content = window.contentView())
    collect(*content, window.frame().height(), currentMediaTime(), 1, std::nullopt, out);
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
