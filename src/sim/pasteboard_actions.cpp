// The "copy" action: another app writes the general pasteboard, as the user
// copies there. Text, a picture, files (paths under the home folder unless
// absolute) and extra types; with `app`, that app comes to the front first,
// as the user works in it.

#include <fmt/format.h>

#include "platform/tiff.h"
#include "sim/mac.h"
#include "sim/services.h"
#include "sim/timeline_fields.h"
#include "ui/bitmap.h"

namespace sim {

namespace {

// A picture in one colour, offered as an app that copies an image offers it:
// as TIFF and as PNG. "#RRGGBB" is a 64 × 48 picture; an object names its
// "color", its size as "size": [w, h] or "width" and "height", and may offer
// only one "format" ("tiff" or "png").
void addPicture(platform::PasteboardItem& item, const nlohmann::json& value,
                const std::string& place) {
  std::string colour = "#3478F6";
  std::string format = "both";
  double width = 64, height = 48;
  const auto number = [&](const nlohmann::json& v, const std::string& key) {
    if (!v.is_number()) throw ScenarioError(fmt::format("{}.{}: expected a number", place, key));
    return v.get<double>();
  };
  if (value.is_string()) {
    colour = value.get<std::string>();
  } else if (value.is_object()) {
    if (const auto c = value.find("color"); c != value.end()) {
      if (!c->is_string())
        throw ScenarioError(fmt::format("{}.color: expected \"#RRGGBB\"", place));
      colour = c->get<std::string>();
    }
    if (const auto size = value.find("size"); size != value.end()) {
      if (!size->is_array() || size->size() != 2)
        throw ScenarioError(fmt::format("{}.size: expected [width, height]", place));
      width = number((*size)[0], "size");
      height = number((*size)[1], "size");
    }
    if (const auto w = value.find("width"); w != value.end()) width = number(*w, "width");
    if (const auto h = value.find("height"); h != value.end()) height = number(*h, "height");
    if (const auto f = value.find("format"); f != value.end()) {
      if (!f->is_string() || (*f != "tiff" && *f != "png" && *f != "both"))
        throw ScenarioError(
            fmt::format("{}.format: expected \"tiff\", \"png\" or \"both\"", place));
      format = f->get<std::string>();
    }
  } else {
    throw ScenarioError(fmt::format(
        "{}: expected a colour \"#RRGGBB\" or {{\"color\": ..., \"size\": [w, h]}}", place));
  }
  const auto c = ui::Color::hex(colour);
  if (!c) throw ScenarioError(fmt::format("{}: expected a colour \"#RRGGBB\"", place));
  if (!(width >= 1 && height >= 1 && width <= 4096 && height <= 4096))
    throw ScenarioError(fmt::format("{}.size: expected 1 to 4096 pixels a side", place));
  const ui::Bitmap picture = ui::Bitmap::solid({width, height}, *c);
  if (format != "png") {
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    platform::Image image{w, h, {}};
    image.pixels.reserve(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.pixels.push_back(picture.rawPixel(x, y));
    if (auto tiff = platform::encodeTIFF(image)) item[platform::pbtype::kTIFF] = std::move(*tiff);
  }
  if (format != "tiff") {
    const auto png = picture.encodePNG();
    if (!png) throw ScenarioError(fmt::format("{}: the picture could not be made", place));
    item[platform::pbtype::kPNG] = platform::PlistData(png->begin(), png->end());
  }
}

}  // namespace

std::string SimulatedMac::homePath(const std::string& path) const {
  if (!path.empty() && path.front() == '/') return path;
  return home_ + "/" + path;
}

void SimulatedMac::performCopy(const TimelineAction& a) {
  const std::string app = stringField(a, "app", "");
  if (!app.empty()) {
    const AppState* source = this->app(app);
    if (!source || !source->running)
      throw ScenarioError(fmt::format("{}.app: \"{}\" is not running", a.place, app));
    activate(app);
  }
  std::vector<platform::PasteboardItem> items;
  platform::PasteboardItem first;
  if (a.fields.contains("text")) {
    const std::string t = stringField(a, "text", "");
    first[platform::pbtype::kString] = platform::PlistData(t.begin(), t.end());
  }
  if (const auto image = a.fields.find("image"); image != a.fields.end())
    addPicture(first, *image, a.place + ".image");
  if (const auto files = a.fields.find("files"); files != a.fields.end()) {
    if (!files->is_array())
      throw ScenarioError(fmt::format("{}.files: expected a list of paths", a.place));
    // One item per file, as the Finder writes them.
    for (const auto& f : *files) {
      if (!f.is_string())
        throw ScenarioError(fmt::format("{}.files: expected a list of paths", a.place));
      const std::string url = fileSystem_->fileURLString(homePath(f.get<std::string>()));
      platform::PasteboardItem item;
      item[platform::pbtype::kFileURL] = platform::PlistData(url.begin(), url.end());
      if (items.empty()) item.insert(first.begin(), first.end());
      items.push_back(std::move(item));
    }
  }
  if (items.empty()) items.push_back(first);
  if (const auto types = a.fields.find("types"); types != a.fields.end()) {
    if (!types->is_array())
      throw ScenarioError(fmt::format("{}.types: expected a list of types", a.place));
    for (const auto& t : *types)
      if (t.is_string()) items.front()[t.get<std::string>()];
  }
  auto& board = pasteboards_->general();
  board.clearContents();
  board.writeItems(items);
}

}  // namespace sim
