#pragma once
// The pill over the window cards that asks for the Screen Recording
// permission: an eye crossed out, "Allow Screen Recording to see window
// previews." and an "Open Settings" button in the platform's link style
// (the appearance's link colour), in the system font at 11 points,
// on glass (the regular material before macOS 26) in a capsule. The link asks
// for the permission and, unless it is granted, opens the System Settings
// page for it. The cards controller hosts one and measures it. Main thread.

#include "ui/view.h"

namespace strandle {

struct ScreenAccessHint {
  static constexpr const char* kSettingsAddress =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

  ui::View body() const;
  // What "Open Settings" does.
  static void openSettings();
};

}  // namespace strandle
