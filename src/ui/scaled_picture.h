#pragma once
// Puts a picture down scaled, at an opacity, the way cairo's bilinear
// filter does (each device pixel samples the two nearest pixels each way,
// weighted in 128ths; pixels outside the picture are clear), but by a
// routine of its own: the two lines a device row samples are blended once
// into a row of 16-bit lanes, each device pixel then takes its two
// neighbours from that row with the opacity folded into their weights, and
// lays the result over what is there. Only the pixels inside the context's
// clip are touched. Resampling through pixman costs about three times as
// much, most of it where an opacity is applied.
//
//   cairo_scale(cr, ...);  // the picture's pixels in user space
//   if (!paintScaledPicture(cr, picture, area, 0.6)) { /* paint through cairo */ }
//
// Main thread, like the renderer.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"

typedef struct _cairo cairo_t;

namespace ui {

// Lays `picture`, whose pixels lie a pixel to a unit at the user origin of
// `cr`, over the target at `opacity`, within the device rectangle `area`
// (its partly covered edge pixels get their share) and the context's clip.
// False, with nothing drawn, where it does not apply: the user space is not
// a scale of the device's along its axes, the clip is not made of whole
// pixels, the target is not an ARGB32 image, or the operator is not OVER.
bool paintScaledPicture(cairo_t* cr, const Bitmap& picture, const base::Rect& area, double opacity);

// What lies right under a picture (its shadow), laid over the target in the
// picture's own pass wherever the picture puts pixels down: each of those
// pixels is then read and written once, not once for each. `area` is in
// whole device pixels; `row(y)` gives its premultiplied pixels on the
// device row `y`, from `area`'s left, valid until the next call.
struct Underlay {
  base::Rect area;
  std::function<const std::uint32_t*(int y)> row;
};

// As above, laying `under` first where the picture puts pixels down. The
// device rectangle of those pixels (the picture's, within the clip's
// bounds): what of `under` lies outside it is left to the caller. None, with
// nothing drawn, where the picture does not apply.
std::optional<base::Rect> paintScaledPictureOver(cairo_t* cr, const Bitmap& picture,
                                                 const base::Rect& area, double opacity,
                                                 const Underlay& under);

// Lays `under` over the target within the context's clip, but for the
// device rectangle `leftOut` (whole pixels). False, with nothing drawn,
// where the clip is not made of whole pixels, the target is not an ARGB32
// image or the operator is not OVER.
bool layUnderlay(cairo_t* cr, const Underlay& under, const base::Rect& leftOut = base::Rect());

// A picture to be laid with others: where its top left pixel's corner lies
// on the device and how many device pixels each of its pixels spans each
// way (negative: the rows or columns run backwards), `area` and `opacity`
// as above, and what lies under it, if anything.
struct PictureToLay {
  Bitmap picture;
  double originX = 0, originY = 0, scaleX = 1, scaleY = 1;
  base::Rect area;
  double opacity = 1;
  std::optional<Underlay> under;
};

// Lays the pictures over the target in order, each as
// `paintScaledPictureOver` and then `layUnderlay` for the rest of what lies
// under it (or `paintScaledPicture` alone) would, pixel for pixel, but a
// device row at a time: the row takes every picture that covers it in turn
// while it is in the cache, instead of each picture going over the whole
// target again (a flight's pictures overlap several deep). False, with
// nothing drawn, where any of them does not apply.
bool paintScaledPicturesInOnePass(cairo_t* cr, const std::vector<PictureToLay>& pictures);
// Whether the target, operator and clip of `cr` let pictures be laid in one
// pass at all (each picture may still not apply).
bool picturesLayInOnePass(cairo_t* cr);

}  // namespace ui
