#include "ui/scaled_picture.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/picture_rows.h"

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
// Device pixels k and k + 2 of a row (see putPictureRow), each channel of a pair's
// first beside the same of its second, weighted and back to 8 bits in
// 32-bit lanes. The weights of k and of k + 2 lie side by side, each four
// times over: one load, where setting them from two would take three
// shuffles, and shuffles are what this loop waits on.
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
  const __m256i w =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + kWeightLanes * k));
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
  // Each pixel's alpha (its fourth 16-bit lane) over all four of its lanes.
  const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6,
                                          7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  int i = 0;
  for (; i + 3 < count; i += 4) {
    // Pixels i, i + 1 in the low lane, i + 2, i + 3 in the high.
    __m256i s = _mm256_packs_epi32(samplesAvx2(row, offsets, weights, i, round, bits),
                                   samplesAvx2(row, offsets, weights, i + 1, round, bits));
    const __m256i alpha = _mm256_shuffle_epi8(s, alphas);
    s = _mm256_min_epi16(s, alpha);
    auto* at = reinterpret_cast<__m128i*>(dst + i);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(alpha, k255)) != -1) {
      __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(at));
      if (under) {
        const __m256i u =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i)));
        const __m256i ua = _mm256_shuffle_epi8(u, alphas);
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

#if defined(__x86_64__)
// As samplesAvx2, for device pixels k, k + 2, k + 4 and k + 6, one to a
// 128-bit lane.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i samplesAvx512(
    const std::uint16_t* row, const int* offsets, const std::uint32_t* weights, int k,
    __m512i round, __m128i bits) {
  const auto pairOf = [&](int j) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offsets[j]));
  };
  __m512i pairs = _mm512_zextsi128_si512(pairOf(k));
  pairs = _mm512_inserti32x4(pairs, pairOf(k + 2), 1);
  pairs = _mm512_inserti32x4(pairs, pairOf(k + 4), 2);
  pairs = _mm512_inserti32x4(pairs, pairOf(k + 6), 3);
  const __m512i side = _mm512_unpacklo_epi16(pairs, _mm512_unpackhi_epi64(pairs, pairs));
  const auto* w4 = reinterpret_cast<const __m256i*>(weights + kWeightLanes * k);
  const __m512i w = _mm512_inserti64x4(_mm512_zextsi256_si512(_mm256_loadu_si256(w4)),
                                       _mm256_loadu_si256(w4 + 4), 1);
  return _mm512_srl_epi32(_mm512_add_epi32(_mm512_madd_epi16(side, w), round), bits);
}

// As putRowByFours, eight device pixels at a time, two to a 128-bit lane
// (in order); returns how many it put down (a multiple of eight). Half the
// instructions a pixel: the loop is then further ahead when a line it
// reads is late.
[[gnu::target("avx512f,avx512bw")]] int putRowByEights(const std::uint16_t* row, const int* offsets,
                                                       const std::uint32_t* weights, int count,
                                                       int shift, const std::uint32_t* under,
                                                       std::uint32_t* dst) {
  const __m512i round = _mm512_set1_epi32(1 << (shift - 1));
  const __m128i bits = _mm_cvtsi32_si128(shift);
  const __m512i k255 = _mm512_set1_epi16(255);
  const __m512i k128 = _mm512_set1_epi16(128);
  const __m512i k257 = _mm512_set1_epi16(257);
  // Each pixel's alpha (its fourth 16-bit lane) over all four of its lanes.
  const __m512i alphas = _mm512_set4_epi64(0x0F0E0F0E0F0E0F0E, 0x0706070607060706,
                                           0x0F0E0F0E0F0E0F0E, 0x0706070607060706);
  int i = 0;
  for (; i + 7 < count; i += 8) {
    __m512i s = _mm512_packs_epi32(samplesAvx512(row, offsets, weights, i, round, bits),
                                   samplesAvx512(row, offsets, weights, i + 1, round, bits));
    const __m512i alpha = _mm512_shuffle_epi8(s, alphas);
    s = _mm512_min_epi16(s, alpha);
    auto* at = reinterpret_cast<__m256i*>(dst + i);
    // Laid over what is there unless all eight are opaque (laying an opaque
    // pixel adds nothing: the same either way).
    if (_mm512_cmpeq_epi16_mask(alpha, k255) != ~__mmask32{0}) {
      __m512i d = _mm512_cvtepu8_epi16(_mm256_loadu_si256(at));
      if (under) {
        const __m512i u =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i)));
        const __m512i ua = _mm512_shuffle_epi8(u, alphas);
        const __m512i du =
            _mm512_add_epi16(_mm512_mullo_epi16(d, _mm512_sub_epi16(k255, ua)), k128);
        d = _mm512_min_epi16(_mm512_add_epi16(u, _mm512_mulhi_epu16(du, k257)), k255);
      }
      const __m512i t =
          _mm512_add_epi16(_mm512_mullo_epi16(d, _mm512_sub_epi16(k255, alpha)), k128);
      s = _mm512_add_epi16(s, _mm512_mulhi_epu16(t, k257));
    }
    // Narrowed as packus narrows (the lanes lie within 0 to 255).
    _mm256_storeu_si256(at, _mm512_cvtusepi16_epi8(s));
  }
  return i;
}
#endif

}  // namespace

RowLanes widestRowLanes() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512bw")) return RowLanes::eight;
  if (__builtin_cpu_supports("avx2")) return RowLanes::four;
#endif
#if defined(__SSE2__)
  return RowLanes::two;
#else
  return RowLanes::one;
#endif
}

void putPictureRow(RowLanes widest, const std::uint16_t* row, const int* offsets,
                   const std::uint32_t* weights, int count, int shift, const std::uint32_t* under,
                   std::uint32_t* dst) {
  widest = std::min(widest, widestRowLanes());
  int i = 0;
#if defined(__x86_64__)
  if (widest >= RowLanes::eight)
    i = putRowByEights(row, offsets, weights, count, shift, under, dst);
  if (widest >= RowLanes::four)
    i += putRowByFours(row, offsets + i, weights + kWeightLanes * i, count - i, shift,
                       under ? under + i : nullptr, dst + i);
#endif
  if (under) layUnder(under + i, count - i, dst + i);
#if defined(__SSE2__)
  // Two at a time, but for the last if the count is odd.
  const int pairs = widest >= RowLanes::two ? count : 0;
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
    const __m128i sum = _mm_madd_epi16(
        side, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + kWeightLanes * k)));
    return _mm_srl_epi32(_mm_add_epi32(sum, round), bits);
  };
  for (; i + 1 < pairs; i += 2) {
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
    putOne(row + offsets[i], weights[kWeightLanes * i] & 0xffff, weights[kWeightLanes * i] >> 16,
           shift, dst + i);
}

namespace {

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

// The surface pictures are put down on, as the routine sees it: its pixels,
// the device's offset into them and the clip in whole device pixels.
struct Target {
  cairo_surface_t* surface = nullptr;
  unsigned char* pixels = nullptr;
  int stride = 0;
  int width = 0, height = 0;
  double offsetX = 0, offsetY = 0;
  int dx = 0, dy = 0;
  std::vector<cairo_rectangle_int_t> clip;
  // The clip's bounds within the target.
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;

  bool wholeOffset() const {
    return offsetX == std::floor(offsetX) && offsetY == std::floor(offsetY);
  }
  // Before its pixels are read or written.
  void open() {
    cairo_surface_flush(surface);
    pixels = cairo_image_surface_get_data(surface);
    stride = cairo_image_surface_get_stride(surface);
  }
  std::uint32_t* row(int y) const {
    return reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y + dy) * stride) +
           dx;
  }
};

// None where the context's target, operator or clip rule the routine out.
std::optional<Target> targetOf(cairo_t* cr) {
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    return std::nullopt;
  if (cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE) return std::nullopt;
  Target t;
  t.surface = cairo_get_group_target(cr);
  if (cairo_surface_get_type(t.surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(t.surface) != CAIRO_FORMAT_ARGB32)
    return std::nullopt;
  double deviceScaleX = 1, deviceScaleY = 1;
  cairo_surface_get_device_scale(t.surface, &deviceScaleX, &deviceScaleY);
  if (deviceScaleX != 1 || deviceScaleY != 1) return std::nullopt;
  auto clip = clipPixels(cr);
  if (!clip) return std::nullopt;
  t.clip = std::move(*clip);
  cairo_surface_get_device_offset(t.surface, &t.offsetX, &t.offsetY);
  t.width = cairo_image_surface_get_width(t.surface);
  t.height = cairo_image_surface_get_height(t.surface);
  if (t.wholeOffset()) {
    t.dx = static_cast<int>(t.offsetX), t.dy = static_cast<int>(t.offsetY);
    t.clipLeft = t.clipTop = INT32_MAX;
    t.clipRight = t.clipBottom = INT32_MIN;
    for (const auto& r : t.clip) {
      t.clipLeft = std::min(t.clipLeft, r.x), t.clipTop = std::min(t.clipTop, r.y);
      t.clipRight = std::max(t.clipRight, r.x + r.width);
      t.clipBottom = std::max(t.clipBottom, r.y + r.height);
    }
    t.clipLeft = std::max(t.clipLeft, -t.dx), t.clipTop = std::max(t.clipTop, -t.dy);
    t.clipRight = std::min(t.clipRight, t.width - t.dx);
    t.clipBottom = std::min(t.clipBottom, t.height - t.dy);
  }
  return t;
}

// Where what lies under a picture is, in whole device pixels.
struct UnderBounds {
  int left = 0, top = 0, right = 0, bottom = 0;
  explicit UnderBounds(const base::Rect& area)
      : left(static_cast<int>(area.minX())),
        top(static_cast<int>(area.minY())),
        right(static_cast<int>(area.maxX())),
        bottom(static_cast<int>(area.maxY())) {}
  bool holds(int y) const { return y >= top && y < bottom; }
};

// A picture made ready to be put down on a target: which device columns and
// rows sample it and how, worked out once; its rows are then put down one
// at a time, in any order.
class PicturePass {
 public:
  PicturePass(const Target& target, const Bitmap& picture, const AxisMap& map,
              const base::Rect& area, double opacity)
      : target_(target), opacity_(opacity) {
    const int width = picture.pixelWidth();
    height_ = picture.pixelHeight();
    columns_ = axisTaps(area.minX(), area.maxX(), target.clipLeft, target.clipRight, map.originX,
                        map.scaleX, width);
    rows_ = axisTaps(area.minY(), area.maxY(), target.clipTop, target.clipBottom, map.originY,
                     map.scaleY, height_);
    if (columns_.taps.empty() || rows_.taps.empty()) return;
    // The source columns the device columns sample (the first may be -1
    // and the last `width`: clear).
    int low = INT32_MAX, high = INT32_MIN;
    for (const Tap& t : columns_.taps) low = std::min(low, t.first), high = std::max(high, t.first);
    ++high;
    blended_.assign(static_cast<std::size_t>(high - low + 2) * 4, 0);
    offsets_.resize(columns_.taps.size());
    for (std::size_t i = 0; i < columns_.taps.size(); ++i)
      offsets_[i] = (columns_.taps[i].first - low) * 4;
    weights_.resize(columns_.taps.size() * kWeightLanes);
    cairo_surface_flush(picture.surface());
    source_ = cairo_image_surface_get_data(picture.surface());
    sourceStride_ = cairo_image_surface_get_stride(picture.surface());
    inFrom_ = std::max(low, 0);
    const int inTo = std::min(high, width - 1);
    inside_ = static_cast<std::size_t>(inFrom_ - low) * 4;
    lanes_ = static_cast<std::size_t>(std::max(0, inTo - inFrom_ + 1)) * 4;
  }

  bool empty() const { return columns_.taps.empty() || rows_.taps.empty(); }
  // The device rectangle its pixels go down in.
  base::Rect rect() const {
    return base::Rect(columns_.from, rows_.from, static_cast<double>(columns_.taps.size()),
                      static_cast<double>(rows_.taps.size()));
  }
  bool holds(int y) const { return !empty() && y >= rows_.from && y < rows_.to(); }
  int top() const { return rows_.from; }
  int bottom() const { return rows_.to(); }

  // The device row `y` (one it holds), with `underRow`, the row of what
  // lies under it from `under`'s left, laid first where given.
  void putDeviceRow(int y, const std::uint32_t* underRow, const UnderBounds& under) {
    Ahead ahead = aheadOf(y);
    const Tap& ty = rows_.taps[static_cast<std::size_t>(y - rows_.from)];
    const auto& clip = target_.clip;
    // The clip's spans of this row.
    bool any = false;
    for (const auto& r : clip) any = any || (y >= r.y && y < r.y + r.height);
    if (!any) return;
    int first = ty.first, second = ty.first + 1;
    auto wa = static_cast<std::uint16_t>(kOne - ty.weight),
         wb = static_cast<std::uint16_t>(ty.weight);
    if (first < 0) first = second, wa = 0;
    if (second >= height_) second = first, wb = 0;
    const auto line = [&](int k) {
      return source_ + static_cast<std::ptrdiff_t>(k) * sourceStride_ + inFrom_ * 4;
    };
    blendRows(line(first), line(second), blended_.data() + inside_, lanes_, wa, wb);

    // The factor of the row's whole pixels, and their weights.
    const double rowShare = opacity_ * ty.coverage;
    const int factor = std::min(kWhole, static_cast<int>(std::lround(rowShare * kWhole)));
    const int shift = factor == kWhole ? 2 * kWeightBits : 2 * kWeightBits + kFactorBits;
    if (factor != weightsFactor_) {
      const int scaleBy = factor == kWhole ? 1 : factor;
      const std::size_t n = columns_.taps.size();
      const auto weightOf = [&](std::size_t i) -> std::uint32_t {
        if (i >= n) return 0;
        const int w = columns_.taps[i].weight;
        return static_cast<std::uint32_t>((kOne - w) * scaleBy) |
               (static_cast<std::uint32_t>(w * scaleBy) << 16);
      };
      for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t* lanes = weights_.data() + kWeightLanes * i;
        std::fill_n(lanes, 4, weightOf(i));
        std::fill_n(lanes + 4, 4, weightOf(i + 2));
      }
      weightsFactor_ = factor;
    }
    std::uint32_t* out = target_.row(y);
    for (const auto& r : clip) {
      if (y < r.y || y >= r.y + r.height) continue;
      int from = std::max(r.x, columns_.from), to = std::min(r.x + r.width, columns_.to());
      if (to <= from) continue;
      // Where what lies under the picture meets this span.
      const int underFrom = underRow ? std::clamp(under.left, from, to) : to;
      const int underTo = underRow ? std::clamp(under.right, underFrom, to) : to;
      const auto layUnderAt = [&](int x) {
        if (x >= underFrom && x < underTo) layUnder(underRow + (x - under.left), 1, out + x);
      };
      // A partly covered column at either end takes its own share.
      const auto edge = [&](int x) {
        const auto k = static_cast<std::size_t>(x - columns_.from);
        const Tap& t = columns_.taps[k];
        const std::int64_t f = std::lround(rowShare * t.coverage * kWhole);
        putOne(blended_.data() + offsets_[k], (kOne - t.weight) * f, t.weight * f,
               2 * kWeightBits + kFactorBits, out + x);
      };
      if (columns_.taps[static_cast<std::size_t>(from - columns_.from)].coverage < 1) {
        layUnderAt(from);
        edge(from++);
      }
      if (to > from &&
          columns_.taps[static_cast<std::size_t>(to - 1 - columns_.from)].coverage < 1) {
        layUnderAt(to - 1);
        edge(--to);
      }
      // The span in up to three runs: before what lies under, over it, after.
      const int cuts[] = {from, std::clamp(underFrom, from, to), std::clamp(underTo, from, to), to};
      for (int run = 0; run < 3; ++run) {
        const int a = cuts[run], b = cuts[run + 1];
        if (b <= a) continue;
        for (int c = a; c < b; c += kChunk) {
          ahead.fetch();
          const auto k = static_cast<std::size_t>(c - columns_.from);
          putPictureRow(widest_, blended_.data(), offsets_.data() + k,
                        weights_.data() + kWeightLanes * k, std::min(kChunk, b - c), shift,
                        run == 1 ? underRow + (c - under.left) : nullptr, out + c);
        }
      }
    }
  }

 private:
  // A moving picture's copy is too large to stay in the cache from one
  // frame to the next, and so are the target's rows: the lines the next
  // device row reads (its source lines, its row of the target) are asked
  // for while this row's pixels are worked out, a slice before each chunk
  // of them, so that they arrive meanwhile rather than when read.
  static constexpr int kChunk = 128;
  struct Ahead {
    struct Line {
      const unsigned char* at = nullptr;
      std::size_t done = 0, bytes = 0, slice = 0;
    };
    std::array<Line, 3> lines;
    void fetch() {
      for (Line& l : lines) {
        const unsigned char* const end = l.at + std::min(l.done + l.slice, l.bytes);
        const unsigned char* at = l.at + l.done;
        for (; at < end; at += 64) __builtin_prefetch(at);
        l.done = static_cast<std::size_t>(at - l.at);
      }
    }
  };
  Ahead aheadOf(int y) const {
    Ahead a;
    if (y + 1 >= rows_.to() || lanes_ == 0) return a;
    const Tap& now = rows_.taps[static_cast<std::size_t>(y - rows_.from)];
    const Tap& next = rows_.taps[static_cast<std::size_t>(y + 1 - rows_.from)];
    const std::size_t chunks = (columns_.taps.size() + kChunk - 1) / kChunk;
    const auto line = [&](const unsigned char* at, std::size_t bytes) {
      return Ahead::Line{at, 0, bytes, (bytes / chunks + 63) / 64 * 64};
    };
    int n = 0;
    // Lines this row reads are in the cache already.
    for (const int k : {next.first, next.first + 1})
      if (k >= 0 && k < height_ && k != now.first && k != now.first + 1)
        a.lines[n++] =
            line(source_ + static_cast<std::ptrdiff_t>(k) * sourceStride_ + inFrom_ * 4, lanes_);
    if (y + 1 >= target_.clipTop && y + 1 < target_.clipBottom)
      a.lines[n++] =
          line(reinterpret_cast<const unsigned char*>(target_.row(y + 1) + columns_.from),
               columns_.taps.size() * 4);
    return a;
  }

  const Target& target_;
  double opacity_;
  int height_ = 0;
  AxisTaps columns_, rows_;
  std::vector<std::uint16_t> blended_;
  std::size_t inside_ = 0, lanes_ = 0;
  std::vector<int> offsets_;
  std::vector<std::uint32_t> weights_;
  int weightsFactor_ = -1;
  RowLanes widest_ = widestRowLanes();
  const unsigned char* source_ = nullptr;
  int sourceStride_ = 0;
  int inFrom_ = 0;
};

// The device row `y` of what lies under a picture, laid within the clip but
// for the device rectangle `leftOut` (whole pixels, none when empty);
// `row()` gives the row of `under` when it is needed.
template <typename Row>
void layUnderlayRow(const Target& target, const UnderBounds& under, const base::Rect& leftOut,
                    int y, Row row) {
  const int outLeft = static_cast<int>(leftOut.minX()), outTop = static_cast<int>(leftOut.minY());
  const int outRight = static_cast<int>(leftOut.maxX()),
            outBottom = static_cast<int>(leftOut.maxY());
  const bool crossesOut = !leftOut.isEmpty() && y >= outTop && y < outBottom;
  const std::uint32_t* pixels = nullptr;
  std::uint32_t* out = target.row(y);
  const auto lay = [&](int from, int to) {
    if (to <= from) return;
    if (!pixels) pixels = row();
    layUnder(pixels + (from - under.left), to - from, out + from);
  };
  for (const auto& r : target.clip) {
    if (y < r.y || y >= r.y + r.height) continue;
    const int from = std::max({r.x, under.left, -target.dx}),
              to = std::min({r.x + r.width, under.right, target.width - target.dx});
    if (!crossesOut) {
      lay(from, to);
      continue;
    }
    lay(from, std::min(to, outLeft));
    lay(std::max(from, outRight), to);
  }
}

// The rows of the target what lies under a picture reaches.
std::pair<int, int> underlayRows(const Target& target, const UnderBounds& under) {
  return {std::max(under.top, -target.dy), std::min(under.bottom, target.height - target.dy)};
}

Outcome paint(cairo_t* cr, const Bitmap& picture, const base::Rect& area, double opacity,
              const Underlay* under) {
  Outcome none;
  Outcome nothing{Painted::nothing, {}};
  if (!picture || picture.pixelWidth() <= 0 || picture.pixelHeight() <= 0) return none;
  std::optional<Target> target = targetOf(cr);
  if (!target) return none;
  const std::optional<AxisMap> map = axisMap(cr);
  if (!map) return none;
  if (!(opacity > 0) || area.isEmpty()) return nothing;
  // The target's pixels are the device's moved by its offset.
  if (!target->wholeOffset()) return none;
  if (target->clip.empty()) return nothing;  // all clipped

  target->open();
  PicturePass pass(*target, picture, *map, area, opacity);
  if (pass.empty()) return nothing;
  const UnderBounds bounds(under ? under->area : base::Rect());
  for (int y = pass.top(); y < pass.bottom(); ++y)
    pass.putDeviceRow(y, under && bounds.holds(y) ? under->row(y) : nullptr, bounds);
  cairo_surface_mark_dirty(target->surface);
  return {Painted::rect, pass.rect()};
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
  cairo_surface_t* surface = cairo_get_group_target(cr);
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return false;
  double deviceScaleX = 1, deviceScaleY = 1;
  cairo_surface_get_device_scale(surface, &deviceScaleX, &deviceScaleY);
  if (deviceScaleX != 1 || deviceScaleY != 1) return false;
  Target target;
  cairo_surface_get_device_offset(surface, &target.offsetX, &target.offsetY);
  if (!target.wholeOffset()) return false;
  auto clip = clipPixels(cr);
  if (!clip) return false;
  target.surface = surface;
  target.clip = std::move(*clip);
  target.dx = static_cast<int>(target.offsetX), target.dy = static_cast<int>(target.offsetY);
  target.width = cairo_image_surface_get_width(surface);
  target.height = cairo_image_surface_get_height(surface);
  target.open();
  const UnderBounds bounds(under.area);
  const auto [top, bottom] = underlayRows(target, bounds);
  for (int y = top; y < bottom; ++y)
    layUnderlayRow(target, bounds, leftOut, y, [&] { return under.row(y); });
  cairo_surface_mark_dirty(surface);
  return true;
}

bool picturesLayInOnePass(cairo_t* cr) {
  const std::optional<Target> target = targetOf(cr);
  return target && target->wholeOffset();
}

bool paintScaledPicturesInOnePass(cairo_t* cr, const std::vector<PictureToLay>& pictures) {
  std::optional<Target> target = targetOf(cr);
  if (!target || !target->wholeOffset()) return false;
  // Each picture as it would be put down alone: all of them, or none.
  struct Laid {
    const PictureToLay* picture;
    std::optional<PicturePass> pass;
    base::Rect rect;  // the pass's
    UnderBounds under{base::Rect()};
  };
  std::vector<Laid> laid;
  laid.reserve(pictures.size());
  int top = INT32_MAX, bottom = INT32_MIN;
  for (const PictureToLay& p : pictures) {
    const Bitmap& b = p.picture;
    if (!b || b.pixelWidth() <= 0 || b.pixelHeight() <= 0) return false;
    if (p.scaleX == 0 || p.scaleY == 0) return false;
    const AxisMap map{p.originX, p.originY, p.scaleX, p.scaleY};
    Laid l{&p, std::nullopt, base::Rect(), UnderBounds(p.under ? p.under->area : base::Rect())};
    if (p.opacity > 0 && !p.area.isEmpty() && !target->clip.empty()) {
      l.pass.emplace(*target, b, map, p.area, p.opacity);
      if (l.pass->empty()) {
        l.pass.reset();
      } else {
        l.rect = l.pass->rect();
        top = std::min(top, l.pass->top()), bottom = std::max(bottom, l.pass->bottom());
      }
    }
    if (p.under) {
      const auto [from, to] = underlayRows(*target, l.under);
      top = std::min(top, from), bottom = std::max(bottom, to);
    }
    laid.push_back(std::move(l));
  }
  target->open();
  // Row by row, each picture in turn: a row's pixels stay in the cache
  // while every picture that covers them is laid over them.
  for (int y = top; y < bottom; ++y)
    for (Laid& l : laid) {
      const Underlay* under = l.picture->under ? &*l.picture->under : nullptr;
      const bool underHere = under && l.under.holds(y);
      const std::uint32_t* underRow = nullptr;
      const auto row = [&] {
        if (!underRow) underRow = under->row(y);
        return underRow;
      };
      if (l.pass && l.pass->holds(y)) l.pass->putDeviceRow(y, underHere ? row() : nullptr, l.under);
      if (under) {
        const auto [from, to] = underlayRows(*target, l.under);
        if (y >= from && y < to) layUnderlayRow(*target, l.under, l.rect, y, row);
      }
    }
  cairo_surface_mark_dirty(target->surface);
  return true;
}

}  // namespace ui
