#include "settings/confirm_button.h"

#include "base/task.h"
#include "settings/pill_button_style.h"

namespace strandle {

using namespace ui;

namespace {

// Disarms the button 3 s after it was armed; a wait that is cut short (the
// button acted, or went away) disarms it too, which changes nothing then.
base::Task<void> disarmLater(State<bool> armed, bool startedArmed) {
  if (!startedArmed) co_return;
  co_await base::sleep(base::Seconds(ConfirmButton::kArmedSeconds));
  if (*armed) armed.set(false);
}

}  // namespace

View ConfirmButton::body() const {
  const std::function<void()> act = action;
  const std::string name = title;
  const std::string ident = identifier.empty() ? title : identifier;
  return WithState<bool>(false, [act, name, ident](State<bool> armed) {
    const bool isArmed = *armed;
    const auto kind = isArmed ? PillButtonStyle::Kind::confirm : PillButtonStyle::Kind::destructive;
    return pillButton(isArmed ? kArmedTitle : name, kind,
                      [armed, act] {
                        if (!*armed) return armed.set(true);
                        armed.set(false);
                        if (act) act();
                      })
        .accessibilityIdentifier(ident)
        .task(isArmed, [armed, isArmed] { return disarmLater(armed, isArmed); });
  });
}

}  // namespace strandle
