#pragma once
// Menu items built from closures: a title and a handler that runs on the
// main thread when the item is chosen.

#include <functional>
#include <string>

#include "platform/menus.h"

namespace strandle {

struct MenuAction {
  // An item with `title`, no key equivalent, whose choice runs `handler`.
  static platform::MenuItem item(std::string title, std::function<void()> handler);
};

}  // namespace strandle
