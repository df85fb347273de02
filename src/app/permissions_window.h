#pragma once
// The small titled window that asks for the two permissions the program
// needs, Accessibility and Screen Recording: one row per permission with its
// state and an "Allow…" button while it is missing, a note to restart the
// program if a granted permission still shows as missing, and "Done". While
// it is shown, its content re-checks both permissions once a second, so a
// row turns green as soon as the user allows it in System Settings.
//
// Made empty by the application controller and shown at start when a
// permission is missing; the window is made on the first `show` and reused.
// Closing it only orders it out. Main thread only; the application
// controller holds it so that it is released there, wherever its last
// reference goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/weak.h"
#include "ui/view.h"

namespace ui {
class HostingView;
class Window;
}  // namespace ui

namespace strandle {

// One row of the window.
struct PermissionRow {
  std::string title;
  std::string detail;
  bool isGranted = false;
  std::function<void()> grant;

  ui::View body() const;
};

// The window's content: the heading, the two rows, the note and "Done".
// Its two states start from the permissions at the moment it is made.
struct PermissionsView {
  std::function<void()> close;

  ui::View body() const;
};

class PermissionsWindow {
 public:
  static constexpr const char* kAccessibilityAnchor = "Privacy_Accessibility";
  static constexpr const char* kScreenCaptureAnchor = "Privacy_ScreenCapture";
  static constexpr std::uint16_t kReturnKeyCode = 36;

  PermissionsWindow();
  ~PermissionsWindow();
  PermissionsWindow(const PermissionsWindow&) = delete;
  PermissionsWindow& operator=(const PermissionsWindow&) = delete;

  // Makes the window on the first call; every call activates the program and
  // brings the window to the front as key window.
  void show();
  // Opens the System Settings privacy page with this anchor.
  static void openPrivacyPane(const std::string& anchor);

  // None until the first `show`.
  ui::Window* window() const { return window_.get(); }
  // The default button answers Return: true when the key closed the window.
  bool performKeyEquivalent(std::uint16_t keyCode);
  // Orders the window out; its content (and the re-check) goes with it.
  void close();

  // The grant actions of the two rows.
  static void grantAccessibility();
  static void grantScreenRecording();

 private:
  std::unique_ptr<ui::Window> window_;
  std::shared_ptr<ui::HostingView> content_;
  base::WeakPtrFactory<PermissionsWindow> weakFactory_{this};
};

}  // namespace strandle
