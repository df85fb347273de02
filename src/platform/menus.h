#pragma once
// Menus (NSMenu): items with a title, a state, an enabled flag, an optional
// image (a symbol name or a picture) and on-state image, a submenu, an alternate shown
// with the modifiers of its key-equivalent mask, and an action that runs on
// the main thread when the item is chosen. Popping a menu up blocks the
// caller until the menu closes, with a choice or without one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/image.h"

namespace platform {

struct Menu;

// A view shown in an item's place (NSMenuItem.view), with the pointer
// events it takes in its own space (origin bottom left, y up). The menu asks
// for its picture whenever it draws the item.
class MenuItemView {
 public:
  virtual ~MenuItemView() = default;
  virtual std::string kind() const = 0;
  virtual base::Size size() const = 0;
  // The view drawn at `size` points and `scale` pixels a point, over a clear
  // background (drawRect:); none for a view that draws nothing.
  virtual ImageRef draw(base::Size, double /*scale*/) const { return nullptr; }
  virtual void mouseMoved(base::Point) {}
  virtual void mouseExited() {}
  virtual void mouseDown(base::Point) {}
  // True when the menu is to close (cancelTracking of its menu).
  virtual bool mouseUp(base::Point) { return false; }
};

struct MenuItem {
  enum class State { off, on, mixed };

  std::string title;
  bool isSeparator = false;
  bool enabled = true;
  State state = State::off;
  std::string symbolName;  // image, empty for none
  // A picture as the image instead (an app's icon), drawn at `imageSize` points.
  ImageRef image;
  base::Size imageSize{16, 16};
  // The image shown for the on state instead of the check mark, and what
  // it says to Accessibility; empty for the check mark.
  std::string onStateSymbolName;
  std::string onStateDescription;
  std::string keyEquivalent;
  std::uint64_t keyEquivalentModifierMask = 0;  // event modifier flags
  // Shown in place of the item before it while the modifiers of its mask are down.
  bool isAlternate = false;
  std::function<void()> action;
  std::shared_ptr<Menu> submenu;
  // Shown instead of the title when set.
  std::shared_ptr<MenuItemView> view;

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

// Where a menu pops up: its top-left corner.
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
  // The size the menu takes on screen (NSMenu.size): 22 points an item, 11
  // a separator, 5 above and below; alternates share their item's row.
  virtual base::Size size(const Menu& menu) {
    double height = 10;
    for (const MenuItem& item : menu.items)
      if (!item.isAlternate) height += item.isSeparator ? 11 : 22;
    return {200, height};
  }
};

}  // namespace platform
