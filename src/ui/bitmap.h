#pragma once
// An immutable picture: premultiplied 32-bit pixels with a scale (pixels per
// point), shared by value. It is what layers show as contents, what image
// views draw, what window pictures and app icons are, and what the renderer
// produces. PNG in and out.
//
// Copies made from a picture to draw it faster (its halvings, its shadows)
// are kept with its pixels and go with the last Bitmap sharing them; they
// assume the pixels no longer change once the picture is drawn. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "platform/image.h"
#include "ui/color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

// The pixels of an ARGB32 image `surface`, copied out (the surface stays the
// caller's).
platform::ImageRef imageOfSurface(cairo_surface_t* surface);

class Bitmap {
 public:
  Bitmap() = default;
  // A transparent picture of the given pixel size.
  static Bitmap create(int pixelWidth, int pixelHeight, double scale = 1);
  // A picture filled with one colour (an app icon stand-in).
  static Bitmap solid(base::Size points, Color color, double scale = 1);
  // The widest and tallest picture an image surface holds, in pixels.
  static constexpr int kLargestSide = 32767;
  // The pixels of a platform image (0xAARRGGBB rows); empty for an image
  // without pixels or with fewer pixels than its size. An image wider or
  // taller than kLargestSide comes as its halving that fits (halved again
  // while it does not), the same size in points: its scale falls with it.
  static Bitmap fromImage(const platform::Image& image, double scale = 1);
  // The same, sharing the image's pixels instead of copying them: the image
  // stays alive as long as the picture (its pixels never change either).
  static Bitmap fromImage(platform::ImageRef image, double scale = 1);
  // The pixels as a platform image (what a menu item view hands its menu);
  // none for an empty picture.
  platform::ImageRef toImage() const;
  // Takes a reference to an image surface of format ARGB32.
  static Bitmap adopt(cairo_surface_t* surface, double scale = 1);
  static std::optional<Bitmap> readPNG(const std::string& path, double scale = 1);
  bool writePNG(const std::string& path) const;
  // PNG bytes in memory; none when they are not a PNG that decodes.
  static std::optional<Bitmap> decodePNG(const std::vector<std::uint8_t>& bytes, double scale = 1);
  // None when the picture is empty or cannot be encoded.
  std::optional<std::vector<std::uint8_t>> encodePNG() const;

  explicit operator bool() const { return surface_ != nullptr; }
  int pixelWidth() const;
  int pixelHeight() const;
  double scale() const { return scale_; }
  base::Size size() const;  // in points

  // Straight-alpha colour of a pixel; clear outside the picture.
  Color pixel(int x, int y) const;
  std::uint32_t rawPixel(int x, int y) const;

  // The picture or the smallest of its halvings (each half the one before,
  // made on the first ask and kept) that is still at least `fraction` of
  // its pixel size across; drawing that shrunk by no more than half looks
  // like the picture shrunk, at a fraction of the work.
  Bitmap reduced(double fraction) const;
  // A picture made from this one by `make` and kept with it under `key`
  // (at most kKeptDerived of them, the least recently asked for going).
  Bitmap derived(const std::string& key, const std::function<Bitmap()>& make) const;
  static constexpr std::size_t kKeptDerived = 8;
  // How far the corners of the picture's shape reach in (pixels across,
  // down): inside that margin every row's alpha is the same along the
  // middle, and every column's (a rectangle, rounded or not, gives its
  // corner radius). Worked out once and kept.
  std::pair<int, int> cornerExtent() const;

  // What tells these pixels from every other picture's while the scheduler
  // runs: the same for each copy of this picture, never given to another
  // (its address may be, once its pixels are gone) nor kept past a change
  // through surfaceToChange. Given on first ask; none for an empty picture
  // or without a scheduler.
  std::optional<std::uint64_t> identity() const;

  // For drawing into a fresh bitmap before it is shared.
  cairo_surface_t* surface() const { return surface_.get(); }
  // For an owner that keeps a picture to draw into again (a window's
  // backing store): its pixels when no other Bitmap shares them (the copies
  // kept with them are let go), else null (a holder's picture never changes).
  cairo_surface_t* surfaceToChange();

  friend bool operator==(const Bitmap& a, const Bitmap& b) { return a.surface_ == b.surface_; }

 private:
  std::shared_ptr<cairo_surface_t> surface_;
  double scale_ = 1;
};

}  // namespace ui
