#include "panelkit/menu_action.h"

#include "base/dispatch.h"
#include "base/main_thread.h"

namespace strandle {

platform::MenuItem MenuAction::item(std::string title, std::function<void()> handler) {
  return platform::MenuItem::make(std::move(title), [handler = std::move(handler)] {
    // The platform chooses items on the main thread; a choice elsewhere is
    // reported, and its handler still runs there.
    expectMainThread("MenuAction.run");
    base::performOnMainThread(handler);
  });
}

}  // namespace strandle
