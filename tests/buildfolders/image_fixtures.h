/*
 * Builds single-colour pictures as encoded bytes in memory, so a test knows exactly which size and
 * colour must come back. The container pieces are plain byte strings: packed or raw squares become
 * member data, and icns() wraps them with types and lengths. The PNG, JPEG, HEIC and JPEG 2000
 * makers return whole files, which can be used alone or as member data. The last two hand their
 * output to callbacks that collect it in a buffer owned by the caller.
 */
#pragma once
// Small pictures in every form a project's icon can take, made in the test
// from pixel data with the system's own encoders (libjpeg, libheif with its
// HEVC encoder, OpenJPEG), and ".icns" containers put together member by
// member, the old members run-length coded as the container codes them.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ui/bitmap.h"

namespace strandle::fixtures {

using Bytes = std::vector<unsigned char>;

// Channels are straight, not premultiplied. Three values make an opaque colour; the raw RGB, JPEG
// and HEIC makers leave `a` out.
struct Colour {
  unsigned char r, g, b, a = 255;
};

// Shifts give the same bytes on any host: 4096 becomes 0, 0, 16, 0.
inline Bytes bigEndian(std::uint32_t v) {
  return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// No closing zero is added, so a four-letter tag is exactly four bytes.
inline Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// A container of these members (type, data), lengths as the format counts them.
inline Bytes icns(const std::vector<std::pair<std::string, Bytes>>& members) {
  Bytes body;
  for (const auto& [type, data] : members) {
    // The stored length counts the 8 bytes of type and length too: 3072 bytes of data are stored
    // as 3080. The container's own length does the same and comes to 3088. Types must be four
    // letters or these sums no longer hold.
    const Bytes member =
        join({text(type), bigEndian(static_cast<std::uint32_t>(data.size() + 8)), data});
    body.insert(body.end(), member.begin(), member.end());
  }
  return join({text("icns"), bigEndian(static_cast<std::uint32_t>(body.size() + 8)), body});
}

// One plane in the container's run-length code: runs of three or more equal
// bytes as repeats (up to 130), the rest as literals (up to 128).
inline Bytes packRuns(const Bytes& plane) {
  Bytes out;
  std::size_t i = 0;
  while (i < plane.size()) {
    std::size_t run = 1;
    while (i + run < plane.size() && plane[i + run] == plane[i] && run < 130) ++run;
    // A repeat costs two bytes, so a pair gains nothing and goes into the literals. Example: 5 5 7
    // 7 7 becomes 1 5 5, then 128 7.
    if (run >= 3) {
      // Runs of 3 to 130 map to 128 to 255, which is why the run stops at 130. Control bytes below
      // 128 are left for literals.
      out.push_back(static_cast<unsigned char>(run + 125));
      out.push_back(plane[i]);
      i += run;
      continue;
    }
    std::size_t start = i, length = 0;
    while (i < plane.size() && length < 128) {
      // A literal ends where three equal bytes begin. That cannot happen on the first pass, since
      // the run here was shorter than 3, so `length` is at least 1 and the subtraction below does
      // not wrap.
      if (i + 2 < plane.size() && plane[i] == plane[i + 1] && plane[i] == plane[i + 2]) break;
      ++i;
      ++length;
    }
    // Lengths 1 to 128 are stored as 0 to 127.
    out.push_back(static_cast<unsigned char>(length - 1));
    out.insert(out.end(), plane.begin() + static_cast<std::ptrdiff_t>(start),
               plane.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return out;
}

// A square of one colour as separate planes of the channels named by
// `order` ("RGB" or "ARGB"), each run-length coded, one after the other.
inline Bytes packedSquare(int side, Colour c, const std::string& order) {
  Bytes out;
  const auto count = static_cast<std::size_t>(side) * side;
  for (const char channel : order) {
    // Any letter other than A, R or G gives blue.
    const unsigned char v = channel == 'A'   ? c.a
                            : channel == 'R' ? c.r
                            : channel == 'G' ? c.g
                                             : c.b;
    // Each plane is packed alone, so no run crosses into the next one even when two channels are
    // equal. For side 16 the 256 bytes become a repeat of 130 and one of 126: 255 v 251 v.
    const Bytes packed = packRuns(Bytes(count, v));
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

// RGB pixel by pixel, not coded.
inline Bytes rawSquare(int side, Colour c) {
  // Three bytes a pixel, so side 32 gives 3072. Alpha is not written.
  Bytes out;
  for (int i = 0; i < side * side; ++i) out.insert(out.end(), {c.r, c.g, c.b});
  return out;
}

// Unlike the JPEG and HEIC makers, this one passes the alpha on, scaled from 0 to 255 down to 0 to
// 1.
inline Bytes png(int width, int height, Colour c) {
  const ui::Bitmap bitmap =
      ui::Bitmap::solid({static_cast<double>(width), static_cast<double>(height)},
                        ui::Color::rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0));
  return *bitmap.encodePNG();
}

inline Bytes jpeg(int width, int height, Colour c) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler has to be in place before the compressor is created, as creation can already
  // report errors.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 the library allocates the memory itself, and the caller must
  // free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; quality comes after, or
  // the defaults would replace it.
  jpeg_set_defaults(&info);
  // TRUE holds the quantisation tables to baseline limits. The damaged-file test looks for the
  // baseline marker FF C0.
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // All rows are alike, so one is built and written again for each scanline; the library advances
  // next_scanline.
  Bytes row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), {c.r, c.g, c.b});
  while (info.next_scanline < info.image_height) {
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Pointer and size are final only after jpeg_finish_compress, and the bytes are copied before
  // the buffer is freed.
  Bytes out(buffer, buffer + size);
  free(buffer);
  return out;
}

// libheif passes back the pointer given to heif_context_write, here the Bytes being filled. It is
// appended to, so it should start empty.
inline heif_error appendHEIF(heif_context*, const void* data, size_t size, void* sink) {
  auto* out = static_cast<Bytes*>(sink);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Empty when the system's libheif has no HEVC encoder.
inline Bytes heic(int width, int height, Colour c) {
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return {};
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_image* image = nullptr;
  heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
  // Rows may be padded, so they are stepped by the stride libheif reports, not by width * 3.
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = plane + y * stride + x * 3;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  heif_context_encode_image(context, image, encoder, nullptr, nullptr);
  // The encoded picture now belongs to the context, so encoder and source image can go before the
  // file is written.
  heif_encoder_release(encoder);
  heif_image_release(image);
  Bytes out;
  heif_writer writer{};
  // The version tells libheif which fields of the writer are filled in.
  writer.writer_api_version = 1;
  writer.write = appendHEIF;
  heif_context_write(context, &writer, &out);
  heif_context_free(context);
  return out;
}

// A growing buffer OpenJPEG writes into (it seeks back to fill in box lengths).
struct Sink {
  Bytes bytes;
  // The next write position. It can lie before the end after a seek, or past it after a skip.
  std::size_t at = 0;
};

inline OPJ_SIZE_T sinkWrite(void* data, OPJ_SIZE_T size, void* user) {
  auto* sink = static_cast<Sink*>(user);
  // Grows only when the write passes the end. With 100 bytes, a seek to 40 and a write of 4 leave
  // the size at 100 and `at` at 44.
  if (sink->bytes.size() < sink->at + size) sink->bytes.resize(sink->at + size);
  std::memcpy(sink->bytes.data() + sink->at, data, size);
  sink->at += size;
  return size;
}
inline OPJ_OFF_T sinkSkip(OPJ_OFF_T n, void* user) {
  // Only the position moves. If it ends up past the end, the next write fills the gap with zeros.
  static_cast<Sink*>(user)->at += static_cast<std::size_t>(n);
  return n;
}
inline OPJ_BOOL sinkSeek(OPJ_OFF_T to, void* user) {
  static_cast<Sink*>(user)->at = static_cast<std::size_t>(to);
  return OPJ_TRUE;
}

// A lossless JPEG 2000 file (with its "jP" boxes) of RGBA.
inline Bytes jpeg2000(int width, int height, Colour c) {
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  // Rate 0 in the single layer means no compression target, which keeps the coding lossless and
  // lets the tests ask for exact colours.
  parameters.tcp_rates[0] = 0;
  parameters.cp_disto_alloc = 1;
  // Two resolutions mean a single halving, which suits pictures as small as 20 by 10.
  parameters.numresolution = 2;
  opj_image_cmptparm_t components[4];
  // Zeroing also leaves the components unsigned and without an offset.
  std::memset(components, 0, sizeof components);
  for (auto& component : components) {
    component.dx = component.dy = 1;
    component.w = static_cast<OPJ_UINT32>(width);
    component.h = static_cast<OPJ_UINT32>(height);
    component.prec = 8;
  }
  opj_image_t* image = opj_image_create(4, components, OPJ_CLRSPC_SRGB);
  // Creating the image sizes the components but not the image area, so its far corner is set here.
  image->x1 = static_cast<OPJ_UINT32>(width);
  image->y1 = static_cast<OPJ_UINT32>(height);
  // Marks the fourth component as opacity, so a reader need not take it for a plain extra channel.
  image->comps[3].alpha = 1;
  const unsigned char values[4] = {c.r, c.g, c.b, c.a};
  for (int comp = 0; comp < 4; ++comp)
    std::fill(image->comps[comp].data, image->comps[comp].data + width * height, values[comp]);
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
  opj_setup_encoder(codec, &parameters, image);
  Sink sink;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  // No free function is given, because the sink lives on this stack. It must outlast the stream.
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, sinkWrite);
  opj_stream_set_skip_function(stream, sinkSkip);
  opj_stream_set_seek_function(stream, sinkSeek);
  // The three steps must run in this order, and a failure skips the rest. Clean-up below runs
  // either way, and the result is checked only after it.
  const bool done = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  EXPECT_TRUE(done);
  return sink.bytes;
}

}  // namespace strandle::fixtures
