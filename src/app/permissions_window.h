#pragma once
// The small window that asks for the Accessibility and Screen Recording
// permissions. For now showing it brings the program to the front and
// counts the showings; its rows, buttons and live re-check come with the
// window itself.

namespace strandle {

class PermissionsWindow {
 public:
  PermissionsWindow() = default;
  PermissionsWindow(const PermissionsWindow&) = delete;
  PermissionsWindow& operator=(const PermissionsWindow&) = delete;

  // Activates the program and brings the window to the front.
  void show();
  int timesShown() const { return timesShown_; }

 private:
  int timesShown_ = 0;
};

}  // namespace strandle
