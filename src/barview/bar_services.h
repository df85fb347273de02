#pragma once
// What the bars and their views use of the rest of the program. The
// application controller owns every one of these, builds this once and hands
// it to the bar controller, which passes it on to each bar's view; the bars
// never reach the shell itself. The settings window is made on first use, so
// it is reached through calls rather than held. Main thread.

#include <functional>

#include "base/geometry.h"
#include "base/observable.h"

namespace strandle {

class BarLook;
class BarPointer;
class ClipboardController;
class FullScreenWatcher;
class KeepAwakePanel;
class PointerWatcher;
class PreviewController;
class StackController;
class TipController;
class Updater;
class WidgetController;
class XcodePanel;

// The settings window as the bars use it.
struct SettingsAccess {
  // True while the settings panel is open.
  std::function<base::Observable<bool>&()> isOpen;
  // Opens the panel next to the anchor (screen coordinates), or closes it.
  std::function<void(base::Rect)> toggle;
  std::function<void()> close;
};

struct BarServices {
  BarLook& look;
  PointerWatcher& pointer;
  BarPointer& barPointer;
  PreviewController& previews;
  StackController& stacks;
  TipController& tips;
  WidgetController& widgets;
  ClipboardController& clipboard;
  KeepAwakePanel& keepAwakePanel;
  XcodePanel& xcodePanel;
  Updater& updater;
  FullScreenWatcher& fullScreenWatcher;
  SettingsAccess settings;
};

}  // namespace strandle
