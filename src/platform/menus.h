#pragma once
// Menus (NSMenu): items with a title, a state, an enabled flag, an optional
// image (a symbol name), a submenu, an alternate shown with Option, and an
// action that runs on the main thread when the item is chosen. Popping a menu
// up blocks the caller until the menu closes, with a choice or without one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace platform {

struct Menu;

struct MenuItem {
  enum class State { off, on, mixed };

  std::string title;
  bool isSeparator = false;
  bool enabled = true;
  State state = State::off;
  std::string symbolName;  // image, empty for none
  std::string keyEquivalent;
  bool isAlternate = false;  // shown in place of the item before it while Option is down
  std::function<void()> action;
  std::shared_ptr<Menu> submenu;

  static MenuItem separator() {
    MenuItem item;
    item.isSeparator = true;
    return item;
  }
  static MenuItem make(std::string title, std::function<void()> action) {
    MenuItem item;
    item.title = std::move(title);
    item.action = std::move(action);
    return item;
  }
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
  // The item titles, "-" for a separator: how a menu is recorded.
  std::vector<std::string> titles() const;
};

// Where a menu pops up.
struct MenuAnchor {
  base::Point location;         // screen coordinates
  std::optional<int> inWindow;  // the program's window number, if any
};

class Menus {
 public:
  virtual ~Menus() = default;
  // Shows `menu` and blocks until it closes. Returns the chosen item's path
  // (index in the menu, then in submenus), after its action ran; nothing
  // when it closed without a choice.
  virtual std::optional<std::vector<int>> popUp(const Menu& menu, const MenuAnchor& anchor) = 0;
  // Closes an open menu without a choice (NSMenu.cancelTracking).
  virtual void cancelTracking() = 0;
};

}  // namespace platform
