// The "copy" action: another app writes the general pasteboard, as the user
// copies there. Text, a picture, files (paths under the home folder unless
// absolute) and extra types; with `app`, that app comes to the front first,
// as the user works in it.

#include <fmt/format.h>

#include "sim/mac.h"
#include "sim/services.h"
#include "sim/timeline_fields.h"
#include "ui/bitmap.h"

namespace sim {

namespace {

// "#RRGGBB" (a 64 × 48 picture) or {"color": "#RRGGBB", "size": [w, h]}.
platform::PlistData pictureFrom(const nlohmann::json& value, const std::string& place) {
  std::string colour;
  double width = 64, height = 48;
  if (value.is_string()) {
    colour = value.get<std::string>();
  } else if (value.is_object() && value.contains("color") && value["color"].is_string()) {
    colour = value["color"].get<std::string>();
    if (const auto size = value.find("size"); size != value.end()) {
      if (!size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
          !(*size)[1].is_number())
        throw ScenarioError(fmt::format("{}.size: expected [width, height]", place));
      width = (*size)[0].get<double>();
      height = (*size)[1].get<double>();
    }
  } else {
    throw ScenarioError(fmt::format(
        "{}: expected a colour \"#RRGGBB\" or {{\"color\": ..., \"size\": [w, h]}}", place));
  }
  const auto c = ui::Color::hex(colour);
  if (!c) throw ScenarioError(fmt::format("{}: expected a colour \"#RRGGBB\"", place));
  if (!(width >= 1 && height >= 1 && width <= 4096 && height <= 4096))
    throw ScenarioError(fmt::format("{}.size: expected 1 to 4096 pixels a side", place));
  const auto png = ui::Bitmap::solid({width, height}, *c).encodePNG();
  if (!png) throw ScenarioError(fmt::format("{}: the picture could not be made", place));
  return platform::PlistData(png->begin(), png->end());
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
    first[platform::pbtype::kPNG] = pictureFrom(*image, a.place + ".image");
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
