#include "panelkit/menu_trigger.h"

#include <memory>

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "platform/application.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "system/lost_pids.h"

namespace strandle {

base::Point MenuTrigger::menuOrigin(base::Rect bounds, double menuHeight, bool below) {
  if (below) return {bounds.minX(), bounds.minY() - 4};
  return {bounds.midX() - 12, bounds.maxY() + menuHeight + 4};
}

void MenuTrigger::open(std::optional<base::Rect> frame) const {
  expectMainThread("MenuTrigger.showMenu");
  if (!makeMenu) return;
  const std::optional<platform::Menu> menu = makeMenu();
  if (!menu) return;
  if (isOpen) isOpen(true);

  auto& mac = platform::Platform::current();
  platform::RunningApplicationRef previous;
  if (!mac.application().isActive()) previous = mac.workspace().frontmostApplication();
  mac.application().activate(false);

  base::Point location = mac.events().mouseLocation();
  if (!opensAtPointer && frame) {
    const base::Rect bounds{0, 0, frame->width(), frame->height()};
    const base::Point origin = menuOrigin(bounds, mac.menus().size(*menu).height, opensBelow);
    location = {frame->minX() + origin.x, frame->minY() + origin.y};
  }
  mac.menus().popUp(*menu, {location, std::nullopt});

  if (previous)
    base::DispatchQueue::main().asyncAfter(base::Seconds(kFocusReturnDelay),
                                           [previous, pending = isRaisePending] {
                                             if (pending && pending()) return;
                                             returnFocus(previous);
                                           });
  if (isOpen) isOpen(false);
}

ui::View MenuTrigger::over(ui::View content) const {
  const MenuTrigger trigger = *this;
  // The frame of the last layout, for a menu placed beside the view.
  const auto frame = std::make_shared<std::optional<base::Rect>>();
  const auto openHere = [trigger, frame] {
    trigger.open(*frame && trigger.screenRect ? std::optional(trigger.screenRect(**frame))
                                              : std::nullopt);
  };
  ui::View view = content;
  if (screenRect) view = view.onGeometryChange([frame](base::Rect f) { *frame = f; });
  view = view.onRightClick(openHere);
  if (opensOnLeftClick) view = view.onTapGesture(openHere);
  return view;
}

ui::View contextMenuTrigger(ui::View content, std::function<void(bool)> isOpen,
                            std::function<std::optional<platform::Menu>()> makeMenu) {
  return MenuTrigger{
      .opensAtPointer = true, .isOpen = std::move(isOpen), .makeMenu = std::move(makeMenu)}
      .over(std::move(content));
}

void returnFocus(const platform::RunningApplicationRef& app) {
  expectMainThread("MenuTrigger.returnFocus");
  auto& mac = platform::Platform::current();
  if (!app || !mac.application().isActive()) return;
  if (mac.application().hasKeyOrModalWindow()) return;
  const auto again = mac.workspace().runningApplication(LostPIDs::pid(*app));
  if (!again) return;
  if (!again->isHidden() && !again->isTerminated()) again->activate(false);
}

}  // namespace strandle
