#include "panelkit/menu_trigger.h"

#include <memory>
#include <utility>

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

void MenuTrigger::open(std::optional<base::Rect> frame, std::optional<base::Point> click) const {
  expectMainThread("MenuTrigger.showMenu");
  if (!makeMenu) return;
  const std::optional<platform::Menu> menu = makeMenu();
  if (!menu) return;
  if (isOpen) isOpen(true);

  auto& mac = platform::Platform::current();
  platform::RunningApplicationRef previous;
  if (!mac.application().isActive()) previous = mac.workspace().frontmostApplication();
  mac.application().activate(false);

  // A context menu belongs to its click: a press handled after the pointer
  // moved on still opens where it was made.
  base::Point location = click.value_or(mac.events().mouseLocation());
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
  const auto wire = [trigger](ui::View view, std::function<void(const ui::Click&)> openHere) {
    // Right clicks and Control-clicks reach the menu at their press; with
    // `opensOnLeftClick` so does every left press, Control held or not.
    // Without it a plain left click passes to the views below.
    view = view.onRightClick(openHere);
    if (trigger.opensOnLeftClick) view = view.onPress(std::move(openHere));
    return view;
  };
  if (!screenRect)
    return wire(std::move(content),
                [trigger](const ui::Click& click) { trigger.open(std::nullopt, click.location); });
  // The frame of the last layout, kept in the view's state: the kit reports a
  // frame only when it changes, so a holder made anew with each body would
  // miss it whenever the view is built again in the same place.
  return ui::WithState<std::optional<base::Rect>>(
      std::nullopt,
      [trigger, content = std::move(content), wire](ui::State<std::optional<base::Rect>> frame) {
        const ui::View view = content.onGeometryChange([frame](base::Rect f) {
          frame.updateQuietly([f](std::optional<base::Rect>& kept) { kept = f; });
        });
        return wire(view, [trigger, frame](const ui::Click& click) {
          trigger.open(*frame ? std::optional(trigger.screenRect(**frame)) : std::nullopt,
                       click.location);
        });
      });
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
