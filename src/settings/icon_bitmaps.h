#pragma once
// The pictures the settings window draws for icons: an app's or a file's
// icon (the system's artwork when it hands one out, else a rounded square in
// the icon's colour), and the icons of the well-known system apps that stand
// in where the user has too few of their own. Made once per process and
// shared. Main thread.

#include <vector>

#include "platform/workspace.h"
#include "ui/bitmap.h"

namespace strandle {

ui::Bitmap iconBitmap(const platform::Icon& icon);
// The workspace's icon of the file at `path`.
ui::Bitmap fileIconBitmap(const std::string& path);
// The icons of the installed ones of ten system apps, in a fixed order
// (the Finder first), looked up once per process.
const std::vector<ui::Bitmap>& sampleIcons();

}  // namespace strandle
