// The login-item switch: an enabled item is unregistered, any other state
// registers it.

#include "app/login_item.h"
#include "platform/login_items.h"
#include "shell_fixture.h"

namespace strandle {
namespace {

class LoginItemTest : public ShellTest {};

TEST_F(LoginItemTest, SwitchRegistersAndUnregisters) {
  boot();
  auto& items = platform::Platform::current().loginItems();
  ASSERT_EQ(items.status(), platform::LoginItemStatus::notRegistered);
  LoginItem::toggle();
  EXPECT_EQ(items.status(), platform::LoginItemStatus::enabled);
  LoginItem::toggle();
  EXPECT_EQ(items.status(), platform::LoginItemStatus::notRegistered);
}

}  // namespace
}  // namespace strandle
