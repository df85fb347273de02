#pragma once
// Scrolling of the declarative kit's scroll views from outside the tree:
// bringing a view that lies scrolled out of sight into view, as a click
// aimed at it by its accessibility label needs. The wheel itself reaches
// scroll views through Window::scrollWheel. Main thread.

#include <optional>
#include <string_view>
#include <vector>

namespace ui {

class Window;

// Scrolls the first visible view of `windows` (front to back) whose
// accessibility label or identifier is `query` into the visible part of the
// scroll views around it. None when no window shows such a view; false when
// a scroll view around it cannot bring it into view; true when it shows.
std::optional<bool> scrollIntoView(const std::vector<Window*>& windows, std::string_view query);

}  // namespace ui
