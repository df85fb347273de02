/*
 * Builds the permissions content as a value view and drives it from a state that a once-a-second
 * task rewrites. The task lives with the content, so the window's open and close cycle is also
 * what starts and stops the polling: `show` puts a fresh content in, `close` orders the window out
 * and swaps in an empty view one main-queue turn later. The row buttons call static grant actions
 * that need no window; the next poll picks up their effect.
 */
#include "app/permissions_window.h"

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "base/task.h"
#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/permissions.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "platform/window_server.h"
#include "platform/workspace.h"
#include "system/thumbnail_service.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace strandle {

namespace {

constexpr double kWidth = 480;
// Only the height the window is made with: the content fixes its width alone, and its fitted
// height takes over.
constexpr double kHeight = 320;

ui::Font title2() {
  return ui::Font::system(17);
}
ui::Font callout() {
  return ui::Font::system(12);
}

struct Granted {
  bool accessibility = false;
  bool screenRecording = false;
};

Granted currentPermissions() {
  return {platform::Platform::current().accessibility().isProcessTrusted(),
          ThumbnailService::canCapture()};
}

// Writes the state first and sleeps after, so a reopened window is up to date at once. The loop
// ends only through cancellation, which comes when the view that owns the task goes.
base::Task<void> recheck(ui::State<Granted> granted) {
  expectMainThread("PermissionsWindow.recheck");
  while (!base::isCancelled()) {
    granted.set(currentPermissions());
    co_await base::sleep(base::Seconds(1));
  }
}

}  // namespace

ui::View PermissionRow::body() const {
  using namespace ui;
  // The detail text is fixed in its vertical size only: it wraps to the row's width and grows
  // downwards instead of being cut off.
  return HStack({.spacing = 12, .alignment = Alignment::top()},
                {
                    SymbolImage(isGranted ? "checkmark.circle.fill" : "exclamationmark.circle.fill")
                        .font(title2())
                        .foregroundColor(isGranted ? Color::green() : Color::orange()),
                    VStack({.spacing = 4, .alignment = Alignment::leading()},
                           {
                               Text(title).font(Font::headline()),
                               Text(detail)
                                   .font(callout())
                                   .foregroundColor(ui::DynamicColor::secondaryLabel())
                                   .fixedSize(false, true),
                           }),
                    Spacer(),
                    If(!isGranted, Button(grant, Text("Allow\u2026"))
                                       .buttonStyle(PushButtonStyle())
                                       .accessibilityIdentifier("allow." + title)),
                });
}

ui::View PermissionsView::body() const {
  expectMainThread("PermissionsView.body");
  using namespace ui;
  // Seeding the state with a fresh reading keeps a granted row from first appearing as missing.
  // `close` is copied into the closure because this view value is a temporary in `show` and may be
  // gone when the closure runs.
  return WithState<Granted>(currentPermissions(), [close = close](State<Granted> granted) {
    return VStack(
               {.spacing = 18, .alignment = Alignment::leading()},
               {
                   Text("Strandle needs two permissions")
                       .font(title2().weighted(FontWeight::semibold)),
                   PermissionRow{"Accessibility",
                                 "To list, hide and show other apps' windows, and to read "
                                 "badges from the Dock.",
                                 granted->accessibility, PermissionsWindow::grantAccessibility}
                       .body(),
                   PermissionRow{"Screen Recording",
                                 "For window previews and the animation when an app hides "
                                 "into its icon.",
                                 granted->screenRecording, PermissionsWindow::grantScreenRecording}
                       .body(),
                   Text("If a permission still shows as missing after you allow it, quit "
                        "Strandle and open it again.")
                       .font(callout())
                       .foregroundColor(ui::DynamicColor::secondaryLabel()),
                   HStack({.alignment = Alignment::center()},
                          {Spacer(), Button(close, Text("Done"))
                                         .buttonStyle(PushButtonStyle(true))
                                         .accessibilityIdentifier("done")}),
               })
        .padding(24)
        .frame(kWidth, std::nullopt)
        .task(Key(), [granted] { return recheck(granted); });
  });
}

// Defined here and not in the header, where `ui::Window` is only declared: the `unique_ptr` needs
// the complete type to delete it.
PermissionsWindow::PermissionsWindow() = default;
PermissionsWindow::~PermissionsWindow() = default;

// Handles three cases: no window yet, so it is made and centred; a window ordered out, which gets
// its content back; and a visible one, whose content and running re-check are left alone. All
// three end by activating the program and ordering the window to the front.
void PermissionsWindow::show() {
  expectMainThread("PermissionsWindow.show");
  // The content leaves when the window closes and comes back with it.
  const auto content = [this] {
    // The content sits in a window that this object owns, so "Done" gets a weak callback and does
    // nothing once the object is gone.
    return PermissionsView{
        base::weakCallback(weakFactory_.weak(), [](PermissionsWindow& w) { w.close(); })}
        .body();
  };
  if (!window_) {
    window_ =
        std::make_unique<ui::Window>("permissions", ui::StyleMask::titled | ui::StyleMask::closable,
                                     base::Rect{0, 0, kWidth, kHeight});
    window_->setTitle("Strandle");
    // The window takes its content's size here, before it is centred.
    content_ = std::make_shared<ui::HostingView>(content());
    content_->sizingOptions = ui::SizingOptions::standardBounds;
    window_->setContentView(content_);
    // False hands the key back as not handled, also when this object no longer exists.
    window_->onKeyEquivalent = [weak = weakFactory_.weak()](std::uint16_t keyCode, std::uint64_t) {
      PermissionsWindow* w = weak.get();
      return w && w->performKeyEquivalent(keyCode);
    };
    // The close button only orders it out, like "Done".
    window_->onClose =
        base::weakCallback(weakFactory_.weak(), [](PermissionsWindow& w) { w.close(); });
    if (const auto screen = platform::Platform::current().screens().mainScreen()) {
      const base::Rect area = screen->visibleFrame;
      // Read after the content was set, since the fitted size is the one to centre. On a visible
      // area from x 0 to 1440, a window 480 wide starts at 720 - 240 = 480.
      const base::Rect frame = window_->frame();
      window_->setFrame({area.midX() - frame.width() / 2, area.midY() - frame.height() / 2,
                         frame.width(), frame.height()});
    }
  } else if (!window_->isVisible()) {
    // `close` left an empty view here, so the content is built anew, with permissions read now and
    // a new re-check task.
    content_->setRootView(content());
  }
  platform::Platform::current().application().activate(true);
  window_->orderFront();
}

void PermissionsWindow::close() {
  // Both "Done" and the close button end here, so a second call on a window already out must do
  // nothing.
  if (!window_ || !window_->isVisible()) return;
  window_->orderOut();
  // The content leaves with the window, after the event that closed it.
  base::DispatchQueue::main().async(
      base::weakCallback(weakFactory_.weak(), [](PermissionsWindow& w) {
        // A `show` may come between the close and this block. The window is then visible again and
        // its content has to stay, or the user would face an empty window.
        if (!w.window_->isVisible()) w.content_->setRootView(ui::View());
      }));
}

bool PermissionsWindow::performKeyEquivalent(std::uint16_t keyCode) {
  expectMainThread("PermissionsWindow.performKeyEquivalent");
  // Any other key, or Return while the window is out, is left unhandled.
  if (keyCode != kReturnKeyCode || !window_ || !window_->isVisible()) return false;
  close();
  return true;
}

void PermissionsWindow::openPrivacyPane(const std::string& anchor) {
  platform::Platform::current().workspace().openURL(platform::kPrivacyPagePrefix + anchor);
}

void PermissionsWindow::grantAccessibility() {
  expectMainThread("PermissionsWindow.grantAccessibility");
  // The prompt and the settings page are both asked for; the result is not used, because the
  // re-check reports the change.
  platform::Platform::current().accessibility().isProcessTrustedWithPrompt(true);
  openPrivacyPane(kAccessibilityAnchor);
}

void PermissionsWindow::grantScreenRecording() {
  expectMainThread("PermissionsWindow.grantScreenRecording");
  // The page is opened only when the request does not report access.
  if (platform::Platform::current().windowServer().requestScreenCaptureAccess()) return;
  openPrivacyPane(kScreenCaptureAnchor);
}

}  // namespace strandle
