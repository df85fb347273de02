/*
 * Restores the tip settings from the user defaults, records the hovered tip and the bars' island
 * frames, and builds menu items whose handlers run on the main thread.
 */
#include "barview/bar_pointer.h"
#include "barview/menu_action.h"
#include "barview/tip_controller.h"
#include "base/dispatch.h"
#include "platform/preferences.h"

namespace strandle {

TipController::TipController() {
  const auto defaults = platform::UserDefaults::standard();
  showsTips = defaults.boolean("showsTips").value_or(true);
  if (const auto shown = defaults.array("tipsShown"))
    for (const auto& value : *shown)
      if (const auto word = value.string()) tipsShown.push_back(*word);
}

void TipController::pointerEntered(BarTip tip, base::Rect frame) {
  if (showsTips) armed = std::make_pair(tip, frame);
}

void TipController::setIsland(std::optional<base::Rect> island, base::Rect bar) {
  // The bar's rectangle is the key: dropping its old entry first keeps at most one island per bar,
  // and passing none just removes it.
  std::erase_if(islands, [&](const auto& entry) { return entry.second == bar; });
  if (island) islands.emplace_back(*island, bar);
}

platform::MenuItem MenuAction::item(std::string title, std::function<void()> handler) {
  return platform::MenuItem::make(std::move(title), [handler = std::move(handler)] {
    // On the main thread the handler finishes before the click returns; from another thread it is
    // queued and runs later.
    if (base::Scheduler::current().isMainThread()) {
      handler();
    } else {
      base::DispatchQueue::main().async(handler);
    }
  });
}

}  // namespace strandle
