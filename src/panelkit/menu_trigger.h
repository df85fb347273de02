#pragma once
// The menu kit every menu of the bars and panels opens through. A
// `MenuTrigger` laid over a view builds its menu anew for each click with
// `makeMenu` and opens it at the press (the mouse down, not the release): on
// a right click, on a left click with Control held, and on a plain left
// click only when `opensOnLeftClick`; every other event (plain clicks,
// moves, drags) reaches the views below. Before the menu opens the
// program is activated; 0.2 s after it closed, the app that was in front
// before gets the focus back unless the program has moved on (a chosen item
// activated another app or is about to, or a window of the program took the
// keys).
//
// Values, made while a view's body is computed; everything runs on the main
// thread. `contextMenuTrigger` is the trigger that opens at the pointer.

#include <functional>
#include <optional>

#include "base/geometry.h"
#include "platform/menus.h"
#include "platform/workspace.h"
#include "ui/view.h"

namespace strandle {

struct MenuTrigger {
  bool opensOnLeftClick = false;
  // Below the view, left-aligned (otherwise above it); ignored at the pointer.
  bool opensBelow = false;
  bool opensAtPointer = false;
  // Told true just before the menu opens and false once it closed.
  std::function<void(bool)> isOpen{};
  std::function<std::optional<platform::Menu>()> makeMenu{};
  // The view's frame in its hosting view (origin top left) in screen
  // coordinates; without it the menu opens at the pointer.
  std::function<base::Rect(base::Rect)> screenRect{};
  // Whether a raise that a chosen item started still waits (for a Space to
  // slide into view): the focus is then not handed back, since the raise
  // brings the chosen app forward itself.
  std::function<bool()> isRaisePending{};

  // `content` with the trigger over it.
  ui::View over(ui::View content) const;
  // Builds the menu and shows it for a view whose screen frame is `frame`,
  // blocking until it closes. A menu at the pointer (or one for a view
  // whose frame is not known) opens where the click was, `click` in screen
  // coordinates; without a click, where the pointer is.
  void open(std::optional<base::Rect> frame = std::nullopt,
            std::optional<base::Point> click = std::nullopt) const;

  // The menu's top-left corner in the view's own space (y up): 4 points
  // below the view at its left edge, or, for a menu `menuHeight` high, with
  // its bottom 4 points above the view and its left edge 12 points left of
  // the view's centre.
  static base::Point menuOrigin(base::Rect bounds, double menuHeight, bool below);
  static constexpr double kFocusReturnDelay = 0.2;
};

// `content` with a trigger that opens at the pointer on a right or Control click.
ui::View contextMenuTrigger(ui::View content, std::function<void(bool)> isOpen,
                            std::function<std::optional<platform::Menu>()> makeMenu);

// Gives the focus back to `app`, the app in front before a menu opened,
// unless the program is no longer active, holds a key or modal window, or
// the app has quit or hides.
void returnFocus(const platform::RunningApplicationRef& app);

}  // namespace strandle
