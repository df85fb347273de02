/*
 * Draws pictures for paths and content types with Cairo, turns repeated stat calls into file
 * events, and carries download progress to subscribers. Drawing goes through drawnSquare, so the
 * helpers share a 64-point canvas whatever the pixel size; Quick Look draws again for each request
 * after a delay, while the workspace keeps one picture per key. The file watcher re-arms its timer
 * as long as its table has entries, and shares that table with the sources it hands out, so either
 * side may go first. Publishing collects an end handler from matching subscribers, and
 * unpublishing runs them, so performDownload sets the counts and flags before it ends a
 * publication.
 */
#include "sim/file_icons_and_downloads.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "sim/cairo_image.h"
#include "sim/mac.h"
#include "sim/services.h"
#include "ui/color.h"
#include "ui/outside_app_file_limit.h"
#include "ui/shape.h"
#include "ui/text.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// The text after the last dot, in its original case: "a.tar.gz" gives "gz". A leading dot marks a
// hidden name rather than an extension, so ".profile" gives "", as does a name without a dot.
std::string extensionOf(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// A colour per extension, the same on every run.
std::uint32_t colourOf(const std::string& extension) {
  static const std::uint32_t kColours[] = {0xFFE0524D, 0xFF3B82F6, 0xFF22A559, 0xFFF59E0B,
                                           0xFF8B5CF6, 0xFF0EA5A4, 0xFFEC4899, 0xFF6B7280};
  // The hash is spelled out because std::hash promises equal values only within one run. Unsigned
  // overflow wraps by definition, and the cast keeps bytes above 127 from being sign-extended.
  // Case counts: "PNG" and "png" are hashed separately.
  std::uint32_t h = 2166136261u;
  for (const char c : extension) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return kColours[h % std::size(kColours)];
}

// The top byte of `argb` is ignored and opacity comes from `alpha` alone: 0xFF4A9EE0 sets 74, 158
// and 224, each over 255.
void setColour(cairo_t* cr, std::uint32_t argb, double alpha = 1) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, alpha);
}

// The tab is painted first and spans y 12 to 22; the body starts at y 17 and covers its lower
// half, so swapping the two fills would show the whole tab.
void drawFolder(cairo_t* cr, const std::string& name) {
  // Points of a 64-point icon.
  ui::addRoundedRect(cr, {6, 12, 22, 10}, 3, ui::CornerCurve::continuous);
  setColour(cr, 0xFF4A9EE0);
  cairo_fill(cr);
  ui::addRoundedRect(cr, {4, 17, 56, 39}, 5, ui::CornerCurve::continuous);
  // The gradient's ends are the body's top and bottom edges, 17 and 17 + 39 = 56; move them along
  // with the rectangle.
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 17, 0, 56);
  cairo_pattern_add_color_stop_rgb(fill, 0, 0.47, 0.76, 0.97);
  cairo_pattern_add_color_stop_rgb(fill, 1, 0.30, 0.62, 0.90);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this gives up only ours.
  cairo_pattern_destroy(fill);
  // The well-known folders carry their mark.
  const char* symbol = name == "Downloads"   ? "arrow.down.circle"
                       : name == "Documents" ? "doc"
                       : name == "Desktop"   ? "menubar.rectangle"
                                             : nullptr;
  if (!symbol) return;
  // A symbol without a codepoint leaves the folder plain instead of failing.
  if (const auto codepoint = ui::symbolCodepoint(symbol))
    ui::drawSymbol(cr, *codepoint, ui::Font::system(20), ui::Color::white().opacity(0.85),
                   {20, 26, 24, 24});
}

// The outline cuts the top right corner from (40, 4) to (52, 16), and the second stroke draws the
// fold from the same two points, so the two paths must change together.
void drawPage(cairo_t* cr, const std::string& extension, std::uintmax_t size) {
  cairo_move_to(cr, 12, 4);
  cairo_line_to(cr, 40, 4);
  cairo_line_to(cr, 52, 16);
  cairo_line_to(cr, 52, 60);
  cairo_line_to(cr, 12, 60);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
  // Preserving the path lets the stroke below reuse the outline; the stroke then clears it, and
  // the fold starts from an empty path.
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_set_line_width(cr, 0.75);
  cairo_stroke(cr);
  cairo_move_to(cr, 40, 4);
  cairo_line_to(cr, 40, 16);
  cairo_line_to(cr, 52, 16);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
  cairo_stroke(cr);
  // Lines of text: more for a larger file, so that a write shows.
  const int lines = static_cast<int>(std::min<std::uintmax_t>(7, 1 + size / 16));
  cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
  for (int i = 0; i < lines; ++i) {
    // Each third line is short, like the end of a paragraph. The seventh starts at 20 + 21 = 41
    // and ends at 42.6, just above the label's box at 45.
    cairo_rectangle(cr, 17, 20 + 3.5 * i, i % 3 == 2 ? 18 : 28, 1.6);
    cairo_fill(cr);
  }
  if (extension.empty()) return;
  // The label holds at most four characters of the extension while the colour hashes all of it, so
  // "xcodeproj" reads XCOD but is not tinted as "xcod" would be.
  std::string label = extension.substr(0, 4);
  for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ui::addRoundedRect(cr, {14, 45, 36, 11}, 2, ui::CornerCurve::continuous);
  setColour(cr, colourOf(extension));
  cairo_fill(cr);
  const ui::TextStyle style{ui::Font::system(8, ui::FontWeight::bold), 1, ui::Truncation::tail,
                            ui::TextAlignment::center};
  const base::Size text = ui::measureText(label, style);
  // 50.5 is the middle of the label's box, which runs from 45 to 56; subtracting half the measured
  // height centres the text on it.
  ui::drawText(cr, label, style, ui::Color::white(), {14, 50.5 - text.height / 2, 36, text.height});
}

// Folders the Finder shows as one file: applications, projects, bundles.
bool isPackageExtension(const std::string& extension) {
  static const char* const kPackages[] = {"app",       "xcodeproj", "xcworkspace", "playground",
                                          "xcarchive", "bundle",    "framework",   "plugin",
                                          "appex",     "kext",      "rtfd",        "pkg"};
  // The table is in lower case, so a lowered copy is compared and "App" matches as "app" does. An
  // empty extension matches nothing.
  std::string key = extension;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::any_of(std::begin(kPackages), std::end(kPackages),
                     [&key](const char* p) { return key == p; });
}

// A package's kind: a tinted square with its kind's mark, neither a folder
// nor a page.
void drawPackage(cairo_t* cr, const std::string& extension) {
  ui::addRoundedRect(cr, {8, 8, 48, 48}, 11, ui::CornerCurve::continuous);
  setColour(cr, colourOf(extension));
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
  cairo_set_line_width(cr, 0.75);
  cairo_stroke(cr);
  // A blueprint's lines over the tint.
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  // Verticals fall at x 20, 32 and 44, horizontals at y 15.5, 23 and 30.5. All six go into one
  // path filled once, so the translucent white is not doubled where they cross.
  for (int i = 1; i < 4; ++i) {
    cairo_rectangle(cr, 8 + 12 * i, 12, 0.8, 26);
    cairo_rectangle(cr, 12, 8 + 7.5 * i, 40, 0.8);
  }
  cairo_fill(cr);
  std::string label = extension.substr(0, 4);
  for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const ui::TextStyle style{ui::Font::system(8, ui::FontWeight::bold), 1, ui::Truncation::tail,
                            ui::TextAlignment::center};
  const base::Size text = ui::measureText(label, style);
  // The text is centred on y 47, below the grid, whose verticals end at 12 + 26 = 38.
  ui::drawText(cr, label, style, ui::Color::white(), {8, 47 - text.height / 2, 48, text.height});
}

// The content types the simulated system knows, by their usual extension.
struct ContentType {
  const char* extension;
  const char* type;
};
// Searched from the top in both directions, so order matters where a type appears twice: "jpeg"
// maps to public.jpeg, which maps back to "jpg", and such a file's icon is labelled JPG.
// Extensions here must be lower case, since lookups lower their key first.
constexpr ContentType kContentTypes[] = {
    {"xcodeproj", "com.apple.xcode.project"},
    {"xcworkspace", "com.apple.dt.document.workspace"},
    {"swift", "public.swift-source"},
    {"txt", "public.plain-text"},
    {"pdf", "com.adobe.pdf"},
    {"png", "public.png"},
    {"jpg", "public.jpeg"},
    {"jpeg", "public.jpeg"},
    {"heic", "public.heic"},
    {"icns", "com.apple.icns"},
    {"zip", "public.zip-archive"},
    {"app", "com.apple.application-bundle"},
};
// Carries an unknown extension through a type name and back: "foo" becomes "dyn.foo", from which
// iconForContentType recovers "foo".
constexpr const char* kDynamicPrefix = "dyn.";

// std::tolower is undefined for negative values, hence the cast through unsigned char.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "srgb:r,g,b[,a]" of an icon bundle's description, else white.
std::array<double, 4> fillOf(const fs::path& bundle) {
  std::array<double, 4> rgba{1, 1, 1, 1};
  std::ifstream in(bundle / "icon.json");
  // With exceptions turned off, a missing or malformed file yields a discarded value, which ends
  // in white like any other unusable description.
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return rgba;
  const auto fill = json.find("fill");
  if (fill == json.end() || !fill->is_object()) return rgba;
  const auto solid = fill->find("solid");
  if (solid == fill->end() || !solid->is_string()) return rgba;
  const std::string text = solid->get<std::string>();
  if (text.rfind("srgb:", 0) != 0) return rgba;
  // Components collect in a separate array, so a failure midway returns plain white and not a
  // half-read colour. Alpha starts at 1 for the three-part form.
  std::array<double, 4> parsed{0, 0, 0, 1};
  std::size_t start = 5;
  // "srgb:0.2,0.4,0.6" ends at i = 2 and is accepted with alpha 1; "srgb:0.2,0.4" ends at i = 1
  // and gives white. After a trailing comma the next part is empty, strtod consumes nothing, and
  // the result is white again. Parts past the fourth are not read.
  for (std::size_t i = 0; i < 4 && start <= text.size(); ++i) {
    const auto comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
    char* end = nullptr;
    const double value = std::strtod(part.c_str(), &end);
    if (end == part.c_str()) return rgba;
    parsed[i] = std::clamp(value, 0.0, 1.0);
    if (comma == std::string::npos) return i >= 2 ? parsed : rgba;
    start = comma + 1;
  }
  return parsed;
}

// Paints a PNG file fitted into `box` (points), keeping its shape.
void paintPNG(cairo_t* cr, const fs::path& file, const base::Rect& box) {
  // Cairo reports a failed load through the surface's status, not a null pointer, so the status is
  // checked before painting and the surface is destroyed either way.
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
  const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS && w > 0 && h > 0) {
    // The smaller ratio makes both sides fit: a 200 by 100 picture in a 56-point box scales by
    // 0.28 to 56 by 28, and the translation leaves 14 points above and below. Small pictures are
    // enlarged the same way.
    const double fit = std::min(box.width() / w, box.height() / h);
    // Without the save and restore, the next layer would inherit this one's offset and scale.
    cairo_save(cr);
    cairo_translate(cr, box.minX() + (box.width() - w * fit) / 2,
                    box.minY() + (box.height() - h * fit) / 2);
    cairo_scale(cr, fit, fit);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(png);
}

// Any failed stat counts as "does not exist". The values are positional and must follow Snapshot's
// field order; the casts come before the multiplication so that nanoseconds are computed in 64
// bits.
SimFileEvents::Snapshot snapshotOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true,
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
          static_cast<std::uint32_t>(st.st_mode)};
}

// Owning the object is what keeps the watch registered: its destructor runs the cancel function,
// which takes the watch out of the table.
class Source final : public platform::FileEventSource {
 public:
  explicit Source(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Source() override { cancel_(); }

 private:
  std::function<void()> cancel_;
};

// The path of a "file://" URL, unescaped, without a trailing "/".
std::string pathOfURL(const std::string& url) {
  // Text without the scheme is taken as a path but still unescaped.
  std::string raw = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  std::string path;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A "%" counts as an escape only with two hex digits after it; otherwise it is copied as it
    // stands. One pass is made, so "%20" becomes a space while "%2520" becomes "%20" and stays so.
    if (raw[i] == '%' && i + 2 < raw.size() &&
        std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
      path += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += raw[i];
    }
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A square picture `pixels` wide that `draw` paints on a canvas of 64 points.
template <typename Draw>
platform::ImageRef drawnSquare(int pixels, Draw&& draw) {
  // `draw` runs before this returns, so callers may capture locals by reference. At 128 pixels the
  // scale is 2, which turns the helpers' points into pixels.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, pixels / 64.0, pixels / 64.0);
  draw(cr);
  cairo_destroy(cr);
  auto image = imageOf(surface);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace

// --- Quick Look ---

platform::ImageRef SimQuickLook::render(const std::string& path, int pixels) const {
  const std::string extension = extensionOf(path);
  // A known app's icon comes from the Mac without looking at the disk. An "app" path the Mac does
  // not list goes on to the checks below and, if it is a directory, is drawn as a package.
  if (extension == "app")
    for (const auto& [bundle, app] : mac_.apps())
      if (app.path == path) return mac_.appIcon(bundle);
  std::error_code error;
  const auto status = fs::status(path, error);
  if (error || !fs::exists(status)) return nullptr;

  // Only a regular file's size affects the page; anything else passes 0 and shows one line. If the
  // file goes between the two calls, file_size returns the largest value, which drawPage caps at
  // seven lines.
  return drawnSquare(pixels, [&](cairo_t* cr) {
    if (fs::is_directory(status) && isPackageExtension(extension))
      drawPackage(cr, extension);
    else if (fs::is_directory(status) && extension.empty())
      drawFolder(cr, fs::path(path).filename().string());
    else
      drawPage(cr, extension, fs::is_regular_file(status) ? fs::file_size(path, error) : 0);
  });
}

void SimQuickLook::generateIcon(const std::string& path, double size, double scale,
                                std::function<void(platform::ImageRef)> completion) {
  // The lambda keeps `this` because render consults the Mac, so this object must still exist when
  // the delayed render runs. The thumbnail's lambda needs only the path.
  deliverLater(size, scale, std::move(completion),
               [this, path](int pixels) { return render(path, pixels); });
}

platform::ImageRef SimQuickLook::thumbnail(const std::string& path, int pixels) {
  const std::string extension = lowered(extensionOf(path));
  std::error_code error;
  const bool isBundle =
      extension == "icon" && fs::is_regular_file(fs::path(path) / "icon.json", error);
  // Null means the path has no thumbnail. The error-code overloads return false for a missing path
  // instead of throwing.
  if (!isBundle && !(extension == "png" && fs::is_regular_file(path, error))) return nullptr;
  return drawnSquare(pixels, [&](cairo_t* cr) {
    if (isBundle) {
      // The layers over the fill, in the rounded square of an app icon.
      const base::Rect body{4, 4, 56, 56};
      ui::addRoundedRect(cr, body, 0.225 * body.width(), ui::CornerCurve::continuous);
      // The clip holds the layers inside the rounded square, and preserving the path lets the same
      // shape be filled with the background.
      cairo_clip_preserve(cr);
      const auto [r, g, b, a] = fillOf(path);
      cairo_set_source_rgba(cr, r, g, b, a);
      cairo_fill(cr);
      // Directory iteration has no defined order, so the layers are sorted first; the lowest name
      // is painted first and ends up at the bottom. Without an "Assets" folder the loop is empty
      // and only the fill shows.
      std::vector<fs::path> layers;
      for (const auto& entry : fs::directory_iterator(fs::path(path) / "Assets", error))
        if (lowered(entry.path().extension().string()) == ".png") layers.push_back(entry.path());
      std::sort(layers.begin(), layers.end());
      for (const fs::path& layer : layers) paintPNG(cr, layer, body);
    } else {
      paintPNG(cr, path, {0, 0, 64, 64});
    }
  });
}

void SimQuickLook::generateThumbnail(const std::string& path, double size, double scale,
                                     std::function<void(platform::ImageRef)> completion) {
  deliverLater(size, scale, std::move(completion),
               [path](int pixels) { return thumbnail(path, pixels); });
}

void SimQuickLook::deliverLater(double size, double scale,
                                std::function<void(platform::ImageRef)> completion,
                                std::function<platform::ImageRef(int pixels)> make) {
  // Icon and thumbnail requests both count, at the time of asking and not of delivery.
  ++requests;
  // 32 points at scale 2 make 64 pixels; fractions are cut off, and the floor of 1 keeps a zero
  // size from asking for an empty surface.
  const int pixels = std::max(1, static_cast<int>(size * scale));
  // The picture is taken when the render finishes, as the generator reads
  // the file on its own threads.
  auto& scheduler = base::Scheduler::current();
  scheduler.post(
      scheduler.mainThread(),
      [pixels, make = std::move(make), completion = std::move(completion)] {
        completion(make(pixels));
      },
      base::Seconds(kDelay));
}

// --- Content types ---

std::optional<std::string> SimWorkspace::contentTypeForExtension(const std::string& extension) {
  // An empty extension has no type, and fileIcon then falls back to public.data. An unknown one
  // still gets a type, so its picture keeps its own label and colour.
  if (extension.empty()) return std::nullopt;
  const std::string key = lowered(extension);
  for (const ContentType& known : kContentTypes)
    if (key == known.extension) return known.type;
  return kDynamicPrefix + key;
}

platform::ImageRef SimWorkspace::kindIcon(const std::string& key, bool isFolder,
                                          const std::string& mark) {
  constexpr int kPixels = 128;  // 64 points at scale 2
  // The reference points into the cache, so the assignment below stores the picture. A later call
  // with the same key gets the first drawing whatever its other arguments, so a key must settle
  // both `isFolder` and `mark`.
  platform::ImageRef& picture = kindIcons_[key];
  if (!picture)
    picture = drawnSquare(kPixels, [&](cairo_t* cr) {
      if (isFolder)
        drawFolder(cr, mark);
      else if (isPackageExtension(mark))
        drawPackage(cr, mark);
      else
        drawPage(cr, mark, 0);
    });
  return picture;
}

platform::Icon SimWorkspace::iconForContentType(const std::string& type) {
  std::string extension;
  if (type.rfind(kDynamicPrefix, 0) == 0) extension = type.substr(std::strlen(kDynamicPrefix));
  // A type found in neither the table nor the dynamic form leaves the extension empty, which gives
  // a grey, unlabelled page.
  for (const ContentType& known : kContentTypes)
    if (type == known.type) {
      extension = known.extension;
      break;
    }
  const bool isFolder = type == "public.folder";
  return {isFolder            ? 0xFF5AB0F0u
          : extension.empty() ? 0xFFE8E8E8u
                              : colourOf(extension),
          type, kindIcon(type, isFolder, isFolder ? "" : extension)};
}

// A file's icon is its kind's, and so is a package's, there or not; a
// folder's is the folder, marked when it is one of the well-known ones.
platform::Icon SimWorkspace::fileIcon(const std::string& path, bool isFolder) {
  const std::string extension = extensionOf(path);
  // Folder-ness comes from the caller, and a package directory is handled below with the files:
  // "a.framework" becomes "dyn.framework", then "framework", and is drawn as a package.
  if (isFolder && !isPackageExtension(extension)) {
    const std::string name = fs::path(path).filename().string();
    // Each marked folder has its own key, such as "public.folder/Desktop"; sharing the plain key
    // would show whichever was drawn first for all of them.
    const bool marked = name == "Downloads" || name == "Documents" || name == "Desktop";
    return {0xFF5AB0F0u, path,
            marked ? kindIcon("public.folder/" + name, true, name)
                   : kindIcon("public.folder", true, "")};
  }
  platform::Icon icon =
      iconForContentType(contentTypeForExtension(extension).value_or("public.data"));
  // Replaces the type name set by iconForContentType, so files of one kind share a picture but
  // differ in source.
  icon.source = path;
  return icon;
}

// --- Vnode sources ---

SimFileEvents::~SimFileEvents() {
  // The pending callback holds `this` and must not run after destruction. The scheduler may
  // already be gone by then, so it is asked for only while installed.
  if (pending_ && base::Scheduler::isInstalled()) base::Scheduler::current().cancel(*pending_);
  for (auto& [id, watch] : *watches_)
    if (watch->descriptor >= 0) ::close(watch->descriptor);
  watches_->clear();
}

std::unique_ptr<platform::FileEventSource> SimFileEvents::watch(
    const std::string& path, unsigned mask, std::function<void(unsigned)> handler) {
  // The open descriptor keeps the inode in use after the name is deleted, so its number cannot be
  // given to a replacement file, and check can tell the two apart. A path that cannot be opened
  // gets no source.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  // The first snapshot is taken here, so only changes after this call are reported.
  auto w = std::make_shared<Watch>(
      Watch{path, mask, std::move(handler), snapshotOf(path), descriptor, false});
  const std::uint64_t id = next_++;
  watches_->emplace(id, w);
  schedule();
  // The source holds a weak reference and an id: if the table has gone or the entry was removed,
  // cancelling does nothing, and no descriptor is closed twice.
  return std::make_unique<Source>([weak = std::weak_ptr<Watches>(watches_), id] {
    const auto watches = weak.lock();
    if (!watches) return;
    const auto it = watches->find(id);
    if (it == watches->end()) return;
    if (it->second->descriptor >= 0) ::close(it->second->descriptor);
    watches->erase(it);
  });
}

void SimFileEvents::schedule() {
  // At most one poll is pending, and polling stops once the table is empty; the next watch starts
  // it again. Dead watches still count until their sources are dropped.
  if (pending_ || watches_->empty()) return;
  auto& scheduler = base::Scheduler::current();
  pending_ = scheduler.post(
      scheduler.mainThread(),
      [this] {
        // Must come before the calls below, as schedule returns at once while an event is pending.
        // If a handler adds a watch during check, that call posts the next poll and the last one
        // here does nothing.
        pending_.reset();
        check();
        schedule();
      },
      base::Seconds(kPoll));
}

void SimFileEvents::check() {
  // Handlers may drop or add sources: work on a copy.
  std::vector<std::shared_ptr<Watch>> live;
  // The shared pointers also keep a Watch, and the handler being run from it, alive when that
  // handler drops its own source.
  for (const auto& [id, w] : *watches_) live.push_back(w);
  for (const auto& w : live) {
    if (w->dead) continue;
    const Snapshot now = snapshotOf(w->path);
    if (now == w->seen) continue;
    unsigned events = 0;
    if (!now.exists || now.inode != w->seen.inode) {
      // The watched file went (deleted, or replaced by another under its name).
      events = platform::fileevent::kDelete;
      w->dead = true;
    } else {
      // Writing to a file normally moves its change time too, so a write often gives both events;
      // a chmod alone gives only kAttrib.
      if (now.size != w->seen.size || now.modified != w->seen.modified)
        events |= platform::fileevent::kWrite;
      if (now.changed != w->seen.changed || now.mode != w->seen.mode)
        events |= platform::fileevent::kAttrib;
    }
    // Stored before the handler runs, so a handler that calls check does not get the same change
    // twice. Changes the mask filters out are used up as well.
    w->seen = now;
    events &= w->mask;
    if (events) w->handler(events);
  }
}

// In order of registration; a path watched twice is listed twice.
std::vector<std::string> SimFileEvents::watchedPaths() const {
  std::vector<std::string> out;
  for (const auto& [id, w] : *watches_)
    if (!w->dead) out.push_back(w->path);
  return out;
}

// --- File progress ---

std::shared_ptr<void> SimFileProgress::addSubscriber(const std::string& fileURL,
                                                     PublishingHandler handler) {
  const std::string path = pathOfURL(fileURL);
  auto subscriber = std::make_shared<Subscriber>(Subscriber{path, std::move(handler)});
  subscribers_.push_back(subscriber);
  // Publications under way reach a new subscriber too.
  for (Publication& p : publications_) {
    const std::string file = pathOfURL(p.progress->fileURL_.value_or(""));
    if (file == path || fs::path(file).parent_path().string() == path)
      if (auto end = subscriber->handler(p.progress)) p.ends.push_back(std::move(end));
  }
  return subscriber;
}

void SimFileProgress::removeSubscriber(const std::shared_ptr<void>& subscriber) {
  // The caller's handle is type-erased, so identity is the address. End handlers this subscriber
  // already returned stay with their publications and still run when those end.
  std::erase_if(subscribers_, [&](const auto& s) { return s.get() == subscriber.get(); });
}

void SimFileProgress::publish(const std::shared_ptr<SimProgress>& progress,
                              const std::string& path) {
  progress->fileURL_ = "file://" + path;
  Publication publication{progress, {}};
  const std::string folder = fs::path(path).parent_path().string();
  // A copy, so a handler may add or remove subscribers while the loop runs.
  for (const auto& s : std::vector(subscribers_))
    if (s->path == path || s->path == folder)
      if (auto end = s->handler(progress)) publication.ends.push_back(std::move(end));
  publications_.push_back(std::move(publication));
}

void SimFileProgress::unpublish(const std::shared_ptr<SimProgress>& progress) {
  const auto it = std::find_if(publications_.begin(), publications_.end(),
                               [&](const Publication& p) { return p.progress == progress; });
  if (it == publications_.end()) return;
  // The handlers are moved out and the entry erased before any of them runs, so they may change
  // the publication list. Ending the same progress again finds nothing and returns.
  const auto ends = std::move(it->ends);
  publications_.erase(it);
  for (const auto& end : ends) end();
  // Forgetting the download lets a later mention of the same path start a new progress from
  // scratch.
  for (auto d = downloads_.begin(); d != downloads_.end();)
    d = d->second == progress ? downloads_.erase(d) : std::next(d);
}

std::vector<std::string> SimFileProgress::subscribedPaths() const {
  std::vector<std::string> out;
  for (const auto& s : subscribers_) out.push_back(s->path);
  return out;
}

std::shared_ptr<SimProgress> SimFileProgress::download(const std::string& path) {
  // Subscribers hear of a new download before performDownload has set its counts, so they first
  // see it as indeterminate with nothing completed.
  auto& progress = downloads_[path];
  if (!progress) {
    progress = std::make_shared<SimProgress>();
    publish(progress, path);
  }
  return progress;
}

// {"do": "download", "file": "Downloads/a.zip", "total": 100, "completed": 40}
// publishes or updates the download of a file (no "total": its size is not
// known); "finish": true ends it, the file written; "cancel": true cancels it.
bool SimulatedMac::performDownload(const TimelineAction& a) {
  // False tells the caller that the action is of another kind; bad fields throw instead.
  if (a.action != "download") return false;
  const auto file = a.fields.find("file");
  if (file == a.fields.end() || !file->is_string())
    throw ScenarioError(a.place + ".file: expected a path");
  const std::string path = homePath(file->get<std::string>());
  auto progress = fileProgress_->download(path);
  // An absent field keeps the present value: after total 100 and completed 40, an action with only
  // "completed": 70 leaves the total at 100.
  const auto number = [&](const char* key, std::int64_t fallback) {
    const auto it = a.fields.find(key);
    if (it == a.fields.end()) return fallback;
    if (!it->is_number_integer()) throw ScenarioError(a.place + "." + key + ": expected a number");
    return it->get<std::int64_t>();
  };
  progress->total_ = number("total", progress->total_);
  progress->completed_ = number("completed", progress->completed_);
  if (a.fields.value("cancel", false)) {
    // Set before unpublishing so that end handlers can tell a cancelled download from a finished
    // one. Cancel wins when both flags are given.
    progress->cancelled_ = true;
    fileProgress_->unpublish(progress);
  } else if (a.fields.value("finish", false)) {
    // Written by the downloading app's process, not under this app's limit.
    const ui::OutsideAppFileLimit room;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    // A file already there keeps its contents. A new one gets 64 bytes, which drawPage shows as 1
    // + 64 / 16 = 5 lines.
    if (!fs::exists(path, error)) std::ofstream(path) << std::string(64, 'x');
    // A total of 100 completes at 100; an unknown total of -1 completes at 0, not at a negative
    // count.
    progress->completed_ = std::max<std::int64_t>(progress->total_, 0);
    fileProgress_->unpublish(progress);
  }
  return true;
}

}  // namespace sim
