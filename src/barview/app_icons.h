#pragma once
// The pictures the bar draws for icons: an app's icon (the system's artwork
// when it hands one out, else a rounded square in the icon's colour). Each is
// made once per process and shared; the kKeptAppIcons asked for last are kept.

#include <cstddef>

#include "platform/workspace.h"
#include "ui/bitmap.h"
#include "ui/icon_image.h"

namespace strandle {

inline constexpr std::size_t kKeptAppIcons = ui::kKeptIconImages;

ui::Bitmap appIconBitmap(const platform::Icon& icon);

}  // namespace strandle
