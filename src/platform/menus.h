#pragma once
// Menus (NSMenu): items with a title, a state, an enabled flag, an optional
// image (a symbol name or a picture) with its preferred visibility and an
// on-state image, a submenu, an alternate shown with the modifiers of its
// key-equivalent mask, and an action that runs on the main thread when the
// item is chosen. Popping a menu up blocks the caller until the menu closes,
// with a choice or without one. A menu is drawn in the system's appearance,
// and its items' views with it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/appearance.h"
#include "platform/image.h"

namespace platform {

struct Menu;

// How a menu asks an item's view to draw: at `size` points and `scale`
// pixels a point, in the menu's appearance (the view's effective appearance,
// which its system colours resolve in), and only what the view draws before
// its ink element `inkDrawn` (below): the rest is left out, so that what
// lies beneath each element can be seen.
struct MenuItemDrawing {
  base::Size size;
  double scale = 1;
  Appearance appearance = Appearance::aqua;
  std::size_t inkDrawn = static_cast<std::size_t>(-1);  // all of it
};

// Something an item's view draws that the user must tell apart from what
// lies beneath it: a "Symbol" (its name as `content`) or a "Shape" (what it
// stands for as `content`), where it lies in the view's space (origin
// bottom left, y up), and its colour in sRGB with straight alpha.
struct MenuItemInk {
  std::string kind;
  std::string content;
  base::Rect frame;
  double red = 0, green = 0, blue = 0, alpha = 1;
  friend bool operator==(const MenuItemInk&, const MenuItemInk&) = default;
};

// A view shown in an item's place (NSMenuItem.view), with the pointer
// events it takes in its own space (origin bottom left, y up). The menu asks
// for its picture whenever it draws the item.
class MenuItemView {
 public:
  virtual ~MenuItemView() = default;
  virtual std::string kind() const = 0;
  virtual base::Size size() const = 0;
  // The view drawn as `drawing` asks, over a clear background (drawRect:);
  // none for a view that draws nothing.
  virtual ImageRef draw(const MenuItemDrawing&) const { return nullptr; }
  // What it draws at `size` in `appearance` that is to be read or told
  // apart, in drawing order.
  virtual std::vector<MenuItemInk> ink(base::Size, Appearance) const { return {}; }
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
  // setPreferredImageVisibility: as the program set it; none where it left
  // the property alone, to the system's own default.
  std::optional<int> preferredImageVisibility;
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
