/*
 * Builds the menu in one pass: window entries, then the options submenu, then the commands for a
 * running app or the one that opens it. The handlers run after show has returned, so they own
 * copies of the item, window or URL and share the app reference. The store is captured by
 * reference and must outlive the menu.
 */
#include "barview/app_menu.h"

#include <algorithm>
#include <memory>

#include "base/main_thread.h"
#include "model/dock_store.h"
#include "panelkit/menu_action.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "system/lost_pids.h"
#include "system/window_presence.h"

namespace strandle {

namespace {

// Whether the app has quit since the menu was built: its process id may
// belong to another process by now.
bool hasQuit(const platform::RunningApplicationRef& app) {
  // A null reference counts as quit, so a handler may use app freely once this returns false.
  return !app || app->isTerminated();
}

}  // namespace

platform::Menu AppMenu::show(const DockItem& item, DockStore& store) {
  expectMainThread("AppMenu.show");
  platform::Menu menu;
  const platform::RunningApplicationRef app = item.app;
  // Without a positive pid the menu has no window entries and no "Show" or "Hide", but an app
  // still gets "Quit" and "Force Quit".
  const std::int32_t pid = app ? LostPIDs::pid(*app) : -1;

  if (app && pid > 0) {
    // An app that does not answer holds the menu for the process-wide
    // messaging time-out the program set at launch.
    std::vector<AppWindow> windows =
        WindowPresence::appWindows(pid).value_or(std::vector<AppWindow>{});
    // A hidden app answers with its windows on other Spaces too: each window
    // is listed once, where Accessibility put it, and reached on its Space.
    for (AppWindow& w : store.windowsOnDisplay(pid)) {
      // An id of 0 never matches, so such a window is added as an entry of its own. If the app
      // answers with ids 7 and 0 and the store with 7 and 9, window 7 is marked as on another
      // Space and 9 is appended.
      const auto known = std::find_if(windows.begin(), windows.end(), [&](const AppWindow& a) {
        return w.id != 0 && a.id == w.id;
      });
      if (known == windows.end())
        windows.push_back(std::move(w));
      else
        known->isOnOtherSpace = true;
    }
    for (const AppWindow& window : windows) {
      platform::MenuItem entry =
          MenuAction::item(window.title.empty() ? item.name : window.title, [&store, window, app] {
            if (hasQuit(app)) return;
            store.focus(window, app);
          });
      // The on state is borrowed to show the diamond symbol in place of a check mark.
      if (window.isMinimized) {
        entry.state = platform::MenuItem::State::on;
        entry.onStateSymbolName = "diamond.fill";
        entry.onStateDescription = "Minimized";
      }
      menu.items.push_back(std::move(entry));
    }
    if (!windows.empty()) menu.items.push_back(platform::MenuItem::separator());
  }

  auto options = std::make_shared<platform::Menu>();
  platform::MenuItem keep =
      MenuAction::item("Keep in Dock", [&store, item] { store.togglePinned(item); });
  keep.state = item.isPinned ? platform::MenuItem::State::on : platform::MenuItem::State::off;
  options->items.push_back(std::move(keep));
  if (item.url) {
    options->items.push_back(platform::MenuItem::separator());
    options->items.push_back(MenuAction::item("Show in Finder", [url = *item.url] {
      platform::Platform::current().workspace().activateFileViewerSelecting({url});
    }));
  }
  platform::MenuItem optionsItem;
  optionsItem.title = "Options";
  optionsItem.submenu = std::move(options);
  menu.items.push_back(std::move(optionsItem));
  menu.items.push_back(platform::MenuItem::separator());

  if (app) {
    if (pid > 0)
      menu.items.push_back(MenuAction::item(app->isHidden() ? "Show" : "Hide", [app] {
        if (hasQuit(app)) return;
        // The title was fixed when the menu was built, but the action goes by whether the app is
        // hidden at the moment of the click.
        if (app->isHidden())
          app->unhide();
        else
          app->hide();
      }));
    menu.items.push_back(MenuAction::item("Quit", [app] {
      if (!hasQuit(app)) app->terminate();
    }));
    platform::MenuItem force = MenuAction::item("Force Quit", [app] {
      if (!hasQuit(app)) app->forceTerminate();
    });
    // An alternate item replaces the one directly before it while Option is held, so nothing may
    // be inserted between "Quit" and this entry.
    force.isAlternate = true;
    force.keyEquivalentModifierMask = platform::modifier::kOption;
    menu.items.push_back(std::move(force));
  } else {
    menu.items.push_back(MenuAction::item("Open", [&store, item] {
      store.markLaunching(item.id);
      if (item.url) store.openApplication(*item.url);
    }));
  }
  return menu;
}

}  // namespace strandle
