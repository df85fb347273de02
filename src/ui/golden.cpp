/*
 * Decides whether a rendered bitmap matches a stored PNG, and leaves pictures behind to look at
 * when it does not. Control runs through early returns: update mode writes the golden and compares
 * nothing, then a golden that cannot be read or has another pixel size fails before any pixel is
 * looked at. Only then are pixels counted and the diff painted in one loop, and the share of
 * differing pixels decides.
 */
#include "ui/golden.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>

namespace ui {

GoldenResult compareWithGolden(const Bitmap& actual, const std::string& goldenPath,
                               GoldenTolerance tol) {
  GoldenResult r;
  namespace fs = std::filesystem;
  // Only the first character counts: "1" and "10" both update, "0" and an empty value do not.
  if (const char* update = std::getenv("STRANDLE_UPDATE_GOLDENS"); update && *update == '1') {
    fs::create_directories(fs::path(goldenPath).parent_path());
    r.matches = actual.writePNG(goldenPath);
    r.message = r.matches ? "golden written: " + goldenPath : "could not write " + goldenPath;
    return r;
  }
  const fs::path out = fs::temp_directory_path() / "strandle-goldens";
  fs::create_directories(out);
  // Only the stem is kept, so goldens of the same name in different folders share these output
  // paths.
  const std::string stem = fs::path(goldenPath).stem().string();
  const std::string actualPath = (out / (stem + ".actual.png")).string();
  const std::string diffPath = (out / (stem + ".diff.png")).string();

  auto golden = Bitmap::readPNG(goldenPath, actual.scale());
  if (!golden) {
    actual.writePNG(actualPath);
    r.message = "no golden at " + goldenPath + "; rendered picture at " + actualPath;
    return r;
  }
  if (golden->pixelWidth() != actual.pixelWidth() ||
      golden->pixelHeight() != actual.pixelHeight()) {
    actual.writePNG(actualPath);
    r.message = "size differs: golden " + std::to_string(golden->pixelWidth()) + "x" +
                std::to_string(golden->pixelHeight()) + ", rendered " +
                std::to_string(actual.pixelWidth()) + "x" + std::to_string(actual.pixelHeight()) +
                " (at " + actualPath + ")";
    return r;
  }
  const int w = actual.pixelWidth(), h = actual.pixelHeight();
  Bitmap diff = Bitmap::create(w, h, actual.scale());
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards.
  cairo_surface_flush(diff.surface());
  auto* dst = cairo_image_surface_get_data(diff.surface());
  const int stride = cairo_image_surface_get_stride(diff.surface());
  long differing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = actual.rawPixel(x, y), g = golden->rawPixel(x, y);
      int worst = 0;
      for (int c = 0; c < 4; ++c)
        worst = std::max(worst, std::abs(int((a >> (8 * c)) & 0xff) - int((g >> (8 * c)) & 0xff)));
      auto* px = reinterpret_cast<std::uint32_t*>(dst + y * stride + x * 4);
      if (worst > tol.channel) {
        ++differing;
        *px = 0xffff0000u;
      } else {
        // A faded grey copy of the golden for orientation.
        const int lum = (((g >> 16) & 0xff) + ((g >> 8) & 0xff) + (g & 0xff)) / 3;
        // Maps 0–255 to 200–255, so black turns to 200 and 128 to 227.
        const int v = 200 + lum * 55 / 255;
        *px = 0xff000000u | (v << 16) | (v << 8) | v;
      }
    }
  }
  cairo_surface_mark_dirty(diff.surface());
  r.differingFraction = (w > 0 && h > 0) ? double(differing) / (double(w) * h) : 0;
  // The limit itself passes: at 0.002, a 100x100 picture may have 20 differing pixels, not 21.
  r.matches = r.differingFraction <= tol.fraction;
  if (!r.matches) {
    actual.writePNG(actualPath);
    diff.writePNG(diffPath);
    r.message = std::to_string(differing) + " pixels differ (" +
                std::to_string(r.differingFraction * 100) + "%); rendered " + actualPath +
                ", diff " + diffPath;
  }
  return r;
}

}  // namespace ui
