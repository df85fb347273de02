#include "ui/enlarged_blur.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace ui {

namespace {

// Mixes two rows of 8-bit lanes, `weight` (of 256) of the second, in
// 16-bit products (255 × 256 and the rounding fit; the loop vectorises, in
// lanes twice as wide where the processor has them).
[[gnu::target_clones("avx2", "default")]] void mixRows(const std::uint8_t* a, const std::uint8_t* b,
                                                       std::uint8_t* out, std::size_t lanes,
                                                       std::uint32_t weight) {
  const auto wb = static_cast<std::uint16_t>(weight);
  const auto wa = static_cast<std::uint16_t>(256 - wb);
  for (std::size_t i = 0; i < lanes; ++i)
    out[i] = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(static_cast<std::uint16_t>(a[i] * wa) +
                                   static_cast<std::uint16_t>(b[i] * wb) + 128) >>
        8);
}

// One small row enlarged across, its large pixels [lo, hi): the large
// pixels of each phase mix the same two neighbours by the same weight, so a
// phase is mixed in one run of lanes and then dealt out to every
// `factor`-th pixel.
void enlargeRow(const std::uint8_t* small, std::uint8_t* large, int largeWidth,
                const GridAxis& across, std::vector<std::uint8_t>& run, int lo, int hi) {
  const int k = across.factor, sw = across.small;
  auto put = [&](int x, const std::uint8_t* pixel) { std::memcpy(large + x * 4, pixel, 4); };
  for (int j = 0; j < std::min(k, largeWidth); ++j) {
    const auto [first, weight] = across.phase(j);
    const int count = (largeWidth - j + k - 1) / k;
    // The pixels of the phase asked for (lo >= 0 and j < k: no negatives).
    const int from = std::min(count, (lo - j + k - 1) / k);
    const int to = std::clamp((hi - j + k - 1) / k, from, count);
    // Those whose neighbours both lie in the picture.
    const int lastBefore = weight > 0 ? sw - 2 : sw - 1;
    const int t0 = std::clamp(-first, from, to);
    const int t1 = std::clamp(lastBefore - first + 1, t0, to);
    for (int t = from; t < t0; ++t) put(j + t * k, small);
    for (int t = t1; t < to; ++t) put(j + t * k, small + (sw - 1) * 4);
    if (t1 == t0) continue;
    const std::uint8_t* mixed = small + static_cast<std::ptrdiff_t>(first + t0) * 4;
    if (weight > 0) {
      const std::size_t lanes = static_cast<std::size_t>(t1 - t0) * 4;
      run.resize(lanes);
      mixRows(mixed, mixed + 4, run.data(), lanes, weight);
      mixed = run.data();
    }
    if (k == 1) {
      std::memcpy(large + static_cast<std::ptrdiff_t>(t0) * 4, mixed,
                  static_cast<std::size_t>(t1 - t0) * 4);
      continue;
    }
    for (int t = t0; t < t1; ++t) put(j + t * k, mixed + (t - t0) * 4);
  }
}

// Puts the premultiplied `tint` over `n` pixels, as the compositor rounds
// (in 16-bit products; the loop vectorises).
[[gnu::target_clones("avx2", "default")]] void tintPixels(std::uint8_t* to, int n,
                                                          std::uint32_t tint) {
  constexpr int kLanes = 64;
  std::uint8_t lanes[kLanes];
  for (int i = 0; i < kLanes; i += 4) std::memcpy(lanes + i, &tint, 4);
  const auto keep = static_cast<std::uint16_t>(255 - (tint >> 24));
  const auto under = [keep](std::uint8_t t, std::uint8_t d) {
    const auto p = static_cast<std::uint16_t>(d * keep + 128);
    return static_cast<std::uint8_t>(t + ((p + (p >> 8)) >> 8));
  };
  const std::size_t all = static_cast<std::size_t>(n) * 4;
  std::size_t i = 0;
  for (; i + kLanes <= all; i += kLanes)
    for (int j = 0; j < kLanes; ++j) to[i + j] = under(lanes[j], to[i + j]);
  for (; i < all; ++i) to[i] = under(lanes[i % 4], to[i]);
}

// The small picture's rows enlarged across (under a tint, when there is
// one), their large pixels [lo, hi), the last two asked for kept (each large
// row is one of them or a mix of two), with whether each is opaque all along
// those; under a tint, also as they are without it.
class EnlargedRows {
 public:
  EnlargedRows(const Bitmap& small, int largeWidth, const GridAxis& across, std::uint32_t tint = 0,
               int lo = 0, int hi = -1)
      : across_(across), width_(largeWidth), lo_(lo), hi_(hi < 0 ? largeWidth : hi), tint_(tint) {
    cairo_surface_t* s = small.surface();
    cairo_surface_flush(s);
    data_ = cairo_image_surface_get_data(s);
    stride_ = cairo_image_surface_get_stride(s);
    for (auto& row : rows_) row.resize(static_cast<std::size_t>(largeWidth) * 4);
    if (tint_)
      for (auto& row : plain_) row.resize(static_cast<std::size_t>(largeWidth) * 4);
  }
  bool isValid() const { return data_ != nullptr; }

  const std::uint8_t* row(int y) { return rows_[slot(y)].data(); }
  const std::uint8_t* untinted(int y) {
    const int k = slot(y);
    return (tint_ ? plain_ : rows_)[k].data();
  }
  bool isOpaque(int y) { return opaque_[slot(y)]; }

 private:
  int slot(int y) {
    for (int k = 0; k < 2; ++k)
      if (held_[k] == y) return last_ = k;
    // The row asked for before the last goes (a mix asks for two rows).
    const int k = last_ = 1 - last_;
    held_[k] = y;
    std::uint8_t* out = rows_[k].data();
    enlargeRow(data_ + static_cast<std::ptrdiff_t>(y) * stride_, tint_ ? plain_[k].data() : out,
               width_, across_, run_, lo_, hi_);
    if (tint_) {
      std::memcpy(out + lo_ * 4, plain_[k].data() + lo_ * 4,
                  static_cast<std::size_t>(hi_ - lo_) * 4);
      tintPixels(out + lo_ * 4, hi_ - lo_, tint_);
    }
    std::uint8_t all = 0xff;
    for (int x = lo_; x < hi_; ++x) all &= out[x * 4 + kAlphaByte];
    opaque_[k] = all == 0xff;
    return k;
  }

  // Where a pixel's alpha lies among its four bytes in memory.
  static constexpr int kAlphaByte = std::endian::native == std::endian::little ? 3 : 0;

  GridAxis across_;
  int width_ = 0, lo_ = 0, hi_ = 0;
  std::uint32_t tint_ = 0;
  const unsigned char* data_ = nullptr;
  int stride_ = 0;
  std::vector<std::uint8_t> rows_[2], plain_[2];
  int held_[2] = {-1, -1};
  int last_ = 1;
  bool opaque_[2] = {false, false};
  std::vector<std::uint8_t> run_;
};

// a × b / 255 in each of a pixel's four lanes, rounded as the compositor
// rounds (two lanes at a time).
std::uint32_t times(std::uint32_t pixel, std::uint32_t b) {
  auto two = [b](std::uint32_t lanes) {
    std::uint32_t t = (lanes & 0xff00ff) * b + 0x800080;
    return ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
  };
  return two(pixel) | (two(pixel >> 8) << 8);
}

// Lane by lane sums, each held at 255 (two lanes at a time).
std::uint32_t plus(std::uint32_t a, std::uint32_t b) {
  auto two = [](std::uint32_t x, std::uint32_t y) {
    std::uint32_t t = (x & 0xff00ff) + (y & 0xff00ff);
    t |= 0x1000100 - ((t >> 8) & 0xff00ff);
    return t & 0xff00ff;
  };
  return two(a, b) | (two(a >> 8, b >> 8) << 8);
}

// Puts `n` premultiplied pixels over `to`, each taken first by its
// `coverage` (all of it when there is none) and then by `alpha`.
void overPixels(const std::uint8_t* from, const std::uint8_t* coverage, std::uint32_t alpha,
                std::uint8_t* to, int n) {
  for (int i = 0; i < n; ++i) {
    std::uint32_t s, d;
    std::memcpy(&s, from + i * 4, 4);
    if (coverage && coverage[i] < 255) s = times(s, coverage[i]);
    if (alpha < 255) s = times(s, alpha);
    const std::uint32_t sa = s >> 24;
    if (sa == 0xff) {
      std::memcpy(to + i * 4, &s, 4);
    } else if (s != 0) {
      std::memcpy(&d, to + i * 4, 4);
      d = plus(s, times(d, 255 - sa));
      std::memcpy(to + i * 4, &d, 4);
    }
  }
}

// A pixel's four lanes in 16-bit fields, and back.
std::uint64_t widened(std::uint32_t p) {
  std::uint64_t x = p;
  x = (x | x << 16) & 0x0000ffff0000ffffULL;
  return (x | x << 8) & 0x00ff00ff00ff00ffULL;
}
std::uint32_t narrowed(std::uint64_t x) {
  x = (x | x >> 8) & 0x0000ffff0000ffffULL;
  return static_cast<std::uint32_t>(x | x >> 16);
}
// times and plus on widened pixels, four lanes at a time.
std::uint64_t times4(std::uint64_t x, std::uint32_t b) {
  const std::uint64_t t = x * b + 0x0080008000800080ULL;
  return ((t + ((t >> 8) & 0x00ff00ff00ff00ffULL)) >> 8) & 0x00ff00ff00ff00ffULL;
}
std::uint64_t plus4(std::uint64_t a, std::uint64_t b) {
  std::uint64_t t = a + b;
  t |= 0x0100010001000100ULL - ((t >> 8) & 0x0001000100010001ULL);
  return t & 0x00ff00ff00ff00ffULL;
}

// Each lane's (a × c + b × (255 − c)) / 255, rounded once as the compositor
// rounds (four lanes at a time): `a` where c is 255, `b` where it is 0, and
// `a` where the two are the same.
std::uint64_t mixed4(std::uint64_t a, std::uint64_t b, std::uint32_t c) {
  const std::uint64_t t = a * c + b * (255 - c) + 0x0080008000800080ULL;
  return ((t + ((t >> 8) & 0x00ff00ff00ff00ffULL)) >> 8) & 0x00ff00ff00ff00ffULL;
}

// Puts `n` premultiplied pixels, taken by `alpha`, in the place of those of
// `to` as far as their `coverage` reaches (all of it when there is none),
// and the premultiplied `tint` (none when 0) over them as a fill of that
// coverage would go: a pixel the shape covers in part keeps what it was for
// the rest, so a blur of the colour that lies there changes nothing and
// leaves the tint as its fill alone puts it down, at the rims too.
void inPlacePixels(const std::uint8_t* from, const std::uint8_t* coverage, std::uint32_t alpha,
                   std::uint8_t* to, int n, std::uint32_t tint = 0) {
  const std::uint64_t tinted = widened(tint);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = coverage ? coverage[i] : 255;
    if (c == 0) continue;
    std::uint32_t p;
    std::memcpy(&p, from + i * 4, 4);
    std::uint64_t s = widened(p);
    if (alpha < 255) s = times4(s, alpha);
    if (c < 255) {
      std::memcpy(&p, to + i * 4, 4);
      s = mixed4(s, widened(p), c);
    }
    if (tint) {
      const std::uint64_t t = c < 255 ? times4(tinted, c) : tinted;
      s = plus4(t, times4(s, 255 - static_cast<std::uint32_t>(t >> 48)));
    }
    p = narrowed(s);
    std::memcpy(to + i * 4, &p, 4);
  }
}

}  // namespace

void enlarge(const Bitmap& small, Bitmap& large, const GridAxis& across, const GridAxis& down) {
  cairo_surface_t* to = large.surface();
  cairo_surface_flush(to);
  const int lw = large.pixelWidth(), lh = large.pixelHeight();
  unsigned char* dst = cairo_image_surface_get_data(to);
  if (!dst || small.pixelWidth() <= 0 || small.pixelHeight() <= 0) return;
  EnlargedRows rows(small, lw, across);
  if (!rows.isValid()) return;
  const int dstStride = cairo_image_surface_get_stride(to);
  const std::size_t lanes = static_cast<std::size_t>(lw) * 4;
  for (int y = 0; y < lh; ++y) {
    const auto [before, weight] = down.at(y);
    unsigned char* line = dst + static_cast<std::ptrdiff_t>(y) * dstStride;
    if (weight == 0)
      std::memcpy(line, rows.row(before), lanes);
    else
      mixRows(rows.row(before), rows.row(before + 1), line, lanes, weight);
  }
  cairo_surface_mark_dirty(to);
}

ShapeCut ShapeCut::of(const Bitmap& covered) {
  ShapeCut cut;
  cairo_surface_t* s = covered.surface();
  if (!s) return cut;
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const int w = covered.pixelWidth(), h = covered.pixelHeight();
  cut.width = w, cut.height = h;
  cut.from.assign(static_cast<std::size_t>(h), 0);
  cut.to.assign(static_cast<std::size_t>(h), 0);
  cut.coverage.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* c = cut.coverage.data() + static_cast<std::ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      std::uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      c[x] = static_cast<std::uint8_t>(p >> 24);
    }
    int a = 0, b = w;
    while (a < w && c[a] < 255) ++a;
    while (b > a && c[b - 1] < 255) --b;
    // A row not covered whole in one run is read pixel by pixel.
    if (std::all_of(c + a, c + b, [](std::uint8_t v) { return v == 255; }))
      cut.from[y] = a, cut.to[y] = b;
  }
  return cut;
}

void putEnlarged(const Bitmap& small, const GridAxis& across, const GridAxis& down,
                 const base::Rect& box, const ShapeCut& cut, std::uint8_t alpha,
                 const TargetPixels& target, const std::vector<base::Rect>& clip, Putting putting,
                 std::uint32_t tint) {
  if (putting == Putting::over) tint = 0;
  const int bx = static_cast<int>(box.minX()), by = static_cast<int>(box.minY());
  const int bw = static_cast<int>(box.width());
  if (!target.data || (alpha == 0 && putting == Putting::over) || cut.width != bw ||
      cut.height != static_cast<int>(box.height()) || small.pixelWidth() <= 0 ||
      small.pixelHeight() <= 0)
    return;
  // The columns of the box the clip reaches.
  int lo = bw, hi = 0;
  for (const base::Rect& r : clip) {
    const base::Rect in = r.intersection(box).intersection(target.area);
    if (in.isEmpty()) continue;
    lo = std::min(lo, static_cast<int>(in.minX()) - bx);
    hi = std::max(hi, static_cast<int>(in.maxX()) - bx);
  }
  if (lo >= hi) return;
  EnlargedRows rows(small, bw, across, tint, lo, hi);
  if (!rows.isValid()) return;
  const int tx = static_cast<int>(target.area.minX()), ty = static_cast<int>(target.area.minY());
  std::vector<std::uint8_t> mixed(static_cast<std::size_t>(bw) * 4);
  for (const base::Rect& r : clip) {
    const base::Rect in = r.intersection(box).intersection(target.area);
    if (in.isEmpty()) continue;
    const int x0 = static_cast<int>(in.minX()) - bx, x1 = static_cast<int>(in.maxX()) - bx;
    const int y0 = static_cast<int>(in.minY()) - by, y1 = static_cast<int>(in.maxY()) - by;
    for (int y = y0; y < y1; ++y) {
      const auto [before, weight] = down.at(y);
      const std::uint8_t* a = rows.row(before);
      const std::uint8_t* b = weight > 0 ? rows.row(before + 1) : nullptr;
      const bool opaque = rows.isOpaque(before) && (!b || rows.isOpaque(before + 1));
      // The target's pixel of large pixel x of the row.
      std::uint8_t* const row =
          target.data + static_cast<std::ptrdiff_t>(by + y - ty) * target.stride;
      const auto at = [&](int x) { return row + static_cast<std::ptrdiff_t>(bx + x - tx) * 4; };
      // The large pixels [from, to) of the row (or of the row without its
      // tint), mixed where they are not a small row's own.
      const auto source = [&](int from, int to, bool tinted = true) {
        const std::uint8_t* first = tinted ? a : rows.untinted(before);
        if (!b) return first;
        mixRows(first + from * 4, tinted ? b + from * 4 : rows.untinted(before + 1) + from * 4,
                mixed.data() + from * 4, static_cast<std::size_t>(to - from) * 4, weight);
        return static_cast<const std::uint8_t*>(mixed.data());
      };
      const std::uint8_t* coverage = cut.coverage.data() + static_cast<std::ptrdiff_t>(y) * bw;
      // The straight middle, covered whole: an opaque blur there (any
      // blur, put in place) just takes the pixels' place.
      const bool replaces = putting == Putting::inPlace || opaque;
      const int f0 = std::clamp(cut.from[y], x0, x1), f1 = std::clamp(cut.to[y], f0, x1);
      if (f1 > f0) {
        const std::size_t lanes = static_cast<std::size_t>(f1 - f0) * 4;
        if (replaces && alpha == 255 && b)
          mixRows(a + f0 * 4, b + f0 * 4, at(f0), lanes, weight);
        else if (replaces && alpha == 255)
          std::memcpy(at(f0), a + f0 * 4, lanes);
        else if (putting == Putting::inPlace)
          inPlacePixels(source(f0, f1) + f0 * 4, nullptr, alpha, at(f0), f1 - f0);
        else
          overPixels(source(f0, f1) + f0 * 4, nullptr, alpha, at(f0), f1 - f0);
      }
      // The corners and the rims, cut: put in place, the blur is cut
      // before the tint goes over it.
      const auto rim = [&](int from, int to) {
        if (to <= from) return;
        if (putting == Putting::inPlace)
          inPlacePixels(source(from, to, false) + from * 4, coverage + from, alpha, at(from),
                        to - from, tint);
        else
          overPixels(source(from, to) + from * 4, coverage + from, alpha, at(from), to - from);
      };
      rim(x0, f0);
      rim(f1, x1);
    }
  }
}

}  // namespace ui
