#pragma once
// The icon of a file, folder or app bundle as the panels draw it: a rounded
// tile in the colour the workspace gives its artwork. A free function, used
// while a view's body is computed; main thread only.

#include <string>

#include "ui/view.h"

namespace strandle {

ui::View fileIconView(const std::string& path, double side);

}  // namespace strandle
