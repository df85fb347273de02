#pragma once
// Service Management's login item of the main application (SMAppService.mainApp):
// its status, registering and unregistering (which may fail), and the
// login-items page of System Settings.

#include <optional>
#include <string>

namespace platform {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

class LoginItems {
 public:
  virtual ~LoginItems() = default;
  virtual LoginItemStatus status() = 0;
  // Absent on success, else the error's description.
  virtual std::optional<std::string> registerMainApp() = 0;
  virtual std::optional<std::string> unregisterMainApp() = 0;
  virtual void openSystemSettingsLoginItems() = 0;
};

}  // namespace platform
