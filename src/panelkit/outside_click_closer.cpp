/*
 * Watches left and right mouse-downs through a global and a local monitor and passes each to its
 * handler; what a click means for a panel is left to those handlers.
 */
#include "panelkit/outside_click_closer.h"

#include <utility>

#include "panelkit/floating_panel.h"
#include "platform/platform.h"

namespace strandle {

namespace {

constexpr platform::EventMask kMouseDowns =
    platform::eventMask(platform::EventType::leftMouseDown) |
    platform::eventMask(platform::EventType::rightMouseDown);

}  // namespace

void OutsideClickCloser::install(Handlers handlers) {
  // While a monitor is held, a further call is dropped whole, its new handlers included, until
  // `remove` empties the list.
  if (!monitors_.empty()) return;
  auto& events = platform::Platform::current().events();
  // A null monitor is not stored, so if neither is made the closer still counts as not installed.
  if (auto global = events.addGlobalMonitor(
          kMouseDowns,
          [elsewhere = std::move(handlers.elsewhere)](const platform::Event&) { elsewhere(); }))
    monitors_.push_back(std::move(global));
  if (auto local = events.addLocalMonitor(kMouseDowns,
                                          [own = std::move(handlers.own)](const platform::Event& e)
                                              -> std::optional<platform::Event> {
                                            own(e);
                                            return e;
                                          }))
    monitors_.push_back(std::move(local));
}

bool OutsideClickCloser::isIn(const FloatingPanel* panel, const platform::Event& event) {
  // An event that carries no window number matches no panel.
  return panel && event.windowNumber && *event.windowNumber == panel->windowNumber();
}

}  // namespace strandle
