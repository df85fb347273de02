// A scaled picture's device row comes out the same by every width of lanes
// the processor has: eight, four or two pixels at a time, or one.

#include "ui/picture_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ui {
namespace {

// A blended row (16-bit lanes of premultiplied pixels, at most 255 × 128
// each), the pairs each device pixel samples and their weights folded with
// a factor, what lies under them and what is there.
struct Row {
  std::vector<std::uint16_t> blended;
  std::vector<int> offsets;
  std::vector<std::uint32_t> weights;
  std::vector<std::uint32_t> under, target;
  int shift = 0;
};

std::uint32_t premultiplied(std::mt19937& random, bool opaque) {
  const std::uint32_t a = opaque ? 255 : random() % 256;
  std::uint32_t p = a << 24;
  for (int shift = 0; shift < 24; shift += 8) p |= (a ? random() % (a + 1) : 0) << shift;
  return p;
}

// `factor` in 256ths (256: whole); `opaque` source and under pixels.
Row makeRow(int count, int factor, bool opaque, unsigned seed) {
  std::mt19937 random(seed);
  Row r;
  const int sources = count * 2 + 2;
  for (int x = 0; x < sources; ++x) {
    // Two source rows blended by 128ths: at most 255 × 128 a lane.
    const std::uint32_t a = premultiplied(random, opaque), b = premultiplied(random, opaque);
    const int wb = static_cast<int>(random() % 128);
    for (int c = 0; c < 4; ++c)
      r.blended.push_back(static_cast<std::uint16_t>(((a >> (8 * c)) & 0xff) * (128 - wb) +
                                                     ((b >> (8 * c)) & 0xff) * wb));
  }
  // Moving on by zero to two source pixels a device pixel, as scales from
  // enlarging to halving do.
  int at = 0;
  std::vector<std::uint32_t> pairWeights;
  for (int i = 0; i < count; ++i) {
    r.offsets.push_back(at * 4);
    at = std::min(at + static_cast<int>(random() % 3), sources - 2);
    const int w = static_cast<int>(random() % 128);
    const int by = factor == 256 ? 1 : factor;
    pairWeights.push_back(static_cast<std::uint32_t>((128 - w) * by) |
                          (static_cast<std::uint32_t>(w * by) << 16));
  }
  for (int i = 0; i < count; ++i)
    for (std::size_t lane = 0; lane < kWeightLanes; ++lane) {
      const std::size_t of = static_cast<std::size_t>(i) + (lane < 4 ? 0 : 2);
      r.weights.push_back(of < pairWeights.size() ? pairWeights[of] : 0);
    }
  r.shift = factor == 256 ? 14 : 22;
  for (int i = 0; i < count; ++i) {
    r.under.push_back(premultiplied(random, false));
    r.target.push_back(premultiplied(random, opaque));
  }
  return r;
}

std::vector<std::uint32_t> put(const Row& r, RowLanes lanes, bool withUnder) {
  std::vector<std::uint32_t> out = r.target;
  putPictureRow(lanes, r.blended.data(), r.offsets.data(), r.weights.data(),
                static_cast<int>(out.size()), r.shift, withUnder ? r.under.data() : nullptr,
                out.data());
  return out;
}

TEST(PictureRowsTest, EveryWidthOfLanesGivesTheSamePixels) {
  struct Case {
    int count;
    int factor;
    bool opaque;
  };
  // Counts that leave every width its remainder; faded, whole and a
  // partly covered edge's factor; opaque rows (whose laying adds nothing).
  std::vector<Case> cases;
  for (const int count : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 64, 101})
    for (const int factor : {256, 255, 153, 38, 1})
      for (const bool opaque : {false, true}) cases.push_back({count, factor, opaque});
  const RowLanes widest = widestRowLanes();
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    const Row r = makeRow(c.count, c.factor, c.opaque, static_cast<unsigned>(n) + 1);
    for (const bool withUnder : {false, true}) {
      const std::string name = std::to_string(c.count) + " at " + std::to_string(c.factor) +
                               (c.opaque ? " opaque" : "") + (withUnder ? " over under" : "");
      const std::vector<std::uint32_t> one = put(r, RowLanes::one, withUnder);
      for (const RowLanes lanes : {RowLanes::two, RowLanes::four, RowLanes::eight}) {
        if (lanes > widest) continue;
        EXPECT_EQ(put(r, lanes, withUnder), one) << name << " by " << static_cast<int>(lanes);
      }
    }
  }
}

}  // namespace
}  // namespace ui
