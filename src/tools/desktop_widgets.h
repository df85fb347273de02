#pragma once
// The desktop widgets as the widgets panel sees them: one widget on the
// desktop (its window number, frame in global top-left points, name, the
// app that provides it and its last picture), and the rules that turn what
// the window list and Accessibility report into widgets: which app an
// Accessibility identifier names, when two frames are the same window, which
// item of a widget's context menu removes it, and how a display's widgets
// are scaled into the panel. Plain values and functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"

namespace strandle {

struct DesktopWidget {
  std::uint32_t id = 0;  // the widget window's number
  base::Rect frame;      // global, origin at the main display's top left
  std::string name;
  std::optional<std::string> appID;
  std::optional<ui::Bitmap> image;
};

namespace desktop_widgets {

// The widget process, and the Finder's desktop menu item that starts Edit Widgets.
inline constexpr const char* kWidgetProcess = "com.apple.notificationcenterui";
inline constexpr const char* kEditWidgetsItem = "cmdEditWidgets:";

// The app a widget's Accessibility identifier names: its second non-empty
// ":"-separated piece.
std::optional<std::string> appID(const std::string& identifier);

// Whether two reports of a frame are the same window: equal once made integral.
bool sameWindow(base::Rect a, base::Rect b);

// One item of a widget's context menu.
struct MenuItem {
  std::optional<std::string> title;
  std::optional<bool> enabled;
};
// The index of the item that removes the widget: the next-to-last usable
// (enabled, titled) item; none with fewer than two usable items.
std::optional<std::size_t> removalItem(const std::vector<MenuItem>& items);

// The scale of one display's block in the panel: the widgets' union fits
// 1000 x 560 points and is never enlarged.
double blockScale(base::Rect widgetsUnion);

}  // namespace desktop_widgets
}  // namespace strandle
