#pragma once
// The icon of a file, folder or app bundle as the panels draw it: its
// picture stretched to a square, from the workspace's icon of a path or
// from an icon already at hand (a rendered Finder icon). Free functions,
// used while a view's body is computed; main thread only.

#include <string>

#include "platform/workspace.h"
#include "ui/view.h"

namespace strandle {

ui::View fileIconView(const std::string& path, double side);
ui::View fileIconView(const platform::Icon& icon, double side);

}  // namespace strandle
