#include "panelkit/menu_action.h"

#include "base/dispatch.h"

namespace strandle {

platform::MenuItem MenuAction::item(std::string title, std::function<void()> handler) {
  return platform::MenuItem::make(
      std::move(title), [handler = std::move(handler)] { base::performOnMainThread(handler); });
}

}  // namespace strandle
