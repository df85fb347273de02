#pragma once
// Screenshots through the system's capture program. It has no panel and no
// state: the bar's screenshot button starts an interactive capture of an
// area or a window to the clipboard, and its right-click menu offers the
// four capture modes.

#include <string>
#include <vector>

#include "platform/menus.h"

namespace strandle {

namespace Screenshot {

inline constexpr const char* kCaptureProgram = "/usr/sbin/screencapture";

// In menu order.
enum class Mode { areaOrWindow, window, thisScreen, toolbar };

// The capture program's arguments for `mode` (without the program).
std::vector<std::string> arguments(Mode mode);
// Starts the capture program with the mode's arguments and returns at once;
// a launch failure is dropped.
void capture(Mode mode);
// The button's right-click menu, made anew for every request.
platform::Menu menu();

}  // namespace Screenshot

// The number, from 1 in the system's screen order, of the screen that holds
// the pointer; 1 when none does.
int screenNumberUnderPointer();

}  // namespace strandle
