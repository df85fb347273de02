/*
 * Turns wallpaper colours into desktop picture paths and back into pictures, and runs the colour
 * panel. A display's wallpaper gives the file its name; given that path, the thumbnail method
 * recovers the colour from the name and paints a shaded picture from it. The panel stores what
 * configure() hands it, and pick() and close() call those callbacks only while it is visible.
 * Timeline actions enter through performColorPanelAction(), and colorPanelDump() reports the
 * resulting state as JSON.
 */
#include "sim/desktop.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/screens.h"
#include "sim/mac.h"
#include "sim/program_icon.h"
#include "sim/timeline_fields.h"
#include "ui/color.h"

namespace sim {

namespace {

constexpr const char* kExtension = ".heic";

// Each digit shifts the value up by four bits, so "#335577" gives 0x335577; anything but '#' and
// six hex digits gives nullopt.
std::optional<std::uint32_t> hexColor(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      return std::nullopt;
    rgb = rgb << 4 | static_cast<std::uint32_t>(v);
  }
  return rgb;
}

}  // namespace

std::optional<std::string> SimDesktopPictures::desktopImageURL(const platform::Screen& screen) {
  const auto number = screen.deviceDescription.find(platform::kNSScreenNumber);
  if (number == screen.deviceDescription.end() || !number->second.integer()) return std::nullopt;
  for (const DisplayState& d : mac_.displays())
    if (static_cast<std::int64_t>(d.id) == *number->second.integer()) {
      const std::string name = d.wallpaper.starts_with('#') ? d.wallpaper.substr(1) : d.wallpaper;
      return std::string(kFolder) + name + kExtension;
    }
  return std::nullopt;
}

platform::ImageRef SimDesktopPictures::thumbnail(const std::string& path, int maxPixelSize) {
  // Counts each call, including those that end in nullptr or a system icon.
  ++decodes_;
  if (unreadable.count(path)) return nullptr;
  if (auto icon = systemIconFile(path, maxPixelSize)) return icon;
  const std::string folder = kFolder;
  if (!path.starts_with(folder) || !path.ends_with(kExtension)) return nullptr;
  // The folder ends in '/' and holds no dot, so prefix and extension cannot overlap and the length
  // cannot go below zero.
  const std::string name =
      path.substr(folder.size(), path.size() - folder.size() - std::string(kExtension).size());
  const auto rgb = hexColor("#" + name);
  if (!rgb) return nullptr;
  // The shape of the first display showing it (16:10 when none does).
  double aspect = 1.6;
  for (const DisplayState& d : mac_.displays())
    if (d.wallpaper == "#" + name || d.wallpaper == name) {
      aspect = d.frame.width() / std::max(1.0, d.frame.height());
      break;
    }
  const int side = std::max(1, maxPixelSize);
  // The longer side gets maxPixelSize: 160 at 16:10 makes 160 by 100, and an upright 10:16 display
  // makes 100 by 160. The floor of 1 keeps very narrow shapes from becoming empty.
  const int width = aspect >= 1 ? side : std::max(1, static_cast<int>(std::lround(side * aspect)));
  const int height = aspect >= 1 ? std::max(1, static_cast<int>(std::lround(side / aspect))) : side;
  auto image = std::make_shared<platform::Image>();
  image->width = width;
  image->height = height;
  image->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Lighter at the top, the colour itself at the bottom.
  const double r = (*rgb >> 16 & 0xFF), g = (*rgb >> 8 & 0xFF), b = (*rgb & 0xFF);
  for (int y = 0; y < height; ++y) {
    // t falls from 0.35 in the top row towards 0, so a red of 51 starts at 51 + 204 * 0.35 =
    // 122.4, rounded to 122.
    const double t = 0.35 * (1 - static_cast<double>(y) / height);
    auto lift = [t](double c) {
      return static_cast<std::uint32_t>(std::lround(c + (255 - c) * t));
    };
    const std::uint32_t argb = 0xFF000000u | lift(r) << 16 | lift(g) << 8 | lift(b);
    std::fill_n(image->pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, argb);
  }
  return image;
}

void SimColorPanel::configure(platform::PanelColor color, int windowLevel,
                              std::function<void(platform::PanelColor)> changed,
                              std::function<void()> willClose) {
  steps_.push_back("configure");
  exists_ = true;
  color_ = color;
  level_ = windowLevel;
  changed_ = std::move(changed);
  willClose_ = std::move(willClose);
}

void SimColorPanel::makeKeyAndOrderFront() {
  steps_.push_back("orderFront");
  exists_ = true;
  visible_ = true;
}

void SimColorPanel::noteActivation() {
  steps_.push_back("activate");
  if (auto look = onActivation) look();
}

void SimColorPanel::close() {
  if (!visible_) return;
  steps_.push_back("close");
  // Cleared before the callback, so a close() from inside it returns at once. The callback is
  // copied because it may call configure(), which replaces willClose_ while it runs.
  visible_ = false;
  if (auto willClose = willClose_) willClose();
}

void SimColorPanel::pick(platform::PanelColor color) {
  if (!visible_) return;
  // Stored first, so the callback already sees the new value in color().
  color_ = color;
  if (auto changed = changed_) changed(color);
}

bool SimulatedMac::performColorPanelAction(const TimelineAction& a) {
  if (a.action != "pickColor" && a.action != "closeColorPanel") return false;
  SimColorPanel& panel = *colorPanel_;
  if (!panel.isVisible())
    throw ScenarioError(fmt::format("{}: the colour panel is not open", a.place));
  if (a.action == "closeColorPanel") {
    panel.close();
    return true;
  }
  const auto c = ui::Color::hex(stringField(a, "color", ""));
  if (!c)
    throw ScenarioError(fmt::format("{}.color: expected \"#RRGGBB\" or \"#RRGGBBAA\"", a.place));
  panel.pick({c->r, c->g, c->b, c->a});
  return true;
}

nlohmann::json SimulatedMac::colorPanelDump() const {
  const SimColorPanel& panel = *colorPanel_;
  // Null until the panel is first configured or shown; after a close it is still reported, with
  // visible false.
  if (!panel.exists()) return nullptr;
  const base::Rect f = SimColorPanel::kFrame;
  const auto c = panel.color();
  return {{"visible", panel.isVisible()},
          {"number", SimColorPanel::kWindowNumber},
          {"frame", {f.minX(), f.minY(), f.width(), f.height()}},
          {"level", panel.level()},
          {"color", ui::Color::rgb(c.red, c.green, c.blue, c.alpha).hexString()}};
}

}  // namespace sim
