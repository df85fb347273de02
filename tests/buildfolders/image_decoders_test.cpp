// The picture formats a project's icon comes in, each made here from pixel
// data: every form decodes to its size and colour, an icon file gives its
// largest member, and damaged files (cut short, lengths past the end, huge
// sizes, runs that overshoot) give nothing instead of a crash.

#include "buildfolders/image_decoders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "buildfolders/derived_data.h"
#include "buildfolders/derived_data_fixture.h"
#include "buildfolders/file_helpers.h"
#include "image_fixtures.h"

namespace strandle {
namespace {

using fixtures::Bytes;
using fixtures::Colour;

// Alpha is left at its default of 255, so this one is opaque. The red below carries alpha 128 and
// shows whether a decoder keeps translucency.
constexpr Colour kTeal{20, 160, 150};
constexpr Colour kHalfRed{220, 30, 40, 128};

// "WxH r,g,b,a" of the picture's middle pixel, channels 0 to 255.
std::string describe(const std::optional<ui::Bitmap>& image) {
  // This word is what the damaged-file test compares against, so it must not look like any size
  // and colour text.
  if (!image) return "none";
  const ui::Color c = image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2);
  // Channels are doubles from 0 to 1. They are rounded, not truncated, so a 128 that comes back as
  // 127.9999 still prints as 128.
  const auto byte = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
  return std::to_string(image->pixelWidth()) + "x" + std::to_string(image->pixelHeight()) + " " +
         byte(c.r) + "," + byte(c.g) + "," + byte(c.b) + "," + byte(c.a);
}

// Within `steps` of each channel: lossy forms come back a few steps off,
// translucent ones a step or two off (the picture keeps premultiplied bytes).
bool near(const std::optional<ui::Bitmap>& image, Colour c, int width, int height, int steps = 6) {
  // The size is compared first, so no pixel is read from a missing picture or from one of the
  // wrong size.
  if (!image || image->pixelWidth() != width || image->pixelHeight() != height) return false;
  const ui::Color p = image->pixel(width / 2, height / 2);
  // The scaled channel is compared unrounded, so with `steps` 0 it has to equal the wanted byte
  // exactly.
  const auto close = [steps](double v, unsigned char want) {
    return std::abs(v * 255 - want) <= steps;
  };
  return close(p.r, c.r) && close(p.g, c.g) && close(p.b, c.b) && close(p.a, c.a);
}

// One uncoded alpha byte per pixel, the same all over: side 16 gives 256 bytes. The cast comes
// first so that the product is worked out as size_t.
Bytes mask(int side, unsigned char alpha) {
  return Bytes(static_cast<std::size_t>(side) * side, alpha);
}

// Each row builds a whole container and names the square it should decode to. Masks stand after
// their picture in some rows and before it in another, so member order must not matter. PNG and
// JPEG 2000 members are expected at their own pixel size: 40 for the one in "ic07", 24 for the one
// in "ic08".
TEST(ImageDecodersTest, EveryIconFileMemberKindDecodesToItsSizeAndColour) {
  struct Case {
    const char* what;
    Bytes file;
    int side;
    Colour colour;
  };
  // Same red, green and blue as kHalfRed, so in the row with three members only size and alpha
  // tell the PNG from the ARGB member. That PNG stands in the middle, so taking the first or the
  // last member would fail.
  const Colour opaqueRed{220, 30, 40};
  // These alphas match the mask bytes in the rows that use them, 128 for the 16 square and 64 for
  // the 128 square.
  const Colour halfTeal{20, 160, 150, 128}, quarterTeal{20, 160, 150, 64};
  const std::vector<Case> cases = {
      {"16 RGB runs with their mask",
       fixtures::icns(
           {{"is32", fixtures::packedSquare(16, kTeal, "RGB")}, {"s8mk", mask(16, 128)}}),
       16, halfTeal},
      {"32 RGB raw with their mask",
       fixtures::icns({{"l8mk", mask(32, 255)}, {"il32", fixtures::rawSquare(32, kTeal)}}), 32,
       kTeal},
      {"48 RGB runs without a mask, opaque",
       fixtures::icns({{"ih32", fixtures::packedSquare(48, kTeal, "RGB")}}), 48, kTeal},
      {"128 RGB runs after four zero bytes, with their mask",
       fixtures::icns(
           {{"it32", fixtures::join({Bytes(4, 0), fixtures::packedSquare(128, kTeal, "RGB")})},
            {"t8mk", mask(128, 64)}}),
       128, quarterTeal},
      {"16 ARGB runs",
       fixtures::icns({{"ic04", fixtures::join({fixtures::text("ARGB"),
                                                fixtures::packedSquare(16, kHalfRed, "ARGB")})}}),
       16, kHalfRed},
      {"32 ARGB runs",
       fixtures::icns({{"ic05", fixtures::join({fixtures::text("ARGB"),
                                                fixtures::packedSquare(32, kHalfRed, "ARGB")})}}),
       32, kHalfRed},
      {"32 as a PNG in an ARGB member",
       fixtures::icns({{"ic05", fixtures::png(32, 32, opaqueRed)}}), 32, opaqueRed},
      {"JPEG 2000 member", fixtures::icns({{"ic08", fixtures::jpeg2000(24, 24, kHalfRed)}}), 24,
       kHalfRed},
      {"the largest member wins, whatever its kind",
       fixtures::icns({{"is32", fixtures::packedSquare(16, kTeal, "RGB")},
                       {"ic07", fixtures::png(40, 40, opaqueRed)},
                       {"ic05", fixtures::join({fixtures::text("ARGB"),
                                                fixtures::packedSquare(32, kHalfRed, "ARGB")})}}),
       40, opaqueRed},
      {"a damaged member is passed over",
       fixtures::icns({{"ic07", Bytes(30, 7)}, {"il32", fixtures::rawSquare(32, kTeal)}}), 32,
       kTeal},
  };
  // Two steps allow for premultiplied storage. At alpha 64 a blue of 150 is 37.6 when
  // premultiplied; kept as 38 it comes back as about 151.4.
  for (const Case& c : cases) {
    const auto image = files::decodeImage(c.file);
    EXPECT_TRUE(near(image, c.colour, c.side, c.side, 2)) << c.what << ": " << describe(image);
  }
}

// These files go in bare, without a container, and decodeImage gets no name or type with them. The
// sides differ in each picture, so swapped width and height would fail. JPEG 2000 is coded
// losslessly and gets no tolerance, while JPEG and HEIC get the default 6 steps.
TEST(ImageDecodersTest, BitmapFormatsAreToldByTheirBytes) {
  const Bytes j2k = fixtures::jpeg2000(20, 10, kTeal);
  EXPECT_TRUE(near(files::decodeImage(j2k), kTeal, 20, 10, 0));
  EXPECT_TRUE(near(files::decodeImage(fixtures::jpeg(30, 20, kTeal)), kTeal, 30, 20));
  const Bytes heic = fixtures::heic(64, 48, kTeal);
  // heic() returns nothing when there is no encoder. Stopping here names that cause instead of
  // showing a decoder mismatch on the next line.
  ASSERT_FALSE(heic.empty()) << "libheif has no HEVC encoder here";
  EXPECT_TRUE(near(files::decodeImage(heic), kTeal, 64, 48)) << describe(files::decodeImage(heic));
}

// The bytes with a big-endian 16-bit value written at `at`.
Bytes patched16(Bytes bytes, std::size_t at, unsigned value) {
  // 60000 is 0xEA60, so 0xEA goes to `at` and 0x60 after it. There is no bounds check: `at + 1`
  // must lie inside the bytes. The caller's own copy stays as it was, which lets calls be nested.
  bytes[at] = static_cast<unsigned char>(value >> 8);
  bytes[at + 1] = static_cast<unsigned char>(value);
  return bytes;
}

// Where a JPEG's frame header keeps its height (width follows).
std::size_t jpegSizeAt(const Bytes& jpeg) {
  // FF C0 opens a baseline frame header. Two marker bytes, two length bytes and one precision byte
  // come before the height, hence 5. Writing the test as `i + 1 < size` also keeps an empty input
  // from wrapping below zero.
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  ADD_FAILURE() << "no frame header";
  return 0;
}

// The min keeps resize from growing the bytes with zeros when `keep` is larger than the file.
Bytes cut(Bytes bytes, std::size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

// Each row spoils one thing in a file that is otherwise well formed, or gives bytes that are no
// picture at all. All of them must come back as an empty optional.
TEST(ImageDecodersTest, DamagedFilesGiveNoPicture) {
  // A plane of 256 equal bytes packs to 4 bytes, so this is 12 long. Cutting 3 leaves the blue
  // plane with a control byte and no value after it.
  const Bytes rgb16 = fixtures::packedSquare(16, kTeal, "RGB");
  const Bytes pngFile = fixtures::png(8, 8, kTeal);
  Bytes hugePNG = pngFile;
  // A PNG has 8 signature bytes, then the header chunk's length and type, 4 bytes each. Its width
  // therefore starts at 16 and its height at 20. Both become 1048576.
  for (std::size_t at : {16u, 20u}) {
    const Bytes huge = fixtures::bigEndian(1u << 20);
    std::copy(huge.begin(), huge.end(), hugePNG.begin() + static_cast<std::ptrdiff_t>(at));
  }
  const Bytes jpegFile = fixtures::jpeg(16, 16, kTeal);
  const std::size_t jpegSize = jpegSizeAt(jpegFile);
  const Bytes heicFile = fixtures::heic(64, 64, kTeal);
  const Bytes j2kFile = fixtures::jpeg2000(16, 16, kTeal);
  // Where a member's length is the fault, the container's stays honest: 24 is its 8-byte header,
  // the member's 8-byte header and 8 bytes of data. In the literal row 0x7F announces 128 bytes
  // and two follow. ARGB cut to 14 keeps the 4-letter tag, whole alpha and red planes, and the
  // first 130 greens.
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"a container header only, claiming more",
       fixtures::join({fixtures::text("icns"), fixtures::bigEndian(4096)})},
      {"a member whose length runs past the end",
       cut(fixtures::icns({{"il32", fixtures::rawSquare(32, kTeal)}}), 100)},
      {"a member length below its own header",
       fixtures::join({fixtures::text("icns"), fixtures::bigEndian(24), fixtures::text("il32"),
                       fixtures::bigEndian(4), Bytes(8, 0)})},
      {"a member length of four gigabytes",
       fixtures::join({fixtures::text("icns"), fixtures::bigEndian(24), fixtures::text("ic07"),
                       fixtures::bigEndian(0xFFFFFFF0u), Bytes(8, 0)})},
      {"RGB runs cut short", fixtures::icns({{"is32", cut(rgb16, rgb16.size() - 3)}})},
      // 130 of one byte, then the red plane's own 256: past the plane's end.
      {"a repeat that overshoots its plane",
       fixtures::icns({{"is32", fixtures::join({Bytes(1, 0xFF), Bytes(1, 9), rgb16})}})},
      {"a literal run past the data", fixtures::icns({{"is32", Bytes{0x7F, 1, 2}}})},
      {"ARGB runs cut short",
       fixtures::icns({{"ic04", cut(fixtures::join({fixtures::text("ARGB"),
                                                    fixtures::packedSquare(16, kTeal, "ARGB")}),
                                    14)}})},
      {"a container inside a container",
       fixtures::icns({{"ic07", fixtures::icns({{"il32", fixtures::rawSquare(32, kTeal)}})}})},
      {"a PNG claiming a million pixels across", hugePNG},
      {"a PNG member claiming a million pixels across", fixtures::icns({{"ic10", hugePNG}})},
      {"a PNG cut short", cut(pngFile, pngFile.size() / 2)},
      {"a JPEG claiming 60000 pixels a side",
       patched16(patched16(jpegFile, jpegSize, 60000), jpegSize + 2, 60000)},
      {"a JPEG cut short", cut(jpegFile, jpegFile.size() / 2)},
      {"a JPEG cut inside its header", cut(jpegFile, 40)},
      {"a HEIC cut short", cut(heicFile, heicFile.size() / 2)},
      {"a HEIC cut inside its boxes", cut(heicFile, 40)},
      {"a JPEG 2000 file cut short", cut(j2kFile, j2kFile.size() / 2)},
      {"a JPEG 2000 member cut inside its header", fixtures::icns({{"ic09", cut(j2kFile, 60)}})},
      {"text", fixtures::text("not a picture at all")},
  };
  // EXPECT lets the remaining rows run after a failure, and comparing text shows the size and
  // colour of a picture that should have been refused.
  for (const auto& c : cases) EXPECT_EQ(describe(files::decodeImage(c.file)), "none") << c.what;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DamagedIconFilesTest : public DerivedDataFixture {};

TEST_F(DamagedIconFilesTest, ADamagedIconFileLeavesTheProjectWithoutAFoundIcon) {
  // The row then shows its fallback icon; a good file beside it still wins.
  const fs::path p = home() / "P/Foo";
  const std::string project = (p / "Foo.xcodeproj").string();
  Bytes damaged = fixtures::icns({{"il32", fixtures::rawSquare(32, kTeal)}});
  // The il32 data is 3072 bytes and the container 3088. With 10 gone, both stored lengths run past
  // the end of the file.
  damaged.resize(damaged.size() - 10);
  // The string is built from iterators because the bytes hold zeros, at which a C string would
  // end.
  writeText(p / "Foo.icns", std::string(damaged.begin(), damaged.end()));
  EXPECT_EQ(DerivedData::projectIcon(project), std::nullopt);
  const Bytes good = fixtures::icns({{"is32", fixtures::packedSquare(16, kTeal, "RGB")}});
  // The damaged file stays in place, so the second lookup has to pass over it and find this one in
  // a subfolder. It must also not repeat the earlier empty answer.
  writeText(p / "Other/Bar.icns", std::string(good.begin(), good.end()));
  const auto icon = DerivedData::projectIcon(project);
  // ASSERT, because the next line dereferences the optional and takes the bitmap out of the
  // variant.
  ASSERT_TRUE(icon && std::holds_alternative<ui::Bitmap>(*icon));
  // The good icon is 16 pixels a side and the damaged one 32, so the size tells which file was
  // used. Opaque run-length data loses nothing, hence no tolerance.
  EXPECT_TRUE(near(std::get<ui::Bitmap>(*icon), kTeal, 16, 16, 0));
}

}  // namespace
}  // namespace strandle
