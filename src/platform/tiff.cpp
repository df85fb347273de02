/*
 * Converts between TIFF bytes and Image bitmaps, entirely in memory. Both directions wrap a byte
 * vector in a Memory and hand it to libtiff, whose read, write, seek and size callbacks share that
 * vector and its one position. Decoding has libtiff render the picture into a raster, then repacks
 * each pixel; encoding sets the tags first and then writes the rows from the top. The Memory must
 * outlive the TIFF handle, and the encoded bytes are complete only after TIFFClose.
 */
#include "platform/tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Bytes in memory as libtiff's client I/O sees them.
struct Memory {
  std::vector<std::uint8_t> bytes;
  // Offset of the next read or write. A seek may leave it past the end: a read there returns 0,
  // and a write fills the gap with zeros.
  toff_t position = 0;
};

tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* m = static_cast<Memory*>(handle);
  if (size <= 0 || m->position >= m->bytes.size()) return 0;
  const auto n = std::min<toff_t>(static_cast<toff_t>(size), m->bytes.size() - m->position);
  std::memcpy(buffer, m->bytes.data() + m->position, n);
  m->position += n;
  return static_cast<tsize_t>(n);
}

tsize_t writeProc(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* m = static_cast<Memory*>(handle);
  if (size <= 0) return 0;
  // Bytes already present are overwritten in place, so libtiff can go back and patch what it wrote
  // earlier. Only a write past the end grows the vector: with 10 bytes and position 8, writing 4
  // gives end 12.
  const auto end = m->position + static_cast<toff_t>(size);
  if (end > m->bytes.size()) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->position, buffer, static_cast<std::size_t>(size));
  m->position = end;
  return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* m = static_cast<Memory*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = m->position;
  if (whence == SEEK_END) base = m->bytes.size();
  // toff_t is unsigned, so a negative offset arrives as a huge number and the sum wraps to the
  // right place: base 100 and offset -8 give 92. SEEK_SET leaves base at 0.
  m->position = base + offset;
  return m->position;
}

int closeProc(thandle_t) {
  return 0;
}

toff_t sizeProc(thandle_t handle) {
  return static_cast<Memory*>(handle)->bytes.size();
}

// Returning 0 reports that mapping is unavailable, so libtiff goes through readProc instead.
int mapProc(thandle_t, tdata_t*, toff_t*) {
  return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t) {}

// libtiff reports through global handlers; a picture that does not decode
// is simply none, so its messages are dropped.
void quiet(const char*, const char*, va_list) {}

TIFF* open(Memory& memory, const char* mode) {
  // A function-local static installs the handlers once, on the first open, even when several
  // threads arrive together.
  static const bool silenced = [] {
    TIFFSetErrorHandler(quiet);
    TIFFSetWarningHandler(quiet);
    return true;
  }();
  (void)silenced;
  // The handle keeps the address of `memory`, not a copy; the name only labels libtiff's messages.
  return TIFFClientOpen("pasteboard", mode, &memory, readProc, writeProc, seekProc, closeProc,
                        sizeProc, mapProc, unmapProc);
}

// Larger pictures than this are refused rather than allocated.
constexpr std::uint64_t kMaxPixels = 16384ull * 16384ull;

}  // namespace

std::optional<Image> decodeTIFF(const std::vector<std::uint8_t>& bytes) {
  // A TIFF header alone takes 8 bytes.
  if (bytes.size() < 8) return std::nullopt;
  Memory memory{bytes, 0};
  TIFF* tiff = open(memory, "rm");
  if (!tiff) return std::nullopt;
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  std::optional<Image> out;
  // A missing size tag leaves its zero and is refused here. The product is taken in 64 bits
  // because 65536 x 65536 would wrap to 0 in 32. The limit also keeps both sides within int for
  // the casts below.
  if (width > 0 && height > 0 && std::uint64_t{width} * height <= kMaxPixels) {
    std::vector<std::uint32_t> raster(std::size_t{width} * height);
    // Rows from the top, whatever the file's orientation; ABGR, premultiplied
    // where the file stores associated alpha, straight otherwise.
    if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
      std::uint16_t extraCount = 0;
      std::uint16_t* extra = nullptr;
      const bool associated = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) &&
                              extraCount > 0 && extra[0] == EXTRASAMPLE_ASSOCALPHA;
      Image image;
      image.width = static_cast<int>(width);
      image.height = static_cast<int>(height);
      image.pixels.resize(raster.size());
      for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t p = raster[i];
        std::uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
        const std::uint32_t a = TIFFGetA(p);
        if (!associated && a < 255) {
          r = (r * a + 127) / 255;
          g = (g * a + 127) / 255;
          b = (b * a + 127) / 255;
        }
        // libtiff keeps red in the lowest byte, Image in the third, so red and blue trade places:
        // opaque red 0xFF0000FF becomes 0xFFFF0000.
        image.pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
      }
      out = std::move(image);
    }
  }
  TIFFClose(tiff);
  return out;
}

std::optional<std::vector<std::uint8_t>> encodeTIFF(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
    return std::nullopt;
  Memory memory;
  TIFF* tiff = open(memory, "w");
  if (!tiff) return std::nullopt;
  const auto width = static_cast<std::uint32_t>(image.width);
  const auto height = static_cast<std::uint32_t>(image.height);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  const std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  // The strip size is worked out from the width, samples and bits set above, so this has to follow
  // them.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  std::vector<std::uint8_t> row(std::size_t{width} * 4);
  bool ok = true;
  for (std::uint32_t y = 0; y < height && ok; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t p = image.pixels[std::size_t{y} * width + x];
      row[x * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
      row[x * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
      row[x * 4 + 2] = static_cast<std::uint8_t>(p);
      row[x * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
  }
  TIFFClose(tiff);  // flushes the directory into `memory`
  if (!ok) return std::nullopt;
  return std::move(memory.bytes);
}

}  // namespace platform
