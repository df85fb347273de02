#pragma once
// The scenes an application type declares. The platform builds a scene's
// content only when it shows the scene; a settings scene is shown only by
// the application's settings command.

#include <functional>
#include <utility>

#include "ui/view.h"

namespace ui {

struct Scene {
  enum class Kind { settings };
  Kind kind = Kind::settings;
  // Builds the scene's root view, on the main thread.
  std::function<View()> content;

  static Scene settings(std::function<View()> content) {
    return Scene{Kind::settings, std::move(content)};
  }
};

}  // namespace ui
