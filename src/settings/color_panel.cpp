#include "settings/color_panel.h"

#include "base/main_thread.h"
#include "base/scheduler.h"
#include "platform/application.h"
#include "platform/desktop_pictures.h"
#include "platform/own_windows.h"
#include "platform/platform.h"
#include "platform/window_server.h"

namespace strandle {

ColorPanel& ColorPanel::shared() {
  return base::Scheduler::current().processShared<ColorPanel>();
}

int ColorPanel::windowLevel() {
  const int dock = platform::Platform::isInstalled()
                       ? platform::Platform::current().windowServer().windowLevelForKey(
                             platform::windowlevelkey::kDock)
                       : platform::WindowLevel::dock;
  return dock + 3;
}

void ColorPanel::show(RGBA color, std::function<void(RGBA)> changed, std::function<void()> closed) {
  if (!platform::Platform::isInstalled()) return;
  platform::ColorPanel* panel = platform::Platform::current().colorPanel();
  if (!panel) return;
  // No further colour reaches the previous target; it hears its close once.
  changed_ = nullptr;
  if (auto previous = closed_) previous();
  panel->configure(
      {color[0], color[1], color[2], color[3]}, windowLevel(),
      [](platform::PanelColor c) {
        ColorPanel::shared().colorChanged({c.red, c.green, c.blue, c.alpha});
      },
      [] { ColorPanel::shared().windowWillClose(); });
  changed_ = std::move(changed);
  closed_ = std::move(closed);
  // The new target is in place before the program comes forward and the
  // panel takes the keyboard.
  platform::Platform::current().application().activate(true);
  panel->makeKeyAndOrderFront();
}

void ColorPanel::close() {
  if (!platform::Platform::isInstalled()) return;
  platform::ColorPanel* panel = platform::Platform::current().colorPanel();
  if (panel && panel->exists()) panel->close();
}

void ColorPanel::colorChanged(RGBA color) {
  expectMainThread("ColorPanel.colorChanged");
  if (auto changed = changed_) changed(color);
}

void ColorPanel::windowWillClose() {
  expectMainThread("ColorPanel.windowWillClose");
  changed_ = nullptr;
  if (auto closed = closed_) closed();
  // Also a target the close callback made current goes.
  closed_ = nullptr;
}

}  // namespace strandle
