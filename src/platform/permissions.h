#pragma once
// The privacy permissions the user grants in the system's settings:
// Accessibility (also asked through Accessibility's trust check), Screen
// Recording (also through the window server's capture check) and Automation
// of other apps (Apple events), which may still be undecided. The System
// Settings pages are opened by address.

#include <string>

namespace platform {

enum class AutomationConsent { granted, denied, undecided };

inline constexpr const char* kPrivacyPagePrefix =
    "x-apple.systempreferences:com.apple.preference.security?";

class Permissions {
 public:
  virtual ~Permissions() = default;
  virtual bool accessibility() = 0;
  virtual bool screenRecording() = 0;
  // AEDeterminePermissionToAutomateTarget for an app, asking when undecided if `ask`.
  virtual AutomationConsent automation(const std::string& bundleIdentifier, bool ask) = 0;
};

}  // namespace platform
