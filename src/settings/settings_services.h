#pragma once
// What the settings window uses of the rest of the program. The application
// controller owns every one of these and fills this once when it first makes
// the settings controller; the settings never reach the shell or the bar
// controller themselves (they sit above this library), only these
// references and calls. Main thread.

#include <functional>
#include <string>

#include "stores/bar_look.h"

namespace strandle {

class ClipboardController;
class DockStore;
class KeepAwakePanel;
class TipController;
class Updater;
class XcodePanel;

struct SettingsServices {
  DockStore& store;
  BarLook& look;
  TipController& tips;
  Updater& updater;
  KeepAwakePanel& keepAwakePanel;
  ClipboardController& clipboard;
  XcodePanel& xcodePanel;

  // --- The shell ---
  // Hands the screen back to the system Dock: the bars go, the Dock's saved
  // settings come back, the status item shows.
  std::function<void()> useSystemDock;
  // Store the look's value and re-apply the look to every bar.
  std::function<void(BarStyle)> setStyle;
  std::function<void(GlassKind)> setGlass;
  // Refits the system Dock's strip to the stored bar height.
  std::function<void()> fitDock;
  // Registers or unregisters the login item (opening its System Settings
  // page when that fails).
  std::function<void()> toggleLoginItem;

  // --- The bar controller ---
  struct Bars {
    std::function<double()> height;
    std::function<void(double)> setHeight;
    std::function<bool()> isShown;
    std::function<void(bool)> setShown;
    std::function<void()> applyLook;
    std::function<void()> rebuild;
  };
  Bars bars;

  // --- The panes ---
  // Opens a privacy page of System Settings by its anchor
  // ("Privacy_Accessibility", "Privacy_ScreenCapture").
  std::function<void(const std::string&)> openPrivacyPane{};
};

}  // namespace strandle
