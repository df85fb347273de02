#pragma once
// A project icon as the icon finders hand it to the cleaner: either a picture
// read from a file (an ".icns" file as loaded, or a bitmap of the project's
// made into a rounded square), or the workspace's icon of a built app, which
// the system draws itself and the row shows as it does any file icon.

#include <variant>

#include "platform/workspace.h"
#include "ui/bitmap.h"

namespace strandle {

using IconImage = std::variant<ui::Bitmap, platform::Icon>;

}  // namespace strandle
