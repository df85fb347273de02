#pragma once
// The desktop widgets as the system shows them: the widget process's windows
// found in the capture framework's window list, named and tied to their app
// through Accessibility, one window's picture, and the two things done to
// them through other processes' context menus: removing a widget (its own
// menu) and starting Edit Widgets (the Finder's desktop menu). No state;
// every call reads the system afresh.
//
// `list` and `capture` run on the main thread and suspend while the system
// works; the Accessibility walk of `list` runs in a detached task. `remove`
// and `editWidgets` block their thread (they wait for menus to open) and must
// run off the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/task.h"
#include "platform/accessibility.h"
#include "tools/desktop_widgets.h"
#include "ui/bitmap.h"

namespace strandle {

// One widget window as listed: number, frame, name and app.
struct WidgetEntry {
  std::uint32_t windowID = 0;
  base::Rect frame;
  std::string name;
  std::optional<std::string> appID;
};

namespace desktop_widgets {

// What Accessibility tells about one window of the widget process.
struct WidgetAXInfo {
  base::Rect frame;
  std::string name;
  std::optional<std::string> appID;
};

// The widget windows on screen, in the window list's order; empty without
// the Screen Recording permission or when the list cannot be read.
base::Task<std::vector<WidgetEntry>> list();
// One window's picture at its pixel size; none when the capture fails.
base::Task<std::optional<ui::Bitmap>> captureImage(WidgetEntry entry);

// The Accessibility infos of the widget process's windows. Any thread.
std::vector<WidgetAXInfo> axWidgetInfos();
std::optional<WidgetAXInfo> axInfo(const platform::AXElement& window);
// The first child of the window's first child that has children.
std::optional<platform::AXElement> contentElement(const platform::AXElement& window);
// The entry of one listed window: named by the first info of the same
// integral frame, else by its title (or "Widget" when it has none) without an
// app. A title or description that is there but empty gives an empty name.
WidgetEntry entry(std::uint32_t windowID, base::Rect frame, const std::optional<std::string>& title,
                  const std::vector<WidgetAXInfo>& infos);

// Removes the widget through its context menu; true when the press of the
// removing item was taken. Blocks for up to about a second.
bool remove(const DesktopWidget& widget);
// Starts Edit Widgets through the Finder's desktop menu; true when the press
// was taken. Blocks for up to about a second.
bool editWidgets();
// The first element of role "AXMenu" at or below `element`, looking down to
// depth 4.
std::optional<platform::AXElement> findMenu(const platform::AXElement& element, int depth);
// The open pop-up menu of a process, looked for 30 times 30 ms apart.
std::optional<platform::AXElement> popUpMenu(std::int32_t pid);

}  // namespace desktop_widgets
}  // namespace strandle
