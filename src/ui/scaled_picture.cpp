#include "ui/scaled_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ui {

namespace {

// Bilinear weights in 128ths, as pixman takes them.
constexpr int kWeightBits = 7;
constexpr int kOne = 1 << kWeightBits;
// A factor of 256ths (the opacity and a pixel's coverage) folded into the
// weights adds eight bits to the sums.
constexpr int kFactorBits = 8;
constexpr int kWhole = 1 << kFactorBits;

// Where a device line samples the picture along one axis: the first of the
// two source lines and the second's weight.
struct Tap {
  int first = 0;
  int weight = 0;
  double coverage = 1;  // of the device line by the area
};

// The source position of the device line `i`'s centre, less half a pixel,
// taken to 16.16 fixed point as pixman does; its fraction's top 7 bits are
// the weight of the second line.
// Far outside a picture `length` long, a line past its end stands for it.
Tap tapOf(int i, double origin, double scale, int length) {
  const double s = std::clamp(std::round(((i + 0.5 - origin) / scale - 0.5) * 65536) / 65536, -2.0,
                              length + 1.0);
  const double first = std::floor(s);
  Tap t;
  t.first = static_cast<int>(first);
  t.weight = std::clamp(static_cast<int>((s - first) * kOne), 0, kOne - 1);
  return t;
}

// The device lines [from, to) that sample anything of a picture `length`
// long (both source lines outside it give clear), with their taps; `origin`
// and `scale` map source to device (device = origin + scale * source).
struct AxisTaps {
  int from = 0;
  std::vector<Tap> taps;
  int to() const { return from + static_cast<int>(taps.size()); }
};

AxisTaps axisTaps(double areaFrom, double areaTo, int clipFrom, int clipTo, double origin,
                  double scale, int length) {
  AxisTaps out;
  if (!(areaFrom < clipTo) || !(areaTo > clipFrom)) return out;
  const int first =
      std::max(static_cast<int>(std::floor(std::max(areaFrom, double(clipFrom)))), clipFrom);
  const int last = std::min(static_cast<int>(std::ceil(std::min(areaTo, double(clipTo)))), clipTo);
  out.from = first;
  for (int i = first; i < last; ++i) {
    Tap t = tapOf(i, origin, scale, length);
    t.coverage = std::clamp(std::min(i + 1.0, areaTo) - std::max(double(i), areaFrom), 0.0, 1.0);
    const bool samples = t.first >= -1 && t.first < length && t.coverage > 0;
    if (!samples) {
      // Only at the ends: the lines in between sample the picture.
      if (out.taps.empty()) {
        out.from = i + 1;
        continue;
      }
      break;
    }
    out.taps.push_back(t);
  }
  return out;
}

// Two source rows blended into 16-bit lanes (at most 255 × 128).
[[gnu::target_clones("avx2", "default")]] void blendRows(const std::uint8_t* a,
                                                         const std::uint8_t* b, std::uint16_t* out,
                                                         std::size_t lanes, std::uint16_t wa,
                                                         std::uint16_t wb) {
  for (std::size_t i = 0; i < lanes; ++i)
    out[i] = static_cast<std::uint16_t>(a[i] * wa + b[i] * wb);
}

// One channel of a blended row's two neighbours, weighted (the weights'
// sum is 128 times the factor), back to 8 bits.
inline std::uint32_t channel(const std::uint16_t* pair, int c, std::int64_t w0, std::int64_t w1,
                             int shift) {
  const std::int64_t sum = pair[c] * w0 + pair[4 + c] * w1 + (std::int64_t{1} << (shift - 1));
  return static_cast<std::uint32_t>(std::min<std::int64_t>(sum >> shift, 255));
}

// A premultiplied pixel laid over another.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t inverse = 255 - (s >> 24);
  if (inverse == 0) return s;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t t = ((d >> shift) & 0xff) * inverse + 0x80;
    t = ((t >> 8) + t) >> 8;
    out |= std::min<std::uint32_t>(((s >> shift) & 0xff) + t, 255) << shift;
  }
  return out;
}

#if defined(__x86_64__)
// Four pixels of `s8` laid over four of `d8`, in 16-bit lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i laidAvx2(__m128i s8, __m128i d8) {
  const __m256i k255 = _mm256_set1_epi16(255);
  const __m256i s = _mm256_cvtepu8_epi16(s8);
  const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  const __m256i d = _mm256_cvtepu8_epi16(d8);
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(k255, alpha)),
                                     _mm256_set1_epi16(128));
  return _mm256_min_epi16(_mm256_add_epi16(s, _mm256_mulhi_epu16(t, _mm256_set1_epi16(257))), k255);
}

// The pixels below eight at a time, four to a register; returns how many it
// laid (a multiple of eight).
[[gnu::target("avx2")]] int layUnderByEights(const std::uint32_t* under, int count,
                                             std::uint32_t* dst) {
  int i = 0;
  for (; i + 7 < count; i += 8) {
    const auto* s = reinterpret_cast<const __m128i*>(under + i);
    auto* d = reinterpret_cast<__m128i*>(dst + i);
    const __m256i low = laidAvx2(_mm_loadu_si128(s), _mm_loadu_si128(d));
    const __m256i high = laidAvx2(_mm_loadu_si128(s + 1), _mm_loadu_si128(d + 1));
    // packus interleaves the 128-bit lanes: put them back in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0b11011000));
  }
  return i;
}
#endif

// The premultiplied pixels `under` laid over `dst`, as cairo's OVER does.
void layUnder(const std::uint32_t* under, int count, std::uint32_t* dst) {
  int i = 0;
#if defined(__x86_64__)
  if (count >= 8 && __builtin_cpu_supports("avx2")) i = layUnderByEights(under, count, dst);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i k128 = _mm_set1_epi16(128);
  const __m128i k257 = _mm_set1_epi16(257);
  for (; i + 1 < count; i += 2) {
    auto* at = reinterpret_cast<__m128i*>(dst + i);
    const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(under + i));
    const __m128i wide = _mm_unpacklo_epi8(s, zero);
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF);
    const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(at), zero);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, alpha)), k128);
    t = _mm_mulhi_epu16(t, k257);
    _mm_storel_epi64(at, _mm_adds_epu8(s, _mm_packus_epi16(t, zero)));
  }
#endif
  for (; i < count; ++i) dst[i] = over(under[i], dst[i]);
}

// One device pixel from the blended row: its pair starts at `pair`.
inline void putOne(const std::uint16_t* pair, std::int64_t w0, std::int64_t w1, int shift,
                   std::uint32_t* dst) {
  std::uint32_t s = 0;
  for (int c = 0; c < 4; ++c) s |= channel(pair, c, w0, w1, shift) << (8 * c);
  // Rounding can leave a channel above the alpha by one.
  const std::uint32_t a = s >> 24;
  for (int c = 0; c < 3; ++c)
    if (((s >> (8 * c)) & 0xff) > a) s = (s & ~(0xffu << (8 * c))) | (a << (8 * c));
  *dst = over(s, *dst);
}

#if defined(__x86_64__)
// Device pixels k and k + 2 of a row (see putRow), each channel of a pair's
// first beside the same of its second, weighted and back to 8 bits in
// 32-bit lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i samplesAvx2(const std::uint16_t* row,
                                                                       const int* offsets,
                                                                       const std::uint32_t* weights,
                                                                       int k, __m256i round,
                                                                       __m128i bits) {
  const auto pairOf = [&](int j) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offsets[j]));
  };
  __m256i pairs = _mm256_castsi128_si256(pairOf(k));
  pairs = _mm256_inserti128_si256(pairs, pairOf(k + 2), 1);
  const __m256i side = _mm256_unpacklo_epi16(pairs, _mm256_unpackhi_epi64(pairs, pairs));
  __m256i w = _mm256_castsi128_si256(_mm_set1_epi32(static_cast<std::int32_t>(weights[k])));
  w = _mm256_inserti128_si256(w, _mm_set1_epi32(static_cast<std::int32_t>(weights[k + 2])), 1);
  return _mm256_srl_epi32(_mm256_add_epi32(_mm256_madd_epi16(side, w), round), bits);
}

// Four device pixels at a time, two to a 128-bit lane; returns how many it
// put down (a multiple of four).
// With `under`, those pixels are laid over the target's first, in the same
// pass.
[[gnu::target("avx2")]] int putRowByFours(const std::uint16_t* row, const int* offsets,
                                          const std::uint32_t* weights, int count, int shift,
                                          const std::uint32_t* under, std::uint32_t* dst) {
  const __m256i round = _mm256_set1_epi32(1 << (shift - 1));
  const __m128i bits = _mm_cvtsi32_si128(shift);
  const __m256i k255 = _mm256_set1_epi16(255);
  const __m256i k128 = _mm256_set1_epi16(128);
  const __m256i k257 = _mm256_set1_epi16(257);
  int i = 0;
  for (; i + 3 < count; i += 4) {
    // Pixels i, i + 1 in the low lane, i + 2, i + 3 in the high.
    __m256i s = _mm256_packs_epi32(samplesAvx2(row, offsets, weights, i, round, bits),
                                   samplesAvx2(row, offsets, weights, i + 1, round, bits));
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    s = _mm256_min_epi16(s, alpha);
    auto* at = reinterpret_cast<__m128i*>(dst + i);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(alpha, k255)) != -1) {
      __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(at));
      if (under) {
        const __m256i u =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i)));
        const __m256i ua = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(u, 0xFF), 0xFF);
        const __m256i du =
            _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(k255, ua)), k128);
        d = _mm256_min_epi16(_mm256_add_epi16(u, _mm256_mulhi_epu16(du, k257)), k255);
      }
      const __m256i t =
          _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(k255, alpha)), k128);
      s = _mm256_add_epi16(s, _mm256_mulhi_epu16(t, k257));
    }
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(s, s), 0b1000);
    _mm_storeu_si128(at, _mm256_castsi256_si128(packed));
  }
  return i;
}
#endif

// The device pixels [0, count) of a row, each from the pair of the blended
// row at `offsets[i]` weighted by the two 16-bit halves of `weights[i]`.
// With `under`, those pixels are laid over the target's first.
void putRow(const std::uint16_t* row, const int* offsets, const std::uint32_t* weights, int count,
            int shift, const std::uint32_t* under, std::uint32_t* dst) {
  int i = 0;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2"))
    i = putRowByFours(row, offsets, weights, count, shift, under, dst);
#endif
  if (under) layUnder(under + i, count - i, dst + i);
#if defined(__SSE2__)
  const __m128i round = _mm_set1_epi32(1 << (shift - 1));
  const __m128i bits = _mm_cvtsi32_si128(shift);
  const __m128i zero = _mm_setzero_si128();
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i k128 = _mm_set1_epi16(128);
  const __m128i k257 = _mm_set1_epi16(257);
  const auto sample = [&](int k) {
    const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offsets[k]));
    // Each channel of the first beside the same of the second.
    const __m128i side = _mm_unpacklo_epi16(pair, _mm_unpackhi_epi64(pair, pair));
    const __m128i sum = _mm_madd_epi16(side, _mm_set1_epi32(static_cast<std::int32_t>(weights[k])));
    return _mm_srl_epi32(_mm_add_epi32(sum, round), bits);
  };
  for (; i + 1 < count; i += 2) {
    __m128i s = _mm_packs_epi32(sample(i), sample(i + 1));
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    // Rounding can leave a channel above the alpha by one.
    s = _mm_min_epi16(s, alpha);
    auto* at = reinterpret_cast<__m128i*>(dst + i);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(alpha, k255)) == 0xFFFF) {
      _mm_storel_epi64(at, _mm_packus_epi16(s, zero));
      continue;
    }
    const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(at), zero);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, alpha)), k128);
    t = _mm_mulhi_epu16(t, k257);
    _mm_storel_epi64(at, _mm_packus_epi16(_mm_add_epi16(s, t), zero));
  }
#endif
  for (; i < count; ++i)
    putOne(row + offsets[i], weights[i] & 0xffff, weights[i] >> 16, shift, dst + i);
}

// Where the user space is a scale of the device's along its axes: the
// device position of the user origin and the scale each way.
struct AxisMap {
  double originX, originY, scaleX, scaleY;
};

std::optional<AxisMap> axisMap(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0) return std::nullopt;
  return AxisMap{m.x0, m.y0, m.xx, m.yy};
}

// The clip as whole device pixels; none when it is not.
std::optional<std::vector<cairo_rectangle_int_t>> clipPixels(cairo_t* cr) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  std::optional<std::vector<cairo_rectangle_int_t>> out;
  if (list->status == CAIRO_STATUS_SUCCESS) {
    out.emplace();
    for (int i = 0; i < list->num_rectangles && out; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      const auto whole = [](double v) { return v == std::floor(v) && std::abs(v) < 1e9; };
      if (!whole(r.x) || !whole(r.y) || !whole(r.width) || !whole(r.height)) {
        out.reset();
        break;
      }
      if (r.width > 0 && r.height > 0)
        out->push_back({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                        static_cast<int>(r.height)});
    }
  }
  cairo_rectangle_list_destroy(list);
  return out;
}

}  // namespace

namespace {

// Why a picture cannot be put down here, or the device rectangle it put
// its pixels down in.
enum class Painted { not_applicable, nothing, rect };

struct Outcome {
  Painted painted = Painted::not_applicable;
  base::Rect rect;
};

Outcome paint(cairo_t* cr, const Bitmap& picture, const base::Rect& area, double opacity,
              const Underlay* under) {
  Outcome none;
  Outcome nothing{Painted::nothing, {}};
  if (!picture || picture.pixelWidth() <= 0 || picture.pixelHeight() <= 0) return none;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    return none;
  if (cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE) return none;
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return none;
  double deviceScaleX = 1, deviceScaleY = 1;
  cairo_surface_get_device_scale(target, &deviceScaleX, &deviceScaleY);
  if (deviceScaleX != 1 || deviceScaleY != 1) return none;
  const std::optional<AxisMap> map = axisMap(cr);
  if (!map) return none;
  const auto clip = clipPixels(cr);
  if (!clip) return none;
  if (!(opacity > 0) || area.isEmpty()) return nothing;

  // The target's pixels are the device's moved by its offset.
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  if (offsetX != std::floor(offsetX) || offsetY != std::floor(offsetY)) return none;
  const int targetWidth = cairo_image_surface_get_width(target);
  const int targetHeight = cairo_image_surface_get_height(target);
  const int dx = static_cast<int>(offsetX), dy = static_cast<int>(offsetY);
  int clipLeft = -dx, clipTop = -dy, clipRight = targetWidth - dx, clipBottom = targetHeight - dy;
  if (!clip->empty()) {
    clipLeft = clipTop = INT32_MAX;
    clipRight = clipBottom = INT32_MIN;
    for (const auto& r : *clip) {
      clipLeft = std::min(clipLeft, r.x), clipTop = std::min(clipTop, r.y);
      clipRight = std::max(clipRight, r.x + r.width);
      clipBottom = std::max(clipBottom, r.y + r.height);
    }
  } else {
    return nothing;  // all clipped
  }
  clipLeft = std::max(clipLeft, -dx), clipTop = std::max(clipTop, -dy);
  clipRight = std::min(clipRight, targetWidth - dx);
  clipBottom = std::min(clipBottom, targetHeight - dy);

  const int width = picture.pixelWidth(), height = picture.pixelHeight();
  const AxisTaps columns =
      axisTaps(area.minX(), area.maxX(), clipLeft, clipRight, map->originX, map->scaleX, width);
  const AxisTaps rows =
      axisTaps(area.minY(), area.maxY(), clipTop, clipBottom, map->originY, map->scaleY, height);
  if (columns.taps.empty() || rows.taps.empty()) return nothing;

  // The source columns the device columns sample (the first may be -1 and
  // the last `width`: clear).
  int low = INT32_MAX, high = INT32_MIN;
  for (const Tap& t : columns.taps) low = std::min(low, t.first), high = std::max(high, t.first);
  ++high;
  std::vector<std::uint16_t> blended(static_cast<std::size_t>(high - low + 2) * 4, 0);
  std::vector<int> offsets(columns.taps.size());
  for (std::size_t i = 0; i < columns.taps.size(); ++i)
    offsets[i] = (columns.taps[i].first - low) * 4;
  std::vector<std::uint32_t> weights(columns.taps.size());
  int weightsFactor = -1;

  cairo_surface_flush(target);
  cairo_surface_flush(picture.surface());
  const unsigned char* source = cairo_image_surface_get_data(picture.surface());
  const int sourceStride = cairo_image_surface_get_stride(picture.surface());
  unsigned char* pixels = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const int inFrom = std::max(low, 0), inTo = std::min(high, width - 1);
  std::uint16_t* inside = blended.data() + static_cast<std::ptrdiff_t>(inFrom - low) * 4;
  const auto lanes = static_cast<std::size_t>(std::max(0, inTo - inFrom + 1)) * 4;
  int underLeft = 0, underTop = 0, underRight = 0, underBottom = 0;
  if (under) {
    underLeft = static_cast<int>(under->area.minX()),
    underTop = static_cast<int>(under->area.minY());
    underRight = static_cast<int>(under->area.maxX());
    underBottom = static_cast<int>(under->area.maxY());
  }

  for (std::size_t j = 0; j < rows.taps.size(); ++j) {
    const int y = rows.from + static_cast<int>(j);
    const Tap& ty = rows.taps[j];
    // The clip's spans of this row.
    bool any = false;
    for (const auto& r : *clip) any = any || (y >= r.y && y < r.y + r.height);
    if (!any) continue;
    int first = ty.first, second = ty.first + 1;
    auto wa = static_cast<std::uint16_t>(kOne - ty.weight),
         wb = static_cast<std::uint16_t>(ty.weight);
    if (first < 0) first = second, wa = 0;
    if (second >= height) second = first, wb = 0;
    const auto line = [&](int k) {
      return source + static_cast<std::ptrdiff_t>(k) * sourceStride + inFrom * 4;
    };
    blendRows(line(first), line(second), inside, lanes, wa, wb);

    // The factor of the row's whole pixels, and their weights.
    const double rowShare = opacity * ty.coverage;
    const int factor = std::min(kWhole, static_cast<int>(std::lround(rowShare * kWhole)));
    const int shift = factor == kWhole ? 2 * kWeightBits : 2 * kWeightBits + kFactorBits;
    if (factor != weightsFactor) {
      const int scaleBy = factor == kWhole ? 1 : factor;
      for (std::size_t i = 0; i < columns.taps.size(); ++i) {
        const int w = columns.taps[i].weight;
        weights[i] = static_cast<std::uint32_t>((kOne - w) * scaleBy) |
                     (static_cast<std::uint32_t>(w * scaleBy) << 16);
      }
      weightsFactor = factor;
    }
    auto* out =
        reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y + dy) * stride) +
        dx;
    const std::uint32_t* underRow =
        under && y >= underTop && y < underBottom ? under->row(y) : nullptr;
    for (const auto& r : *clip) {
      if (y < r.y || y >= r.y + r.height) continue;
      int from = std::max(r.x, columns.from), to = std::min(r.x + r.width, columns.to());
      if (to <= from) continue;
      // Where what lies under the picture meets this span.
      const int underFrom = underRow ? std::clamp(underLeft, from, to) : to;
      const int underTo = underRow ? std::clamp(underRight, underFrom, to) : to;
      const auto layUnderAt = [&](int x) {
        if (x >= underFrom && x < underTo) layUnder(underRow + (x - underLeft), 1, out + x);
      };
      // A partly covered column at either end takes its own share.
      const auto edge = [&](int x) {
        const Tap& t = columns.taps[static_cast<std::size_t>(x - columns.from)];
        const std::int64_t f = std::lround(rowShare * t.coverage * kWhole);
        putOne(blended.data() + offsets[static_cast<std::size_t>(x - columns.from)],
               (kOne - t.weight) * f, t.weight * f, 2 * kWeightBits + kFactorBits, out + x);
      };
      if (columns.taps[static_cast<std::size_t>(from - columns.from)].coverage < 1) {
        layUnderAt(from);
        edge(from++);
      }
      if (to > from && columns.taps[static_cast<std::size_t>(to - 1 - columns.from)].coverage < 1) {
        layUnderAt(to - 1);
        edge(--to);
      }
      // The span in up to three runs: before what lies under, over it, after.
      const int cuts[] = {from, std::clamp(underFrom, from, to), std::clamp(underTo, from, to), to};
      for (int run = 0; run < 3; ++run) {
        const int a = cuts[run], b = cuts[run + 1];
        if (b <= a) continue;
        const auto k = static_cast<std::size_t>(a - columns.from);
        putRow(blended.data(), offsets.data() + k, weights.data() + k, b - a, shift,
               run == 1 ? underRow + (a - underLeft) : nullptr, out + a);
      }
    }
  }
  cairo_surface_mark_dirty(target);
  return {Painted::rect,
          base::Rect(columns.from, rows.from, static_cast<double>(columns.taps.size()),
                     static_cast<double>(rows.taps.size()))};
}

}  // namespace

bool paintScaledPicture(cairo_t* cr, const Bitmap& picture, const base::Rect& area,
                        double opacity) {
  return paint(cr, picture, area, opacity, nullptr).painted != Painted::not_applicable;
}

std::optional<base::Rect> paintScaledPictureOver(cairo_t* cr, const Bitmap& picture,
                                                 const base::Rect& area, double opacity,
                                                 const Underlay& under) {
  const Outcome o = paint(cr, picture, area, opacity, &under);
  if (o.painted == Painted::not_applicable) return std::nullopt;
  return o.rect;
}

bool layUnderlay(cairo_t* cr, const Underlay& under, const base::Rect& leftOut) {
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    return false;
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return false;
  double deviceScaleX = 1, deviceScaleY = 1, offsetX = 0, offsetY = 0;
  cairo_surface_get_device_scale(target, &deviceScaleX, &deviceScaleY);
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  if (deviceScaleX != 1 || deviceScaleY != 1 || offsetX != std::floor(offsetX) ||
      offsetY != std::floor(offsetY))
    return false;
  const auto clip = clipPixels(cr);
  if (!clip) return false;
  const int dx = static_cast<int>(offsetX), dy = static_cast<int>(offsetY);
  const int left = static_cast<int>(under.area.minX()), top = static_cast<int>(under.area.minY());
  const int right = static_cast<int>(under.area.maxX()),
            bottom = static_cast<int>(under.area.maxY());
  const int outLeft = static_cast<int>(leftOut.minX()), outTop = static_cast<int>(leftOut.minY());
  const int outRight = static_cast<int>(leftOut.maxX()),
            outBottom = static_cast<int>(leftOut.maxY());
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  cairo_surface_flush(target);
  unsigned char* pixels = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (int y = std::max(top, -dy); y < std::min(bottom, height - dy); ++y) {
    const bool crossesOut = !leftOut.isEmpty() && y >= outTop && y < outBottom;
    const std::uint32_t* row = nullptr;
    auto* out =
        reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y + dy) * stride) +
        dx;
    const auto lay = [&](int from, int to) {
      if (to <= from) return;
      if (!row) row = under.row(y);
      layUnder(row + (from - left), to - from, out + from);
    };
    for (const auto& r : *clip) {
      if (y < r.y || y >= r.y + r.height) continue;
      const int from = std::max({r.x, left, -dx}),
                to = std::min({r.x + r.width, right, width - dx});
      if (!crossesOut) {
        lay(from, to);
        continue;
      }
      lay(from, std::min(to, outLeft));
      lay(std::max(from, outRight), to);
    }
  }
  cairo_surface_mark_dirty(target);
  return true;
}

}  // namespace ui
