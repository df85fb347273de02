#pragma once
// The program as a login item of the user: the settings window's switch
// registers it, or unregisters it when it is enabled. A change that fails
// opens the login-items page of System Settings instead.

namespace strandle {

struct LoginItem {
  static void toggle();
};

}  // namespace strandle
