/*
 * Flips the main app's registration by the status read at the moment of the call; a status other
 * than enabled leads to registering.
 */
#include "app/login_item.h"

#include "platform/login_items.h"
#include "platform/platform.h"

namespace strandle {

void LoginItem::toggle() {
  auto& items = platform::Platform::current().loginItems();
  const auto error = items.status() == platform::LoginItemStatus::enabled
                         ? items.unregisterMainApp()
                         : items.registerMainApp();
  if (error) items.openSystemSettingsLoginItems();
}

}  // namespace strandle
