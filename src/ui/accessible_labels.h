#pragma once
// The accessibility labels a window shows: what a check from outside (the
// state dump, a test) can aim a click at. Main thread.

#include <string>
#include <vector>

namespace ui {

class Window;

// The labels of every visible view of `window`, declarative content
// included, in tree order; none while the window is not shown. A view that
// is hidden, fully transparent or has no size hides its labels.
std::vector<std::string> accessibleLabels(const Window& window);
// Those of them that carry the selected trait (a sidebar's chosen row).
std::vector<std::string> selectedAccessibleLabels(const Window& window);

}  // namespace ui
