/*
 * Passes each icon on to ui::iconImage and keeps no pictures itself.
 */
#include "barview/app_icons.h"

#include "ui/icon_image.h"

namespace strandle {

ui::Bitmap appIconBitmap(const platform::Icon& icon) {
  return ui::iconImage(icon);
}

}  // namespace strandle
