#pragma once
// Picture comparison for tests: a rendered bitmap against a golden PNG with
// an explicit tolerance. On a mismatch it writes the rendered picture and a
// diff image (differing pixels red over a faded copy) and says where. With
// STRANDLE_UPDATE_GOLDENS=1 in the environment it writes the golden instead.

#include <string>

#include "ui/bitmap.h"

namespace ui {

struct GoldenTolerance {
  // A pixel differs when one channel differs by more than this (0–255).
  int channel = 8;
  // The comparison fails when more than this fraction of pixels differ.
  double fraction = 0.002;
};

struct GoldenResult {
  bool matches = false;
  double differingFraction = 0;
  std::string message;  // why it failed, with the paths of what was written
};

GoldenResult compareWithGolden(const Bitmap& actual, const std::string& goldenPath,
                               GoldenTolerance tolerance = {});

}  // namespace ui
