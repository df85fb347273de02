#pragma once
// How a scaled picture's device row is put down (ui/scaled_picture.h): by
// the widest lanes the processor has, or narrower ones. Every width gives
// the same pixels; the renderer takes the widest, tests hold them to each
// other.

#include <cstddef>
#include <cstdint>

namespace ui {

// A device pixel's weights (a 16-bit pair) take this many 32-bit lanes:
// four times its own, then four times those of the pixel two further on.
inline constexpr std::size_t kWeightLanes = 8;

// One pixel at a time, two (SSE2), four (AVX2) or eight (AVX-512).
enum class RowLanes { one, two, four, eight };

// The widest this processor has.
RowLanes widestRowLanes();

// The device pixels [0, count) of a row, each from the pair of the blended
// row (16-bit lanes, four to a source pixel) at `offsets[i]`, weighted by
// the two 16-bit halves of `weights[kWeightLanes * i]`, the sums shifted
// down by `shift`; with `under`, those pixels are laid over `dst` first.
// By lanes no wider than `widest` (nor than the processor has).
void putPictureRow(RowLanes widest, const std::uint16_t* row, const int* offsets,
                   const std::uint32_t* weights, int count, int shift,
                   const std::uint32_t* under, std::uint32_t* dst);

}  // namespace ui
