#include "panelkit/file_icon_view.h"

#include <cstdint>

#include "platform/platform.h"
#include "platform/workspace.h"

namespace strandle {

namespace {

ui::Color colorOf(std::uint32_t argb) {
  return ui::Color::rgb(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

}  // namespace

ui::View fileIconView(const std::string& path, double side) {
  const platform::Icon icon = platform::Platform::current().workspace().iconForFile(path);
  return ui::RoundedRectangle(side * 0.22).fill(colorOf(icon.argb)).frame(side, side);
}

}  // namespace strandle
