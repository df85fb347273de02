#pragma once
// The build-folder cleaner's panel. For now it is only made, as the
// application controller does at start.

namespace strandle {

class XcodePanel {
 public:
  XcodePanel();
  XcodePanel(const XcodePanel&) = delete;
  XcodePanel& operator=(const XcodePanel&) = delete;
};

}  // namespace strandle
