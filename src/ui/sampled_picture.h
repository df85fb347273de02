#pragma once
// A picture stretched past what Cairo's matrices hold, sampled a device pixel
// at a time. An image laid over a frame far larger than any screen scales
// its pixels by a factor whose square overflows, and Cairo refuses such a
// matrix (its context stops drawing); the part of the picture the target
// shows is worked out here from the real mapping instead, as Cairo's own
// filters would sample it.
//
//   PictureMapping at{originX, originY, scaleX, scaleY};
//   Bitmap shown = samplePicture(picture, at, area, true);  // then painted at `area`
//
// Main thread, like the renderer.

#include "base/geometry.h"
#include "ui/bitmap.h"

namespace ui {

// Where a picture's pixels fall on the device: the corner of its top left
// pixel, and how many device pixels each of its pixels spans each way
// (negative: its rows or columns run backwards).
struct PictureMapping {
  double originX = 0, originY = 0, scaleX = 1, scaleY = 1;
};

// The device pixels `area` (whole pixels) of `picture` laid as `at` says,
// each sampled at its centre: from the two nearest pixels each way when
// `smooth` (bilinear), else from the nearest; clear past the picture's
// edges. An empty picture where `area` holds no pixel or the mapping is no
// scale.
Bitmap samplePicture(const Bitmap& picture, const PictureMapping& at, const base::Rect& area,
                     bool smooth);

}  // namespace ui
