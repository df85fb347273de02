// The small copy of a window picture: a box filter read straight from the
// captured pixels in one pass. Each new pixel is the average of the source
// pixels it covers, rounded once.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/thumbnail_service.h"

namespace strandle {

namespace {

// Two 8-bit channels of a pixel sit 16 bits apart in each half, so one 32-bit
// add sums two channels; 257 rows of 255 still fit in 16 bits.
constexpr std::uint32_t kLanes = 0x00FF00FFu;
constexpr int kRowsPerLaneSum = 257;

// The source pixels [first, last) that each new pixel covers along an axis.
std::vector<std::pair<int, int>> spans(int from, int to) {
  std::vector<std::pair<int, int>> out(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    const int first = static_cast<int>(static_cast<long long>(i) * from / to);
    const int last = static_cast<int>(static_cast<long long>(i + 1) * from / to);
    out[static_cast<std::size_t>(i)] = {first, std::max(first + 1, last)};
  }
  return out;
}

// Adds rows [first, last) of `pixels`, channel pairs into `low` (blue, red)
// and `high` (green, alpha); at most kRowsPerLaneSum rows. Plain loops over
// whole rows of buffers that do not overlap, which the compiler does several
// pixels at a time. Built twice, the wider build taken where the processor
// has it: reading the picture is most of the time, and wider steps keep more
// reads in flight.
[[gnu::target_clones("avx2", "default")]] void sumRows(const std::uint32_t* pixels,
                                                       std::size_t width, int first, int last,
                                                       std::vector<std::uint32_t>& low,
                                                       std::vector<std::uint32_t>& high) {
  std::uint32_t* __restrict lo = low.data();
  std::uint32_t* __restrict hi = high.data();
  const std::uint32_t* __restrict row = pixels + static_cast<std::size_t>(first) * width;
  for (std::size_t i = 0; i < width; ++i) {
    lo[i] = row[i] & kLanes;
    hi[i] = (row[i] >> 8) & kLanes;
  }
  // Four rows a step: a quarter of the trips through the sums.
  int y = first + 1;
  for (; y + 3 < last; y += 4) {
    const std::uint32_t* __restrict a = pixels + static_cast<std::size_t>(y) * width;
    const std::uint32_t* __restrict b = a + width;
    const std::uint32_t* __restrict c = b + width;
    const std::uint32_t* __restrict d = c + width;
    for (std::size_t i = 0; i < width; ++i) {
      lo[i] += (a[i] & kLanes) + (b[i] & kLanes) + (c[i] & kLanes) + (d[i] & kLanes);
      hi[i] += ((a[i] >> 8) & kLanes) + ((b[i] >> 8) & kLanes) + ((c[i] >> 8) & kLanes) +
               ((d[i] >> 8) & kLanes);
    }
  }
  for (; y + 1 < last; y += 2) {
    const std::uint32_t* __restrict a = pixels + static_cast<std::size_t>(y) * width;
    const std::uint32_t* __restrict b = a + width;
    for (std::size_t i = 0; i < width; ++i) {
      lo[i] += (a[i] & kLanes) + (b[i] & kLanes);
      hi[i] += ((a[i] >> 8) & kLanes) + ((b[i] >> 8) & kLanes);
    }
  }
  if (y < last) {
    row = pixels + static_cast<std::size_t>(y) * width;
    for (std::size_t i = 0; i < width; ++i) {
      lo[i] += row[i] & kLanes;
      hi[i] += (row[i] >> 8) & kLanes;
    }
  }
}

// Adds each column span of a band's row sums to its four channel sums in
// `sums`. Every span's sums must still fit each 16-bit lane, so its pairs add
// as they stand; and every span must be `narrowest` columns wide or one more,
// so each takes a fixed count of steps and a mask rather than a branch.
void addSpansInLanes(const std::vector<std::pair<int, int>>& columns, int narrowest,
                     const std::vector<std::uint32_t>& low, const std::vector<std::uint32_t>& high,
                     std::vector<std::uint64_t>& sums) {
  for (std::size_t x = 0; x < columns.size(); ++x) {
    const auto [from, to] = columns[x];
    std::uint32_t lowPairs = 0, highPairs = 0;
    for (int i = from; i < from + narrowest - 1; ++i) {
      lowPairs += low[static_cast<std::size_t>(i)];
      highPairs += high[static_cast<std::size_t>(i)];
    }
    const auto lastColumn = static_cast<std::size_t>(from + narrowest - 1);
    const auto extraColumn = static_cast<std::size_t>(to - 1);
    const std::uint32_t mask = to - from > narrowest ? ~0u : 0u;
    lowPairs += low[lastColumn] + (low[extraColumn] & mask);
    highPairs += high[lastColumn] + (high[extraColumn] & mask);
    std::uint64_t* s = &sums[x * 4];
    s[0] += lowPairs & 0xFFFF, s[1] += highPairs & 0xFFFF;
    s[2] += lowPairs >> 16, s[3] += highPairs >> 16;
  }
}

// The same for any spans: each column's channels taken apart first.
void addSpans(const std::vector<std::pair<int, int>>& columns,
              const std::vector<std::uint32_t>& low, const std::vector<std::uint32_t>& high,
              std::vector<std::uint64_t>& sums) {
  for (std::size_t x = 0; x < columns.size(); ++x) {
    std::uint64_t b = 0, g = 0, r = 0, a = 0;
    for (int i = columns[x].first; i < columns[x].second; ++i) {
      const auto lo = low[static_cast<std::size_t>(i)];
      const auto hi = high[static_cast<std::size_t>(i)];
      b += lo & 0xFFFF;
      r += lo >> 16;
      g += hi & 0xFFFF;
      a += hi >> 16;
    }
    std::uint64_t* s = &sums[x * 4];
    s[0] += b, s[1] += g, s[2] += r, s[3] += a;
  }
}

// `sum / count` rounded to nearest, halves up, through a reciprocal: a
// division per channel would cost more than reading the pixels. The quotient
// is at most 256 and `(sum + count / 2 + 0.5) / count` lies at least
// 0.5 / count away from a whole number, far more than the two roundings can
// move it for any count that fits in memory, so the floor is exact.
std::uint32_t roundedQuotient(std::uint64_t sum, std::uint64_t count, double reciprocal) {
  // Through signed integers: one instruction each way, where unsigned ones
  // take a branch and several.
  const auto n = static_cast<std::int64_t>(sum + count / 2);
  return static_cast<std::uint32_t>(
      static_cast<std::int64_t>((static_cast<double>(n) + 0.5) * reciprocal));
}

}  // namespace

std::pair<int, int> ThumbnailService::smallSize(int width, int height, int maxWidth,
                                                int maxHeight) {
  const double scale = std::min(
      {static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height, 1.0});
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

std::optional<platform::ImageRef> ThumbnailService::makeSmallCopy(const platform::Image& picture,
                                                                  int maxWidth, int maxHeight) {
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || maxWidth <= 0 || maxHeight <= 0 ||
      picture.pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    return std::nullopt;
  const auto [nw, nh] = smallSize(w, h, maxWidth, maxHeight);
  const auto columns = spans(w, nw);
  const auto rows = spans(h, nh);
  int widestColumn = 0, narrowestColumn = w;
  for (const auto& [first, last] : columns) {
    widestColumn = std::max(widestColumn, last - first);
    narrowestColumn = std::min(narrowestColumn, last - first);
  }
  const auto width = static_cast<std::size_t>(w);
  const auto newWidth = static_cast<std::size_t>(nw);

  // Down each band of rows first (whole rows, several pixels per step), then
  // across the band's column spans; premultiplied channels average straight.
  std::vector<std::uint32_t> low(width), high(width);
  std::vector<std::uint64_t> sums(newWidth * 4);
  auto copy = std::make_shared<platform::Image>();
  copy->width = nw;
  copy->height = nh;
  copy->pixels.resize(newWidth * static_cast<std::size_t>(nh));
  for (int y = 0; y < nh; ++y) {
    const auto [first, last] = rows[static_cast<std::size_t>(y)];
    std::fill(sums.begin(), sums.end(), 0);
    for (int band = first; band < last; band += kRowsPerLaneSum) {
      sumRows(picture.pixels.data(), width, band, std::min(last, band + kRowsPerLaneSum), low,
              high);
      const int bandRows = std::min(last, band + kRowsPerLaneSum) - band;
      if (bandRows * widestColumn <= kRowsPerLaneSum && widestColumn - narrowestColumn <= 1)
        addSpansInLanes(columns, narrowestColumn, low, high, sums);
      else
        addSpans(columns, low, high, sums);
    }
    std::uint32_t* out = copy->pixels.data() + static_cast<std::size_t>(y) * newWidth;
    for (std::size_t x = 0; x < newWidth; ++x) {
      const auto count = static_cast<std::uint64_t>(last - first) *
                         static_cast<std::uint64_t>(columns[x].second - columns[x].first);
      const double reciprocal = 1.0 / static_cast<double>(count);
      const std::uint64_t* s = &sums[x * 4];
      out[x] = roundedQuotient(s[0], count, reciprocal) |
               roundedQuotient(s[1], count, reciprocal) << 8 |
               roundedQuotient(s[2], count, reciprocal) << 16 |
               roundedQuotient(s[3], count, reciprocal) << 24;
    }
  }
  return platform::ImageRef(std::move(copy));
}

}  // namespace strandle
