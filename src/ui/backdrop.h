#pragma once
// What shows through a window's glass and materials: the screen behind the
// window, blurred. The renderer finds the views that see through (glass
// views by their backdrop layer's radius, materials that blend behind the
// window), draws what lies behind each at a reduced density, blurs it with
// three box passes each way (a Gaussian's stand-in) and puts it down in the
// view's shape under the window. The blurred pictures are kept by what lay
// behind (a key the scene builds from the items drawn before the window) and
// the radius, so a screen drawn again over the same ground blurs nothing.
//
//   for (const Backdrop& b : backdropsOf(window)) ...   // window space, y down
//   boxBlur(picture, 3);                                // in place
//
// Main thread, like the renderer.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/color.h"

typedef struct _cairo cairo_t;

namespace ui {

class Window;

// A part of a window that shows what lies behind it blurred.
struct Backdrop {
  base::Rect rect;  // window space in points, y down from the window's top left
  double cornerRadius = 0;
  double radius = 0;   // the blur radius, in points
  double opacity = 1;  // the views' it lies in, as presented now
  // Where it shows (window space, like `rect`): within the scroll views
  // around its view; none: all of it.
  std::optional<base::Rect> clip{};
  friend bool operator==(const Backdrop&, const Backdrop&) = default;
};

// The blur radius of a material that blends behind its window (the system
// gives none to change).
inline constexpr double kMaterialBlurRadius = 20;

// The window's visible glass views and behind-window materials (views, and
// the material fills of shapes its hosting views draw), back to front; none
// for an opaque window (nothing shows through it). A material fill that lies
// within one found before it shows what that one shows: it adds none. A
// view shown within a clip (ui/native_view.h) shows its backdrop there
// only, and none where nothing of it shows.
std::vector<Backdrop> backdropsOf(const Window& window);

// What lies behind a backdrop: how to paint it (in the user space of the
// context it is given, at any density) and, when it can be told apart, a
// key that changes whenever it would paint differently, with the pictures
// the key was made from (held while a blur made from them is kept).
struct Behind {
  base::Rect screen;  // what there is to blur: past its edges, its edges repeat
  std::optional<std::uint64_t> key;
  std::vector<Bitmap> pictures;
  std::function<void(cairo_t*)> paint;
};

// Puts down `backdrop` of a window whose top left lies at `origin` in the
// user space of `cr` (the screen's points): what lies behind it, blurred,
// in its rounded shape. Kept by the key of what lies behind, the shape, the
// radius and where it falls on the device's pixels; false (nothing drawn)
// where the user space is not a plain scale of the device's.
bool drawBackdrop(cairo_t* cr, const Backdrop& backdrop, base::Point origin, const Behind& behind);
// Puts down a window's `backdrops` (back to front) as drawBackdrop puts
// down each, alike to the pixel; those blurred afresh that lie near one
// another (a fan of cards) have what lies behind them painted and blurred
// once, together.
void drawBackdrops(cairo_t* cr, const std::vector<Backdrop>& backdrops, base::Point origin,
                   const Behind& behind);
// How many blurs were made so far (the kept ones are not made again).
std::uint64_t backdropsBlurred();

// A blur of what lay beneath a view, as last made (no `blurred` picture:
// what lay there was one colour, or nothing), kept by its maker; with what
// it was made from, so that a change beneath it is blurred again only
// around the change.
struct KeptBlur {
  std::optional<std::uint64_t> key;
  // The pixels beneath that the blur read, as they were (device pixels at
  // `sharpAt`), in a picture whose pixels lay at `picture`.
  Bitmap sharp;
  base::Rect sharpAt, picture;
  // The small picture of the blur's grid before and after blurring, and the
  // grid: its pixels are `factor` device pixels a side (each the mean of
  // those), its first at (gridX, gridY); `boxRadius` is the box passes'
  // radius on it. The blur is put down enlarged from `blurred`.
  Bitmap low, blurred;
  int factor = 0, gridX = 0, gridY = 0, boxRadius = 0;
};

// What was drawn before a view in its own picture (the window's content
// beneath it), blurred by `radius` in its rounded `shape` (in the user space
// of `cr`) in place of the sharp pixels. Nothing when nothing lies there,
// when `cr` paints what lies behind another blur, or where the user space
// is not a plain scale of the device's. A redraw whose clip leaves out
// pixels the blur reads starts from the blur last made for `owner` (kept in
// `kept` when given, else among the process's last few): where the pixels
// beneath changed inside the clip, it is blurred again around them only.
// Whoever redraws part of a picture redraws, once anything beneath the blur
// changed, the change and all the blur's shape within its reach of the
// change (ui/backing_store.h); and all it reads when the blur itself moved.
// Over the blur, when given, `tint` fills the shape (as a fill of the
// rounded shape in that colour would); true when the blur (and the tint)
// were put down.
bool blurBeneath(cairo_t* cr, const base::Rect& shape, double cornerRadius, double radius,
                 std::uint64_t owner, KeptBlur* kept = nullptr,
                 std::optional<Color> tint = std::nullopt);
// How far past its shape blurBeneath reads what lies beneath, in points, at
// any scale of at least one pixel to the point.
double blurBeneathReach(double radius);
// How far past a change of what lies beneath it the blur of blurBeneath
// changes, in points, at `scale` pixels to the point (at most the reach).
double blurBeneathSpread(double radius, double scale);

// Blurs `picture` in place with three box passes of `boxRadius` pixels
// across and three down; pixels past the edges repeat the edge.
void boxBlur(Bitmap& picture, int boxRadius);

}  // namespace ui
