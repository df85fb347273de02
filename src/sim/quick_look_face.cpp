/*
 * Lays out and paints the preview of one file: a title bar above either the start of its text or a
 * centred picture with name and kind. The factory does all the file reading and measuring and
 * keeps colours, frames, texts and picture in the face; drawing works from those alone. Frames are
 * relative to the face's own top left corner, which drawing moves to the target place. Drawing
 * does not lay out again, so the target should have the size the face was made for. Along the way
 * a hash gathers what the look depends on, for telling one face from another.
 */
#include "sim/quick_look_face.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "sim/cairo_image.h"
#include "sim/file_icons_and_downloads.h"
#include "sim/services.h"
#include "ui/look_hash.h"
#include "ui/title_bar.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

constexpr double kTitleBar = 28;
// The text of a text file: what fits of its first bytes, inset from the edges.
constexpr std::size_t kTextBytes = 4096;
constexpr double kTextInsetX = 20;
constexpr double kTextInsetY = 16;
// A file that is not text: its picture, name and kind, centred.
constexpr double kPicture = 128;
constexpr double kPictureGap = 16;
constexpr double kNameGap = 4;

// The first bytes of a regular file that holds text (no NUL among them),
// cut at a whole character; none for any other file.
std::optional<std::string> textOf(const std::string& path) {
  // With an error code the check answers false for a missing path instead of throwing. It follows
  // links, so a link to a text file shows that file's text.
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kTextBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends the read early, so the count of bytes really read sets the
  // length. Without this the zero padding would make every short file look binary. An empty file
  // yields an empty string, which still counts as text.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.find('\0') != std::string::npos) return std::nullopt;
  // A character cut by the end of the read goes.
  std::size_t lead = text.size();
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  // The byte before `lead` is now the last one that starts a character. If 4096 bytes end in E2
  // 82, `lead` is 4095 and the start is at 4094; E2 announces three bytes, only two are there, and
  // the text is cut to 4094.
  if (lead > 0) {
    const auto c = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (text.size() - (lead - 1) < length) text.resize(lead - 1);
  }
  return text;
}

void fill(cairo_t* cr, const base::Rect& r, const ui::Color& c) {
  // Drops any path left on the context, which would otherwise be filled along with the rectangle.
  cairo_new_path(cr);
  cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_fill(cr);
}

}  // namespace

QuickLookFace QuickLookFace::of(const std::string& path, base::Size size, ui::ColorScheme scheme,
                                const SimQuickLook& files) {
  QuickLookFace face;
  face.scheme = scheme;
  face.title = fs::path(path).filename().string();
  // The bar shrinks with a low face, and the content height stops at zero: a height of 20 gives a
  // bar of 20 and no content.
  const base::Rect bar{0, 0, size.width, std::min(kTitleBar, size.height)};
  const base::Rect content{0, bar.maxY(), size.width, std::max(0.0, size.height - bar.maxY())};
  const ui::Color primary = ui::DynamicColor::primaryLabel().resolve(scheme);
  const ui::Color secondary = ui::DynamicColor::secondaryLabel().resolve(scheme);
  ui::LookHash look;
  // The content rectangle is part of the hash because the same file is laid out differently at
  // another size.
  look.add(static_cast<std::uint64_t>(scheme)).add(std::string_view(path)).add(content);
  // A path that ends in a slash has no file name, and then there is no title to place.
  if (!face.title.empty())
    face.texts.push_back({face.title, ui::titleFrame(bar, face.title),
                          ui::TitleBarLook::of(scheme).title, ui::titleStyle()});

  // Tests whether the file is text at all, not whether it has any: an empty file takes this branch
  // and shows a blank text page.
  if (const auto text = textOf(path)) {
    face.body = ui::DynamicColor::textBackground().resolve(scheme);
    ui::TextStyle style{ui::Font::system(13)};
    const double width = std::max(0.0, content.width() - 2 * kTextInsetX);
    // One sample line gives the line height, from which the number of whole lines follows. A
    // content height of 300 with lines of 16 leaves 268, or 16 lines. The limit stays at least 1
    // even when the insets exceed the height.
    const double line = ui::measureText("Ag", style, width).height;
    style.lineLimit =
        std::max(1, static_cast<int>(std::floor((content.height() - 2 * kTextInsetY) / line)));
    if (!text->empty()) {
      const base::Size shown = ui::measureText(*text, style, width);
      face.texts.push_back(
          {*text,
           {content.minX() + kTextInsetX, content.minY() + kTextInsetY, shown.width, shown.height},
           primary,
           style});
    }
    // Only the bytes read count, so a change beyond the first 4096 leaves the hash as it was.
    look.add(std::string_view(*text));
  } else {
    face.body = ui::DynamicColor::windowBackground().resolve(scheme);
    // Two pixels per point, so 256 for a frame of 128.
    const int pixels = static_cast<int>(kPicture * 2);
    // A picture that does not decode leaves its thumbnail clear: the icon then.
    face.picture = SimQuickLook::thumbnail(path, pixels);
    // The top byte of a pixel is its alpha. A picture whose pixels all have zero alpha, or that
    // has no pixels, is replaced by the icon.
    if (!face.picture || std::none_of(face.picture->pixels.begin(), face.picture->pixels.end(),
                                      [](std::uint32_t p) { return (p >> 24) != 0; }))
      face.picture = files.render(path, pixels);
    std::error_code error;
    // This follows a link while the next check looks at the link itself, so both are true for a
    // link to a folder.
    const bool isDirectory = fs::is_directory(path, error);
    const bool isLink = fs::is_symlink(path, error);
    const std::string kind = SimFileSystem::kindOf(face.title, isDirectory, isLink);
    const ui::TextStyle nameStyle{ui::Font::system(15, ui::FontWeight::semibold), 2,
                                  ui::Truncation::middle, ui::TextAlignment::center};
    const ui::TextStyle kindStyle{ui::Font::system(12), 1, ui::Truncation::tail,
                                  ui::TextAlignment::center};
    const double width = std::max(0.0, content.width() - 2 * kTextInsetX);
    const base::Size name = ui::measureText(face.title, nameStyle, width);
    const base::Size kindSize = ui::measureText(kind, kindStyle, width);
    const double height = kPicture + kPictureGap + name.height + kNameGap + kindSize.height;
    // The block of picture, name and kind is centred by its measured height. With a name of 18 and
    // a kind of 15 it is 181 high, so content of 381 puts it 100 down. Content too low for it
    // keeps the top in view and lets the rest run over the bottom.
    const double top = content.minY() + std::max(0.0, (content.height() - height) / 2);
    face.pictureFrame = {content.midX() - kPicture / 2, top, kPicture, kPicture};
    const double nameTop = top + kPicture + kPictureGap;
    face.texts.push_back({face.title,
                          {content.midX() - name.width / 2, nameTop, name.width, name.height},
                          primary,
                          nameStyle});
    face.texts.push_back({kind,
                          {content.midX() - kindSize.width / 2, nameTop + name.height + kNameGap,
                           kindSize.width, kindSize.height},
                          secondary,
                          kindStyle});
    // The address alone would not do, since a new picture can be allocated where a freed one was;
    // the pixels below tell the two apart.
    look.add(static_cast<const void*>(face.picture.get()));
    if (face.picture)
      for (const std::uint32_t p : face.picture->pixels) look.add(static_cast<std::uint64_t>(p));
  }
  face.look = look.value();
  return face;
}

void QuickLookFace::draw(cairo_t* cr, const base::Rect& at, bool withTexts) const {
  cairo_save(cr);
  cairo_translate(cr, at.minX(), at.minY());
  const base::Rect bar{0, 0, at.width(), std::min(kTitleBar, at.height())};
  fill(cr, {0, bar.maxY(), at.width(), std::max(0.0, at.height() - bar.maxY())}, body);
  // The title goes in with the other texts.
  ui::drawTitleBar(cr, bar, "", scheme, {true, true, true});
  // A zero width or height would divide by zero in the scale below.
  if (picture && picture->width > 0 && picture->height > 0) {
    cairo_surface_t* surface = surfaceOf(*picture);
    // The smaller ratio keeps the proportions and fits both sides. A picture of 256 by 128 in the
    // 128 square gets 0.5 and is drawn 128 by 64, centred with 32 free above and below.
    const double fit =
        std::min(pictureFrame.width() / picture->width, pictureFrame.height() / picture->height);
    // The inner save keeps the picture's scale from reaching the texts drawn afterwards.
    cairo_save(cr);
    cairo_translate(cr, pictureFrame.midX() - picture->width * fit / 2,
                    pictureFrame.midY() - picture->height * fit / 2);
    cairo_scale(cr, fit, fit);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
  }
  // Without texts the title is left out too, since it is kept in the same list as the file's text
  // or the name and kind.
  if (withTexts)
    for (const Text& t : texts) ui::drawText(cr, t.content, t.style, t.color, t.frame);
  cairo_restore(cr);
}

}  // namespace sim
