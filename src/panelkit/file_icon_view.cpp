/*
 * Turns an icon into a square, smoothly scaled image; the path form looks the icon up on every
 * call, then shares that drawing.
 */
#include "panelkit/file_icon_view.h"

#include "platform/platform.h"
#include "ui/icon_image.h"

namespace strandle {

ui::View fileIconView(const std::string& path, double side) {
  return fileIconView(platform::Platform::current().workspace().iconForFile(path), side);
}

ui::View fileIconView(const platform::Icon& icon, double side) {
  return ui::Image(ui::iconImage(icon))
      .resizable()
      .interpolation(ui::Interpolation::high)
      .frame(side, side);
}

}  // namespace strandle
