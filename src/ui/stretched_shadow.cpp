#include "ui/stretched_shadow.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/scheduler.h"
#include "ui/bitmap.h"
#include "ui/kept_pictures.h"
#include "ui/look_hash.h"

namespace ui {

namespace {

// The kept shadows, the least recently used first.
struct StretchedShadows {
  static constexpr std::size_t kKept = 32;
  KeptPictures kept;
};

// One axis of the whole shadow's picture, in device pixels.
struct ShadowAxis {
  int length = 0;  // the shape's pixels and the blur's margin either side
  int keep = 0;    // pixels kept at either end; between them every line is the seam's
  int cut = 0;     // pixels taken out of the middle (none when it is too short to)
  int kept() const { return length - cut; }
};

ShadowAxis shadowAxisOf(double start, double size, double corner, int margin, int reach) {
  ShadowAxis a;
  a.length = static_cast<int>(std::ceil(start + size)) + 2 * margin;
  // Past the margin and the corner (with the pixel holding where it ends and
  // one for rounding) every line of the shape is the same; past the blur's
  // reach so is every line of its blur, and past one more, every line of it
  // moved by part of a pixel.
  a.keep = margin + static_cast<int>(std::ceil(corner)) + 2 + reach + 1;
  if (a.length > 2 * a.keep + 1) a.cut = a.length - (2 * a.keep + 1);
  return a;
}

// A stretch of the kept picture drawn from the whole shape, which lies
// `shift` pixels further on in the whole.
struct Span {
  int from, to, shift;
};

std::vector<Span> spansOf(const ShadowAxis& a) {
  if (a.cut == 0) return {{0, a.length, 0}};
  return {{0, a.keep + 1, 0}, {a.keep + 1, a.kept(), a.cut}};
}

// The axis of the put-down shadow, `length` long, from the device line `at`.
NinePieceAxis nineOf(const ShadowAxis& a, int at, int length) {
  if (a.cut == 0) return {at, length, 0, 0, 0, 0};
  return {at, a.keep, a.cut, a.keep, a.keep, length - a.keep - a.cut};
}

// How many times a column seam is laid side by side in its copy: repeated
// across a piece, each copy is one run of the compositor's, where a single
// column would be many short ones.
constexpr int kColumnSeamRun = 256;

// The seam's lines of a kept shadow: its column `x` (across: kColumnSeamRun
// copies side by side), its row `y` (down 1), or the pixel where they cross.
Bitmap seamOf(const Bitmap& shadow, int x, int y, bool across, bool down) {
  // Where the seam lies is part of the key: a shadow may be put down with
  // its seam at another line.
  const std::string key = std::string("seam:") + (across ? "x" + std::to_string(x) : "") +
                          (down ? "y" + std::to_string(y) : "");
  return shadow.derived(key, [&] {
    Bitmap line = Bitmap::create(across ? kColumnSeamRun : shadow.pixelWidth(),
                                 down ? 1 : shadow.pixelHeight());
    cairo_t* g = cairo_create(line.surface());
    cairo_set_operator(g, CAIRO_OPERATOR_SOURCE);
    if (across) {
      cairo_surface_t* column = cairo_surface_create_for_rectangle(
          shadow.surface(), x, down ? y : 0, 1, down ? 1 : shadow.pixelHeight());
      cairo_set_source_surface(g, column, 0, 0);
      cairo_pattern_set_extend(cairo_get_source(g), CAIRO_EXTEND_REPEAT);
      cairo_paint(g);
      cairo_surface_destroy(column);
    } else {
      cairo_set_source_surface(g, shadow.surface(), 0, down ? -y : 0);
      cairo_paint(g);
    }
    cairo_destroy(g);
    cairo_surface_flush(line.surface());
    return line;
  });
}

// The colour the middle of a nine-piece shadow is filled with.
void setMiddleColour(cairo_t* cr, const Bitmap& shadow, const NinePieceAxis& across,
                     const NinePieceAxis& down, double opacity) {
  const Color c = shadow.pixel(across.seam, down.seam);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * std::min(opacity, 1.0));
}

// The one pixel `paint` puts down over a clear one, as the target's
// compositor rounds it.
std::uint32_t pixelPainted(const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* g = cairo_create(one);
  paint(g);
  cairo_destroy(g);
  cairo_surface_flush(one);
  const std::uint32_t p =
      *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(one));
  cairo_surface_destroy(one);
  return p;
}

// A premultiplied pixel at an opacity of 255ths, as the compositor takes it.
std::uint32_t faded(std::uint32_t p, std::uint32_t by) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t t = ((p >> shift) & 0xff) * by + 0x80;
    out |= (((t >> 8) + t) >> 8) << shift;
  }
  return out;
}

// `count` pixels faded so.
void fade(const std::uint32_t* from, int count, std::uint32_t by, std::uint32_t* to) {
  if (by == 255) {
    std::copy(from, from + count, to);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi16(static_cast<short>(by));
  const __m128i k128 = _mm_set1_epi16(128);
  const __m128i k257 = _mm_set1_epi16(257);
  for (; i + 3 < count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const auto scaled = [&](__m128i half) {
      return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(half, factor), k128), k257);
    };
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(to + i),
        _mm_packus_epi16(scaled(_mm_unpacklo_epi8(p, zero)), scaled(_mm_unpackhi_epi8(p, zero))));
  }
#endif
  for (; i < count; ++i) to[i] = faded(from[i], by);
}

}  // namespace

bool drawStretchedShadow(cairo_t* cr, const base::Rect& bounds, double corner, const DropShadow& sh,
                         std::uint64_t look, const std::function<void(cairo_t*)>& draw,
                         const std::optional<base::Rect>& covered) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || m.xx <= 0) return false;
  const double scale = m.xx;
  double x = bounds.minX(), y = bounds.minY();
  cairo_user_to_device(cr, &x, &y);
  // Where in its first pixel the shape starts, as the composite's group sees it.
  const double fx = x - std::floor(x), fy = y - std::floor(y);
  // How far the blur spreads past the shape, as the composite's group takes it.
  const int margin = static_cast<int>(std::ceil((3 * sh.radius / 2 + 2) * scale));
  const double sigma = sh.radius * scale / 2;
  const int reach = blurReach(sigma);
  const ShadowAxis across = shadowAxisOf(fx, bounds.width() * scale, corner * scale, margin, reach);
  const ShadowAxis down = shadowAxisOf(fy, bounds.height() * scale, corner * scale, margin, reach);
  // The offset's whole pixels move where the shadow goes, its part of a
  // pixel the kept picture.
  double sx = sh.offset.width, sy = sh.offset.height;
  cairo_user_to_device_distance(cr, &sx, &sy);
  const double atX = std::floor(x) - margin + sx, atY = std::floor(y) - margin + sy;
  const double ox = atX - std::floor(atX), oy = atY - std::floor(atY);

  const auto make = [&] {
    const int w = across.kept(), h = down.kept();
    const Bitmap shape = Bitmap::create(w, h);
    cairo_t* g = cairo_create(shape.surface());
    // Each piece as it lies in the whole, drawn from the whole shape.
    for (const Span& spanX : spansOf(across))
      for (const Span& spanY : spansOf(down)) {
        cairo_save(g);
        cairo_rectangle(g, spanX.from, spanY.from, spanX.to - spanX.from, spanY.to - spanY.from);
        cairo_clip(g);
        cairo_translate(g, margin + fx - spanX.shift, margin + fy - spanY.shift);
        cairo_scale(g, scale, scale);
        cairo_translate(g, -bounds.minX(), -bounds.minY());
        draw(g);
        cairo_restore(g);
      }
    cairo_destroy(g);
    Bitmap blurred = Bitmap::create(w, h);
    cairo_t* b = cairo_create(blurred.surface());
    cairo_set_source_rgba(b, sh.color.r, sh.color.g, sh.color.b, sh.color.a);
    cairo_mask_surface(b, shape.surface(), 0, 0);
    cairo_destroy(b);
    blurImageSurface(blurred.surface(), sigma);
    cairo_surface_flush(blurred.surface());
    if (ox == 0 && oy == 0) return blurred;
    // Moved by the offset's part of a pixel as the composite puts it down.
    Bitmap moved = Bitmap::create(w + (ox > 0), h + (oy > 0));
    cairo_t* g2 = cairo_create(moved.surface());
    cairo_set_source_surface(g2, blurred.surface(), ox, oy);
    cairo_paint(g2);
    cairo_destroy(g2);
    cairo_surface_flush(moved.surface());
    return moved;
  };
  const std::string key = std::to_string(LookHash()
                                             .add(look)
                                             .add(sh.color)
                                             .add(sh.radius)
                                             .add(scale)
                                             .add(fx)
                                             .add(fy)
                                             .add(ox)
                                             .add(oy)
                                             .add(across.kept())
                                             .add(fx + bounds.width() * scale - across.cut)
                                             .add(down.kept())
                                             .add(fy + bounds.height() * scale - down.cut)
                                             .value());
  const Bitmap shadow =
      base::Scheduler::isInstalled()
          ? keptOrMade(base::Scheduler::current().processShared<StretchedShadows>().kept,
                       StretchedShadows::kKept, key, make)
          : make();
  if (!shadow) return true;

  // The whole device pixels the caller covers.
  base::Rect hidden;
  if (covered && !covered->isEmpty()) {
    double x0 = covered->minX(), y0 = covered->minY(), x1 = covered->maxX(), y1 = covered->maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    hidden = base::Rect{std::ceil(x0), std::ceil(y0), std::floor(x1) - std::ceil(x0),
                        std::floor(y1) - std::ceil(y0)};
  }
  putNinePieces(cr, shadow,
                nineOf(across, static_cast<int>(std::floor(atX)), across.length + (ox > 0)),
                nineOf(down, static_cast<int>(std::floor(atY)), down.length + (oy > 0)), 1, hidden);
  return true;
}

void putNinePieces(cairo_t* cr, const Bitmap& shadow, const NinePieceAxis& across,
                   const NinePieceAxis& down, double opacity, const base::Rect& covered,
                   const base::Rect& laid) {
  // A stretch of the put-down shadow [from, to) from `at`: from the shadow's
  // line `source` on, or that line repeated over it.
  struct Piece {
    int from, to, source;
    bool stretched;
  };
  const auto piecesOf = [](const NinePieceAxis& a) {
    return std::array<Piece, 3>{
        Piece{0, a.head, 0, false}, Piece{a.head, a.head + a.middle, a.seam, true},
        Piece{a.head + a.middle, a.head + a.middle + a.tail, a.tailFrom, false}};
  };
  const base::Rect hidden = covered.isEmpty() ? covered : covered.offsetBy(-across.at, -down.at);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  if (!laid.isEmpty()) {
    const base::Rect whole(across.at, down.at, across.head + across.middle + across.tail,
                           down.head + down.middle + down.tail);
    if (laid.contains(whole)) {
      cairo_restore(cr);
      return;
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, whole.minX(), whole.minY(), whole.width(), whole.height());
    cairo_rectangle(cr, laid.minX(), laid.minY(), laid.width(), laid.height());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  }
  cairo_translate(cr, across.at, down.at);
  for (const Piece& px : piecesOf(across))
    for (const Piece& py : piecesOf(down)) {
      if (px.to <= px.from || py.to <= py.from) continue;
      const base::Rect piece(px.from, py.from, px.to - px.from, py.to - py.from);
      if (!hidden.isEmpty() && hidden.contains(piece)) continue;
      cairo_rectangle(cr, piece.minX(), piece.minY(), piece.width(), piece.height());
      if (px.stretched && py.stretched) {
        // All one colour: a fill, not a picture.
        setMiddleColour(cr, shadow, across, down, opacity);
        cairo_fill(cr);
        continue;
      }
      if (!px.stretched && !py.stretched) {
        cairo_set_source_surface(cr, shadow.surface(), px.from - px.source, py.from - py.source);
      } else {
        // The seam's line, repeated over the piece.
        const Bitmap seam = seamOf(shadow, across.seam, down.seam, px.stretched, py.stretched);
        cairo_set_source_surface(cr, seam.surface(), px.stretched ? px.from : px.from - px.source,
                                 py.stretched ? py.from : py.from - py.source);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
      }
      if (opacity >= 1) {
        cairo_fill(cr);
        continue;
      }
      cairo_save(cr);
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, opacity);
      cairo_restore(cr);
    }
  cairo_restore(cr);
}

Underlay ninePiecesUnderlay(const Bitmap& shadow, const NinePieceAxis& across,
                            const NinePieceAxis& down, double opacity) {
  // Each piece's pixels as the compositor puts them down: the middle's
  // colour as its fill gives it, the rest faded as a paint at the opacity.
  const std::uint32_t middle = pixelPainted([&](cairo_t* g) {
    setMiddleColour(g, shadow, across, down, opacity);
    cairo_paint(g);
  });
  const std::uint32_t by = opacity >= 1 ? 255
                                        : pixelPainted([&](cairo_t* g) {
                                            cairo_set_source_rgba(g, 1, 1, 1, 1);
                                            cairo_paint_with_alpha(g, opacity);
                                          }) >>
                                              24;
  const int width = across.head + across.middle + across.tail;
  const int height = down.head + down.middle + down.tail;
  cairo_surface_flush(shadow.surface());
  const unsigned char* data = cairo_image_surface_get_data(shadow.surface());
  const int stride = cairo_image_surface_get_stride(shadow.surface());
  struct Rows {
    std::vector<std::uint32_t> line;
    std::vector<std::uint32_t> seam;  // the middle rows', made once
  };
  auto rows = std::make_shared<Rows>();
  rows->line.resize(static_cast<std::size_t>(std::max(width, 0)));
  const auto make = [=](std::vector<std::uint32_t>& out, int sourceRow, bool middleRow) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(
        data + static_cast<std::ptrdiff_t>(sourceRow) * stride);
    fade(src, across.head, by, out.data());
    const std::uint32_t seam = middleRow ? middle : faded(src[across.seam], by);
    std::fill_n(out.data() + across.head, across.middle, seam);
    fade(src + across.tailFrom, across.tail, by, out.data() + across.head + across.middle);
  };
  Underlay u;
  u.area = base::Rect(across.at, down.at, width, height);
  u.row = [=](int y) -> const std::uint32_t* {
    const int at = y - down.at;
    if (at >= down.head && at < down.head + down.middle) {
      if (rows->seam.empty()) {
        rows->seam.resize(rows->line.size());
        make(rows->seam, down.seam, true);
      }
      return rows->seam.data();
    }
    make(rows->line, at < down.head ? at : down.tailFrom + (at - down.head - down.middle), false);
    return rows->line.data();
  };
  return u;
}

}  // namespace ui
