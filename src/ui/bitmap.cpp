/*
 * Keeps pixel pictures as reference-counted cairo ARGB32 surfaces, filled from raw images, solid
 * colours or PNG data and read back as images, PNG bytes or single pixels. Copies of a Bitmap
 * share one surface, and what is worked out from its pixels (halvings, derived pictures, corner
 * extent, identity) hangs on that surface as user data, so the copies share that too. Whoever
 * wants to draw into existing pixels goes through surfaceToChange, which refuses while they are
 * shared and drops the worked-out data first. Code touching pixel memory directly flushes the
 * surface before and marks it dirty after writing.
 */
#include "ui/bitmap.h"

#include "base/scheduler.h"
#include "ui/kept_pictures.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

namespace {
// Takes over the one reference the caller holds and adds none; a caller that must keep its own
// takes another first, as adopt does.
std::shared_ptr<cairo_surface_t> own(cairo_surface_t* s) {
  return std::shared_ptr<cairo_surface_t>(s, [](cairo_surface_t* p) { cairo_surface_destroy(p); });
}

constexpr std::array<std::uint8_t, 8> kPNGSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A position in a byte vector it only borrows; the vector must outlive the decoding.
struct ByteReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t offset = 0;
};

// All or nothing: a request running past the end copies no bytes and fails, so a truncated PNG
// becomes an error surface, which normalised turns into nullopt.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  if (reader->offset + length > reader->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A decoded surface normalised to ARGB32, so that pixel access is uniform;
// takes the surface over.
std::optional<Bitmap> normalised(cairo_surface_t* s, double scale) {
  // Cairo reports a failed load as a surface in an error state, not as null, so the status is what
  // tells. The surface is released on this path too, since it was taken over.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  Bitmap b =
      Bitmap::create(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), scale);
  cairo_t* cr = cairo_create(b.surface());
  cairo_set_source_surface(cr, s, 0, 0);
  // SOURCE replaces the target's pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  cairo_surface_flush(b.surface());
  return b;
}

// What is kept with a picture's pixels, as the surface's user data: the
// surface frees it when its last reference goes.
struct Copies {
  // Each is made from the one before it, so the list has no gaps: entry 0 is the half, entry 1 the
  // quarter.
  std::vector<Bitmap> halvings;  // half, quarter, ...
  KeptPictures derived;
  // Empty until cornerExtent first measures it.
  std::optional<std::pair<int, int>> cornerExtent;
  std::optional<std::uint64_t> identity;
};

// The identities given out while the scheduler runs.
struct Identities {
  // Raised before it is handed out, so the first identity is 1.
  std::uint64_t last = 0;
};

// Cairo tells user data apart by the key's address, not its contents, so setting, finding and
// clearing must all use this one object.
const cairo_user_data_key_t kCopiesKey{};

// Finds the record kept with the surface, or attaches an empty one on first use. The reference
// holds until the surface is freed or surfaceToChange clears the record, so it must not be kept
// across either.
Copies& copiesOf(cairo_surface_t* surface) {
  if (void* kept = cairo_surface_get_user_data(surface, &kCopiesKey))
    return *static_cast<Copies*>(kept);
  auto copies = std::make_unique<Copies>();
  Copies& out = *copies;
  cairo_surface_set_user_data(surface, &kCopiesKey, copies.release(),
                              [](void* p) { delete static_cast<Copies*>(p); });
  return out;
}

// Each pixel the mean of the 2x2 block it covers (the last row and column
// repeated where a side is odd); premultiplied channels average as they are.
// Rows are `stride` bytes apart in the source and `outStride` in the output,
// which is ((w + 1) / 2) x ((h + 1) / 2), at least 1 x 1.
void halvePixels(const unsigned char* src, int w, int h, std::ptrdiff_t stride, unsigned char* dst,
                 std::ptrdiff_t outStride) {
  // Odd sides round up: 5 x 3 becomes 3 x 2.
  const int hw = std::max(1, (w + 1) / 2), hh = std::max(1, (h + 1) / 2);
  // Two channels at a time in 16-bit lanes: four bytes and the rounding sum
  // to at most 1022, so no lane carries into the next.
  constexpr std::uint32_t kLanes = 0x00FF00FF, kRound = 0x00020002;
  // Rounds to nearest: bytes 10, 11, 12 and 14 sum to 47, plus 2 is 49, and shifting by two gives
  // 12. The mask after the shift drops the low bits of the upper lane that slid into the lower
  // one.
  const auto mean = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    const std::uint32_t even = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + kRound;
    const std::uint32_t odd = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) +
                              ((d >> 8) & kLanes) + kRound;
    return ((even >> 2) & kLanes) | (((odd >> 2) & kLanes) << 8);
  };
  for (int y = 0; y < hh; ++y) {
    // Clamped so that an odd height reads its last row twice: with h = 3, output row 1 takes
    // source row 2 for both.
    const auto* r0 = reinterpret_cast<const std::uint32_t*>(src + std::min(2 * y, h - 1) * stride);
    const auto* r1 =
        reinterpret_cast<const std::uint32_t*>(src + std::min(2 * y + 1, h - 1) * stride);
    auto* d = reinterpret_cast<std::uint32_t*>(dst + y * outStride);
    const int pairs = w / 2;  // columns with both of their source pixels
    for (int x = 0; x < pairs; ++x) d[x] = mean(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
    // Runs at most once, for the last column of an odd width: with w = 5, x = 2 reads column 4
    // twice. Keeping it apart spares the main loop the clamping.
    for (int x = pairs; x < hw; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      d[x] = mean(r0[x0], r0[x1], r1[x0], r1[x1]);
    }
  }
}

Bitmap halve(const Bitmap& source, double scale) {
  const int w = source.pixelWidth(), h = source.pixelHeight();
  Bitmap out = Bitmap::create(std::max(1, (w + 1) / 2), std::max(1, (h + 1) / 2), scale);
  cairo_surface_flush(source.surface());
  cairo_surface_flush(out.surface());
  halvePixels(cairo_image_surface_get_data(source.surface()), w, h,
              cairo_image_surface_get_stride(source.surface()),
              cairo_image_surface_get_data(out.surface()),
              cairo_image_surface_get_stride(out.surface()));
  cairo_surface_mark_dirty(out.surface());
  return out;
}

// A picture wider or taller than an image surface holds, halved until it
// fits (a window picture of a window many screens long, at 2x or 3x): what
// the screen shows of it is drawn from that copy, the same size in points.
// The picture's own pixels stay as they are.
platform::ImageRef fittingCopy(const platform::Image& image) {
  // Stays null when the image already fits, so callers check fits first.
  platform::ImageRef copy;
  const platform::Image* from = &image;
  // Both sides halve together, which keeps the proportions even if just one is too long. A side
  // one pixel over twice the limit takes two rounds.
  while (from->width > Bitmap::kLargestSide || from->height > Bitmap::kLargestSide) {
    auto half = std::make_shared<platform::Image>();
    half->width = std::max(1, (from->width + 1) / 2);
    half->height = std::max(1, (from->height + 1) / 2);
    half->pixels.resize(static_cast<std::size_t>(half->width) *
                        static_cast<std::size_t>(half->height));
    halvePixels(reinterpret_cast<const unsigned char*>(from->pixels.data()), from->width,
                from->height, from->bytesPerRow(),
                reinterpret_cast<unsigned char*>(half->pixels.data()), half->bytesPerRow());
    // Only now may the previous copy go: `from` pointed into it while the half was being filled.
    // It is pointed at the new one next.
    copy = std::move(half);
    from = copy.get();
  }
  return copy;
}

// The sides are checked before the casts, as a negative one would turn into a huge unsigned count.
// Surplus pixels are accepted.
bool hasAllPixels(const platform::Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() >=
             static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

bool fits(const platform::Image& image) {
  return image.width <= Bitmap::kLargestSide && image.height <= Bitmap::kLargestSide;
}
}  // namespace

// Negative sides count as 0, and new pixels start out transparent. If cairo cannot make the
// surface, the Bitmap holds one in an error state, whose pixel data is null.
Bitmap Bitmap::create(int w, int h, double scale) {
  Bitmap b;
  b.surface_ = own(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 0), std::max(h, 0)));
  b.scale_ = scale;
  return b;
}

Bitmap Bitmap::fromImage(const platform::Image& image, double scale) {
  if (!hasAllPixels(image)) return {};
  if (!fits(image)) {
    const platform::ImageRef copy = fittingCopy(image);
    // The scale shrinks with the width, so the size in points stays: 40000 pixels at scale 2
    // halved to 20000 get scale 1, still 20000 points. The copy fits, so this does not come back
    // here for another halving.
    return fromImage(copy, scale * copy->width / image.width);
  }
  Bitmap b = create(image.width, image.height, scale);
  cairo_surface_t* surface = b.surface();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data) return {};  // no room for the pixels
  const int stride = cairo_image_surface_get_stride(surface);
  // Row by row, because cairo's stride may be longer than the image's packed rows.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                static_cast<std::size_t>(image.width) * 4);
  cairo_surface_mark_dirty(surface);
  return b;
}

// Copies the pixels into an image of its own with packed rows, dropping any stride padding. The
// surface must have four bytes per pixel.
platform::ImageRef imageOfSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  auto image = std::make_shared<platform::Image>();
  image->width = cairo_image_surface_get_width(surface);
  image->height = cairo_image_surface_get_height(surface);
  const auto width = static_cast<std::size_t>(image->width);
  image->pixels.resize(width * static_cast<std::size_t>(image->height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image->height; ++y)
    std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * width,
                data + static_cast<std::ptrdiff_t>(y) * stride, width * 4);
  return image;
}

platform::ImageRef Bitmap::toImage() const {
  if (!surface_) return nullptr;
  return imageOfSurface(surface_.get());
}

Bitmap Bitmap::fromImage(platform::ImageRef image, double scale) {
  // Wrapping the image's pixels without a copy needs them complete, within the size limit and with
  // rows exactly as cairo would lay them out. Otherwise they are copied, or halved first; a null
  // image gives an empty Bitmap.
  if (!image || !hasAllPixels(*image) || !fits(*image) ||
      cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image->width) != image->bytesPerRow())
    return image ? fromImage(*image, scale) : Bitmap();
  // Cairo only reads the pixels of a picture it draws from.
  auto* pixels = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image->pixels.data()));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels, CAIRO_FORMAT_ARGB32, image->width, image->height, image->bytesPerRow());
  // A key apart from kCopiesKey, so that clearing the worked-out data leaves the hold on the image
  // in place.
  static const cairo_user_data_key_t kImageKey{};
  // A reference of the surface's own, which keeps the pixels alive until cairo lets the surface
  // go, even after the caller drops the image.
  auto holder = std::make_unique<platform::ImageRef>(image);
  // Ownership passes only on success: on failure the holder still frees its reference, and the
  // pixels are copied instead.
  if (cairo_surface_set_user_data(surface, &kImageKey, holder.get(), [](void* p) {
        delete static_cast<platform::ImageRef*>(p);
      }) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return fromImage(*image, scale);
  }
  holder.release();  // the surface owns it now
  Bitmap b;
  b.surface_ = own(surface);
  b.scale_ = scale;
  return b;
}

Bitmap Bitmap::solid(base::Size points, Color c, double scale) {
  // Rounds up so that a partly covered last pixel is included: 3.3 points at scale 2 are 6.6
  // pixels, made 7, and size() then reports 3.5.
  Bitmap b = create(static_cast<int>(std::ceil(points.width * scale)),
                    static_cast<int>(std::ceil(points.height * scale)), scale);
  cairo_t* cr = cairo_create(b.surface());
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

Bitmap Bitmap::adopt(cairo_surface_t* surface, double scale) {
  Bitmap b;
  // The extra reference is the one the Bitmap will release; the caller's own stays the caller's to
  // release.
  b.surface_ = own(cairo_surface_reference(surface));
  b.scale_ = scale;
  return b;
}

std::optional<Bitmap> Bitmap::readPNG(const std::string& path, double scale) {
  return normalised(cairo_image_surface_create_from_png(path.c_str()), scale);
}

std::optional<Bitmap> Bitmap::decodePNG(const std::vector<std::uint8_t>& bytes, double scale) {
  // The length goes first, since the comparison reads eight bytes whatever the vector holds.
  if (bytes.size() < kPNGSignature.size() ||
      !std::equal(kPNGSignature.begin(), kPNGSignature.end(), bytes.begin()))
    return std::nullopt;
  // Can live on the stack because cairo finishes reading before the call returns.
  ByteReader reader{&bytes};
  return normalised(cairo_image_surface_create_from_png_stream(readBytes, &reader), scale);
}

std::optional<std::vector<std::uint8_t>> Bitmap::encodePNG() const {
  if (!surface_) return std::nullopt;
  std::vector<std::uint8_t> out;
  // On failure the bytes gathered so far are discarded, so no partial PNG gets out.
  if (cairo_surface_write_to_png_stream(surface_.get(), appendBytes, &out) != CAIRO_STATUS_SUCCESS)
    return std::nullopt;
  return out;
}

bool Bitmap::writePNG(const std::string& path) const {
  if (!surface_) return false;
  return cairo_surface_write_to_png(surface_.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

int Bitmap::pixelWidth() const {
  return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}
int Bitmap::pixelHeight() const {
  return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}
base::Size Bitmap::size() const {
  return {pixelWidth() / scale_, pixelHeight() / scale_};
}

// Null when empty or when another Bitmap shares the surface; the caller then has to draw into a
// copy. What was worked out from the old pixels is dropped before they change, or reduced and
// cornerExtent would go on answering for them. The identity goes too, so a later call gives a new
// one.
cairo_surface_t* Bitmap::surfaceToChange() {
  if (!surface_ || surface_.use_count() > 1) return nullptr;
  cairo_surface_set_user_data(surface_.get(), &kCopiesKey, nullptr, nullptr);
  return surface_.get();
}

// Returns the smallest halving that still has at least `fraction` of the pixels each way. For 100
// x 80 at 0.3 the floor is 30 x 24: 50 x 40 passes, 25 x 20 would not, so 50 x 40 is returned. The
// negated test also sends a NaN fraction back unreduced.
Bitmap Bitmap::reduced(double fraction) const {
  if (!surface_ || !(fraction < 1) || pixelWidth() < 2 || pixelHeight() < 2) return *this;
  Copies& copies = copiesOf(surface_.get());
  const Bitmap* best = this;
  for (std::size_t level = 0;; ++level) {
    const int w = best->pixelWidth(), h = best->pixelHeight();
    // The next halving would fall under the fraction, or cannot shrink.
    if ((w + 1) / 2 < fraction * pixelWidth() || (h + 1) / 2 < fraction * pixelHeight() || w < 2 ||
        h < 2)
      return *best;
    // Levels are made one at a time as needed and kept for later calls. The scale is worked out
    // from the full picture: 100 pixels at scale 2 give 50 at 1, then 25 at 0.5.
    if (level == copies.halvings.size()) {
      // Same size in points: the scale shrinks with the pixels.
      copies.halvings.push_back(halve(*best, scale_ * ((w + 1) / 2) / pixelWidth()));
    }
    // Taken afresh after the push, which may have moved the elements `best` pointed to.
    best = &copies.halvings[level];
  }
}

// The key must name everything the result depends on besides the pixels, because a hit returns the
// kept picture without calling `make`. An empty Bitmap has nowhere to keep it and makes it each
// time.
Bitmap Bitmap::derived(const std::string& key, const std::function<Bitmap()>& make) const {
  if (!surface_) return make();
  return keptOrMade(copiesOf(surface_.get()).derived, kKeptDerived, key, make);
}

// The list runs from least to most recently used. With a bound of 2 holding a, b, asking for a
// reorders it to b, a, and asking for c then drops b.
Bitmap keptOrMade(KeptPictures& kept, std::size_t bound, const std::string& key,
                  const std::function<Bitmap()>& make) {
  const auto it =
      std::find_if(kept.begin(), kept.end(), [&](const auto& e) { return e.first == key; });
  if (it != kept.end()) {
    std::rotate(it, it + 1, kept.end());
    return kept.back().second;
  }
  // Made before the list is touched, so a `make` that throws costs no kept picture.
  Bitmap made = make();
  if (kept.size() >= bound) kept.erase(kept.begin());
  kept.emplace_back(key, made);
  return made;
}

std::optional<std::uint64_t> Bitmap::identity() const {
  if (!surface_) return std::nullopt;
  Copies& copies = copiesOf(surface_.get());
  // Without a scheduler nothing is stored, so a later call can still give these pixels a number.
  if (!copies.identity && base::Scheduler::isInstalled())
    copies.identity = ++base::Scheduler::current().processShared<Identities>().last;
  return copies.identity;
}

// Measures how far in from the edges the alpha still varies, ignoring colour. A 10 x 10 picture,
// opaque but for corners cut 3 pixels deep, gives {3, 3}: in row 0 the middle's run spans columns
// 3 to 6, and rows 3 to 6 match the middle row.
std::pair<int, int> Bitmap::cornerExtent() const {
  if (!surface_) return {0, 0};
  Copies& copies = copiesOf(surface_.get());
  if (copies.cornerExtent) return *copies.cornerExtent;
  const int w = pixelWidth(), h = pixelHeight();
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  auto alpha = [&](int x, int y) {
    // An ARGB32 pixel is a 32-bit word in native byte order with alpha on top, so the shift works
    // on either endianness.
    return *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride +
                                                   x * 4) >>
           24;
  };
  // Rows: from the middle out, the run of the middle's alpha.
  int across = 0;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t middle = alpha(w / 2, y);
    int left = w / 2, right = w / 2;
    while (left > 0 && alpha(left - 1, y) == middle) --left;
    while (right < w - 1 && alpha(right + 1, y) == middle) ++right;
    // The widest margin on either side over all rows, so one figure serves left and right.
    across = std::max({across, left, w - 1 - right});
  }
  // Columns: from the middle out, the rows whose alpha is the middle row's.
  auto sameAlpha = [&](int a, int b) {
    // Compares whole rows, as a single differing column ends the stretch.
    for (int x = 0; x < w; ++x)
      if (alpha(x, a) != alpha(x, b)) return false;
    return true;
  };
  int top = h / 2, bottom = h / 2;
  while (top > 0 && sameAlpha(top - 1, h / 2)) --top;
  while (bottom < h - 1 && sameAlpha(bottom + 1, h / 2)) ++bottom;
  const int down = std::max(top, h - 1 - bottom);
  copies.cornerExtent = std::pair{across, down};
  return *copies.cornerExtent;
}

// The pixel as stored, with premultiplied colour. Outside the picture, or without one, it is 0,
// which reads the same as a transparent pixel.
std::uint32_t Bitmap::rawPixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
}

Color Bitmap::pixel(int x, int y) const {
  const std::uint32_t p = rawPixel(x, y);
  const double a = ((p >> 24) & 0xff) / 255.0;
  // Leaves before the division by alpha below, which undoes the premultiplying: 0x80400000 has red
  // 64 under alpha 128, giving red 0.5.
  if (a == 0) return Color::clear();
  return {((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a, (p & 0xff) / 255.0 / a, a};
}

}  // namespace ui
