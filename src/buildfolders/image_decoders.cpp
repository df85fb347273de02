/*
 * Turns the bytes of an image file into a ui::Bitmap, or into nothing when they cannot be read in
 * full. decodeImage looks at the leading bytes and passes them to one decoder, which bounds the
 * claimed size before it asks its library for pixels. Except for PNG, which ui::Bitmap decodes
 * itself, the pixels reach pictureOf through a small callback that gives straight-alpha channels,
 * and pictureOf writes them premultiplied into a cairo surface. The ICNS decoder lists the
 * container's members first and then tries each one, sending embedded pictures back through
 * decodeImage. There is no shared mutable state: errors and stream positions live in locals of the
 * call.
 */
#include "buildfolders/image_decoders.h"

#include <cairo.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <openjpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace strandle::files {

namespace {

// The length test must come first, because std::equal reads as many bytes as the prefix has
// without looking at where the input ends.
bool startsWith(std::span<const unsigned char> bytes, std::span<const unsigned char> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

constexpr unsigned char kPNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char kJPEGSignature[] = {0xFF, 0xD8, 0xFF};
// A JPEG 2000 file ("jP  " box) and a bare code stream (SOC then SIZ).
constexpr unsigned char kJP2Signature[] = {0,   0,   0,    0x0C, 'j',  'P',
                                           ' ', ' ', '\r', '\n', 0x87, '\n'};
constexpr unsigned char kJ2KSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr unsigned char kICNSSignature[] = {'i', 'c', 'n', 's'};
constexpr unsigned char kARGBSignature[] = {'A', 'R', 'G', 'B'};

// Takes long long so that a full 32-bit header value or a negative difference arrives unchanged:
// 4294967295 is refused as too large and -6 as not positive. Each side may be 1 to kMostPixels.
bool fits(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMostPixels && height <= kMostPixels;
}

// The caller must have checked that four bytes exist from `at` on. Each byte is widened before its
// shift, so one of 0x80 or more cannot run into the sign bit of an int. The bytes 00 00 04 00 give
// 1024.
std::uint32_t bigEndian32(std::span<const unsigned char> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Fills a new picture from straight-alpha channels; `pixel(x, y)` gives
// {r, g, b, a} of 0 to 255.
template <class Pixel>
ui::Bitmap pictureOf(int width, int height, Pixel pixel) {
  ui::Bitmap bitmap = ui::Bitmap::create(width, height);
  if (!bitmap) return bitmap;
  cairo_surface_t* surface = bitmap.surface();
  // Cairo wants pending drawing flushed before its pixel memory is touched directly, and
  // mark_dirty after the writes so that it drops anything cached.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Rows are found by stride, not by width times four, as cairo may pad them.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const auto [r, g, b, a] = pixel(x, y);
      // Adding 127 before the division rounds to the nearest value: a channel of 200 at alpha 128
      // gives (25600 + 127) / 255 = 100. A channel of 255 comes out equal to alpha, so no colour
      // exceeds its alpha, as premultiplied pixels require.
      const auto premultiplied = [a = a](unsigned c) { return (c * a + 127) / 255; };
      row[x] = (std::uint32_t{a} << 24) | (premultiplied(r) << 16) | (premultiplied(g) << 8) |
               premultiplied(b);
    }
  }
  cairo_surface_mark_dirty(surface);
  return bitmap;
}

// Straight alpha, each value 0 to 255. A larger one would spill into the neighbouring channel when
// pictureOf packs the word.
struct RGBA {
  unsigned r, g, b, a;
};

// --- JPEG ---

struct JPEGError {
  // Must stay the first member: libjpeg knows only this part, and the two callbacks cast its
  // address back to the whole JPEGError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool damaged;  // the decoder warned: data cut short or corrupt
};

// Takes the place of libjpeg's own handler, which ends the process. An error_exit must not return,
// so it jumps to the setjmp in readJPEG.
void jpegFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JPEGError*>(info->err)->jump, 1);
}

// Negative levels are warnings, the others trace messages. A warning does not stop the decoding;
// readJPEG looks at the flag once the last row is in.
void jpegMessage(j_common_ptr info, int level) {
  if (level < 0) reinterpret_cast<JPEGError*>(info->err)->damaged = true;
}

// Decodes into `rows` (RGB, 3 bytes a pixel); false on any error. Kept free
// of objects with destructors between setjmp and longjmp.
bool readJPEG(std::span<const unsigned char> bytes, std::vector<unsigned char>& rows, int& width,
              int& height) {
  jpeg_decompress_struct info;
  JPEGError error;
  // The error manager is set before the decompressor is created, since creating it can already
  // report an error.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFailed;
  error.manager.emit_message = jpegMessage;
  error.damaged = false;
  // The first pass gets 0 and goes on. A later libjpeg error lands here again with 1, and the
  // decompressor is released on that path too.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // The size is checked on the header alone, before libjpeg allocates its working buffers and
  // before `rows` grows. At the limit of 4096 by 4096, `rows` takes 50331648 bytes.
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !fits(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Has to come after the header is read, which sets a default here, and before decompression
  // starts. It makes a grey JPEG come out with three channels too, which the stride below counts
  // on.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  // The vector belongs to decodeJPEG, so an error jump out of a later libjpeg call skips no
  // destructor of it.
  rows.assign(stride * static_cast<std::size_t>(height), 0);
  while (info.output_scanline < info.output_height) {
    // jpeg_read_scanlines moves output_scanline on, so the row pointer is worked out afresh each
    // time round.
    JSAMPROW row = rows.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  // Reads on to the end-of-image marker, so a warning raised here still counts in the test of
  // `damaged`.
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // A cut-short file decodes with grey filled in: no icon of it.
  return !error.damaged;
}

// --- JPEG 2000 ---

struct MemoryStream {
  // A view of the caller's bytes, not a copy. The callbacks keep `at` between 0 and the size, so
  // the subtraction that gives the bytes left cannot wrap.
  std::span<const unsigned char> bytes;
  std::size_t at = 0;
};

OPJ_SIZE_T opjRead(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  const std::size_t left = stream->bytes.size() - stream->at;
  // OpenJPEG takes -1, not 0, as the end of the stream. With 1000 bytes left and 65536 asked for,
  // one call gives 1000 and the next gives -1.
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t n = std::min<std::size_t>(size, left);
  std::memcpy(buffer, stream->bytes.data() + stream->at, n);
  stream->at += n;
  return n;
}

OPJ_OFF_T opjSkip(OPJ_OFF_T count, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  const auto left = static_cast<OPJ_OFF_T>(stream->bytes.size() - stream->at);
  const OPJ_OFF_T n = std::clamp<OPJ_OFF_T>(count, -static_cast<OPJ_OFF_T>(stream->at), left);
  stream->at = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(stream->at) + n);
  return n;
}

OPJ_BOOL opjSeek(OPJ_OFF_T to, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  // A target outside the data is refused and the position stays as it was; the position just past
  // the last byte is allowed.
  if (to < 0 || static_cast<std::size_t>(to) > stream->bytes.size()) return OPJ_FALSE;
  stream->at = static_cast<std::size_t>(to);
  return OPJ_TRUE;
}

void opjQuiet(const char*, void*) {}
// Warnings come of a stream cut short or damaged: no icon of it.
void opjDamaged(const char*, void* damaged) {
  *static_cast<bool*>(damaged) = true;
}

// With this and the two deleters below, each early return of decodeJPEG2000 releases what was made
// up to then.
struct OPJCodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct OPJStreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct OPJImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// A component's sample scaled to 0 to 255.
unsigned sampleOf(const opj_image_comp_t& comp, std::size_t index) {
  // Signed samples are moved up by half the range first: at 8 bits, -128 becomes 0 and 127 becomes
  // 255. The precision must be 1 to 16, which decodeJPEG2000 checks: 0 would make `most` zero and
  // divide by it, and at 16 the product 65535 * 255 still fits an int.
  const int value = comp.data[index] + (comp.sgnd ? 1 << (comp.prec - 1) : 0);
  const int most = (1 << comp.prec) - 1;
  // Clamped before scaling, as decoded values can overshoot the depth. At 4 bits, 7 gives 7 * 255
  // / 15 = 119 and 15 gives 255.
  return static_cast<unsigned>(std::clamp(value, 0, most) * 255 / most);
}

// --- ICNS ---

// The side of the old members: RGB ones and their masks, and the ARGB ones.
struct MemberKind {
  // Four letters and the terminator of the literal; only the four letters are compared.
  char type[5];
  int side;
  enum { rgb, mask, argb } kind;
};
// A type that is not listed here is taken by decodeMember for an embedded picture, so a new raw or
// run-length kind needs a row of its own.
constexpr MemberKind kMemberKinds[] = {
    {"is32", 16, MemberKind::rgb},  {"il32", 32, MemberKind::rgb},   {"ih32", 48, MemberKind::rgb},
    {"it32", 128, MemberKind::rgb}, {"s8mk", 16, MemberKind::mask},  {"l8mk", 32, MemberKind::mask},
    {"h8mk", 48, MemberKind::mask}, {"t8mk", 128, MemberKind::mask}, {"ic04", 16, MemberKind::argb},
    {"ic05", 32, MemberKind::argb},
};

// `type` must hold at least four bytes, as the spans cut by decodeICNS do. The result points into
// the constant table and stays valid.
const MemberKind* kindOf(std::span<const unsigned char> type) {
  for (const MemberKind& kind : kMemberKinds)
    if (std::memcmp(kind.type, type.data(), 4) == 0) return &kind;
  return nullptr;
}

// Unpacks `channels` planes of `count` bytes each from the container's
// run-length code (a byte below 0x80: that many plus one literal bytes
// follow; else the next byte repeats that many minus 125 times). None when
// the data ends early or a run overshoots its plane.
std::optional<std::vector<unsigned char>> unpackRuns(std::span<const unsigned char> data,
                                                     std::size_t count, int channels) {
  std::vector<unsigned char> out;
  out.reserve(count * static_cast<std::size_t>(channels));
  std::size_t at = 0;
  for (int c = 0; c < channels; ++c) {
    // Where this plane ends in the output. At side 16, a plane is 256 bytes and the ends are 256,
    // 512 and 768; a run may not cross one.
    const std::size_t end = count * static_cast<std::size_t>(c + 1);
    while (out.size() < end) {
      if (at >= data.size()) return std::nullopt;
      const unsigned char n = data[at++];
      if (n < 0x80) {
        // 0x00 stands for one literal byte and 0x7F for 128. The bytes 02 A B C unpack to A B C.
        const std::size_t length = n + 1u;
        if (at + length > data.size() || out.size() + length > end) return std::nullopt;
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
      } else {
        // 0x80 stands for 3 repeats and 0xFF for 130, so 80 X unpacks to X X X. As n is at least
        // 128 here, the subtraction cannot wrap.
        const std::size_t length = n - 125u;
        if (at >= data.size() || out.size() + length > end) return std::nullopt;
        out.insert(out.end(), length, data[at++]);
      }
    }
  }
  // Holds exactly `count` times `channels` bytes, so callers can index any plane unchecked. Input
  // left over after the last plane is ignored.
  return out;
}

// An old RGB member's three planes: raw (one byte a channel, pixel by
// pixel) when it is exactly that long, else run-length coded.
std::optional<std::vector<unsigned char>> rgbPlanes(std::span<const unsigned char> data,
                                                    std::size_t count) {
  if (data.size() == count * 3) {
    std::vector<unsigned char> planes(count * 3);
    // Regroups pixel order into plane order, so both codings look alike to decodeMember. At side
    // 16, the green of pixel 5 moves from data[16] to planes[261].
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t c = 0; c < 3; ++c) planes[c * count + i] = data[i * 3 + c];
    return planes;
  }
  return unpackRuns(data, count, 3);
}

// Both spans point into the container's bytes and must not outlive them.
struct Member {
  std::span<const unsigned char> type;
  std::span<const unsigned char> data;
};

// A picture of its own (PNG, JPEG 2000 and the like), but no container:
// members holding containers would nest without end.
std::optional<ui::Bitmap> decodeFlat(std::span<const unsigned char> bytes) {
  if (startsWith(bytes, kICNSSignature)) return std::nullopt;
  return decodeImage(bytes);
}

// Looks the type up in the table to choose between an embedded picture, ARGB runs and RGB planes.
// It needs the whole list because the transparency of an RGB member lies in another member.
std::optional<ui::Bitmap> decodeMember(const Member& member, const std::vector<Member>& all) {
  const MemberKind* kind = kindOf(member.type);
  if (!kind) return decodeFlat(member.data);
  // A mask is no picture by itself; it is read when its RGB member is decoded.
  if (kind->kind == MemberKind::mask) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(kind->side) * kind->side;
  if (kind->kind == MemberKind::argb) {
    // 'ic04' and 'ic05' hold a PNG as often as ARGB runs.
    if (!startsWith(member.data, kARGBSignature)) return decodeFlat(member.data);
    // Steps over the four signature letters. The planes come as alpha, red, green, blue, which is
    // why red is read from `count` on and alpha from 0.
    const auto planes = unpackRuns(member.data.subspan(4), count, 4);
    if (!planes) return std::nullopt;
    return pictureOf(kind->side, kind->side, [&](int x, int y) {
      const std::size_t i = static_cast<std::size_t>(y) * kind->side + x;
      return RGBA{(*planes)[count + i], (*planes)[2 * count + i], (*planes)[3 * count + i],
                  (*planes)[i]};
    });
  }
  // 'it32' data begins with four zero bytes.
  const auto data =
      kind->side == 128 && member.data.size() >= 4 ? member.data.subspan(4) : member.data;
  // The leading four bytes must be gone by now, since rgbPlanes tells raw data by its exact
  // length: at side 128 that is 49152 bytes.
  const auto planes = rgbPlanes(data, count);
  if (!planes) return std::nullopt;
  // Its mask is the member of the same side, when there is one of the right length.
  std::span<const unsigned char> mask;
  // The mask may stand before or after its RGB member. If several fit, the last one counts; if
  // none does, the picture is opaque.
  for (const Member& other : all)
    if (const MemberKind* k = kindOf(other.type);
        k && k->kind == MemberKind::mask && k->side == kind->side && other.data.size() == count)
      mask = other.data;
  return pictureOf(kind->side, kind->side, [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * kind->side + x;
    return RGBA{(*planes)[i], (*planes)[count + i], (*planes)[2 * count + i],
                mask.empty() ? 255u : mask[i]};
  });
}

}  // namespace

// The width is at offset 16, after the 8-byte signature, the chunk's 4-byte length and its 4-byte
// type, and the height at 20. The 24 bytes asked for cover both.
std::optional<ui::Bitmap> decodePNG(std::span<const unsigned char> bytes) {
  // The header's size first: a huge claim is not handed to the decoder.
  if (!startsWith(bytes, kPNGSignature) || bytes.size() < 24 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0 ||
      !fits(bigEndian32(bytes, 16), bigEndian32(bytes, 20)))
    return std::nullopt;
  return ui::Bitmap::decodePNG(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<ui::Bitmap> decodeJPEG(std::span<const unsigned char> bytes) {
  if (!startsWith(bytes, kJPEGSignature)) return std::nullopt;
  std::vector<unsigned char> rows;
  int width = 0, height = 0;
  if (!readJPEG(bytes, rows, width, height)) return std::nullopt;
  ui::Bitmap picture = pictureOf(width, height, [&](int x, int y) {
    // Rows are packed without padding: at width 100, the pixel at x 5, y 2 starts at (200 + 5) * 3
    // = 615.
    const unsigned char* p = rows.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return RGBA{p[0], p[1], p[2], 255};
  });
  if (!picture) return std::nullopt;
  return picture;
}

// decodeImage sends whatever it does not recognise here, so the first test has to turn away
// arbitrary and very short input. Only the first 64 bytes at most go to the type check, which
// keeps the length within an int.
std::optional<ui::Bitmap> decodeHEIC(std::span<const unsigned char> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0 ||
      heif_check_filetype(bytes.data(), static_cast<int>(std::min<std::size_t>(
                                            bytes.size(), 64))) == heif_filetype_no)
    return std::nullopt;
  const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                            heif_context_free);
  if (!context) return std::nullopt;
  // Set before the data is read, so that libheif itself refuses larger images while parsing.
  heif_context_set_maximum_image_size_limit(context.get(), kMostPixels);
  // The context keeps pointing at the caller's bytes instead of copying them. That holds because
  // it is released before this function returns.
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr)
          .code != heif_error_Ok)
    return std::nullopt;
  heif_image_handle* rawHandle = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
    return std::nullopt;
  const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
      rawHandle, heif_image_handle_release);
  if (!fits(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())))
    return std::nullopt;
  heif_image* rawImage = nullptr;
  // Asking for interleaved RGBA gives four bytes a pixel even when the image has no alpha of its
  // own, so the callback below needs no second case.
  if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                        nullptr)
          .code != heif_error_Ok)
    return std::nullopt;
  const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage,
                                                                         heif_image_release);
  // The decoded image is measured and checked again, not assumed to match the handle, because
  // these sizes bound the reads from the plane.
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* data =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (!data || !fits(width, height) || stride < width * 4) return std::nullopt;
  ui::Bitmap picture = pictureOf(width, height, [&](int x, int y) {
    const std::uint8_t* p = data + static_cast<std::ptrdiff_t>(y) * stride + x * 4;
    return RGBA{p[0], p[1], p[2], p[3]};
  });
  if (!picture) return std::nullopt;
  return picture;
}

std::optional<ui::Bitmap> decodeJPEG2000(std::span<const unsigned char> bytes) {
  // The two forms need different codecs: one unwraps the boxes of a file, the other expects the
  // bare code stream.
  const bool isFile = startsWith(bytes, kJP2Signature);
  if (!isFile && !startsWith(bytes, kJ2KSignature)) return std::nullopt;
  const std::unique_ptr<opj_codec_t, OPJCodecDeleter> codec(
      opj_create_decompress(isFile ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec) return std::nullopt;
  opj_set_info_handler(codec.get(), opjQuiet, nullptr);
  // The handlers set this while the library may still report success, so it is tested after the
  // decoding as well as the return values.
  bool damaged = false;
  opj_set_warning_handler(codec.get(), opjDamaged, &damaged);
  opj_set_error_handler(codec.get(), opjDamaged, &damaged);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return std::nullopt;

  // Declared before the stream, so it is still there when the stream is destroyed. The stream gets
  // no function to free it with.
  MemoryStream source{bytes};
  const std::unique_ptr<opj_stream_t, OPJStreamDeleter> stream(
      opj_stream_create(1 << 16, OPJ_TRUE));
  if (!stream) return std::nullopt;
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  // OpenJPEG cannot measure a stream read through callbacks; it needs this length to know how many
  // bytes remain.
  opj_stream_set_user_data_length(stream.get(), bytes.size());
  opj_stream_set_read_function(stream.get(), opjRead);
  opj_stream_set_skip_function(stream.get(), opjSkip);
  opj_stream_set_seek_function(stream.get(), opjSeek);

  opj_image_t* rawImage = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &rawImage)) {
    opj_image_destroy(rawImage);
    return std::nullopt;
  }
  const std::unique_ptr<opj_image_t, OPJImageDeleter> image(rawImage);
  // The corners are unsigned, so they are widened before subtracting: x0 of 10 and x1 of 4 give -6
  // and are refused, instead of wrapping to 4294967290. This runs before opj_decode allocates the
  // samples.
  if (!fits(static_cast<long long>(image->x1) - image->x0,
            static_cast<long long>(image->y1) - image->y0))
    return std::nullopt;
  // `damaged` stands last so that it also takes in warnings from both calls before it.
  if (!opj_decode(codec.get(), stream.get(), image.get()) ||
      !opj_end_decompress(codec.get(), stream.get()) || damaged)
    return std::nullopt;
  // One component is grey, three are colour and four are colour with alpha; other counts give no
  // picture.
  const OPJ_UINT32 channels = image->numcomps;
  if (channels == 0 || channels == 2 || channels > 4) return std::nullopt;
  const opj_image_comp_t* comps = image->comps;
  // The first component's own size, which subsampling can make smaller than the image area checked
  // above.
  const int width = static_cast<int>(comps[0].w), height = static_cast<int>(comps[0].h);
  if (!fits(width, height)) return std::nullopt;
  // Every component full size, of a depth a byte or two can hold.
  for (OPJ_UINT32 c = 0; c < channels; ++c)
    if (!comps[c].data || comps[c].w != comps[0].w || comps[c].h != comps[0].h ||
        comps[c].prec < 1 || comps[c].prec > 16)
      return std::nullopt;
  ui::Bitmap picture = pictureOf(width, height, [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    if (channels == 1) {
      const unsigned v = sampleOf(comps[0], i);
      return RGBA{v, v, v, 255};
    }
    return RGBA{sampleOf(comps[0], i), sampleOf(comps[1], i), sampleOf(comps[2], i),
                channels == 4 ? sampleOf(comps[3], i) : 255u};
  });
  if (!picture) return std::nullopt;
  return picture;
}

std::optional<ui::Bitmap> decodeICNS(std::span<const unsigned char> bytes) {
  if (bytes.size() < 8 || !startsWith(bytes, kICNSSignature)) return std::nullopt;
  // A claimed length past the end of the file is cut to what is there, so whole members before the
  // cut can still be used. A claim below 16 leaves no room for a member and yields none.
  const std::size_t total = std::min<std::size_t>(bigEndian32(bytes, 4), bytes.size());
  // Members are a four-letter type and a length that counts their own
  // eight-byte header; the first that does not fit ends the list.
  std::vector<Member> members;
  std::size_t at = 8;
  while (at + 8 <= total) {
    const std::size_t length = bigEndian32(bytes, at + 4);
    // `at` never passes `total`, so the subtraction cannot wrap. A length below 8 would wrap the
    // data size, and 0 would keep the loop in place. With a total of 120, a member at 8 of length
    // 100 has 92 data bytes and the next starts at 108; a length of 20 there exceeds the 12 left
    // and ends the list.
    if (length < 8 || length > total - at) break;
    members.push_back({bytes.subspan(at, 4), bytes.subspan(at + 8, length - 8)});
    at += length;
  }
  std::optional<ui::Bitmap> best;
  for (const Member& member : members) {
    auto image = decodeMember(member, members);
    // A member that fails to decode is passed over and does not spoil the others.
    if (!image) continue;
    const double area = image->size().width * image->size().height;
    // Only a strictly larger area replaces the best, so among equals the first in the container
    // stays.
    if (!best || area > best->size().width * best->size().height) best = std::move(image);
  }
  return best;
}

// HEIC comes last because it has no fixed leading bytes to compare: its mark stands at offset 4,
// and decodeHEIC does its own check.
std::optional<ui::Bitmap> decodeImage(std::span<const unsigned char> bytes) {
  if (startsWith(bytes, kPNGSignature)) return decodePNG(bytes);
  if (startsWith(bytes, kJPEGSignature)) return decodeJPEG(bytes);
  if (startsWith(bytes, kJP2Signature) || startsWith(bytes, kJ2KSignature))
    return decodeJPEG2000(bytes);
  if (startsWith(bytes, kICNSSignature)) return decodeICNS(bytes);
  return decodeHEIC(bytes);
}

}  // namespace strandle::files
