#pragma once
// The title bar the window server draws across the top of a titled window:
// a bar in the appearance's colours (light grey in light, dark grey in dark)
// with a hairline under it, the three window buttons (lit when the window can
// close, minimise or zoom, else grey) and the title, centred in the system
// font. The renderer draws it over a titled window's content of the program;
// the simulated Mac draws it on the system's own windows. Main thread.

#include <array>
#include <string>

#include "base/geometry.h"
#include "ui/color.h"
#include "ui/text.h"

typedef struct _cairo cairo_t;

namespace ui {

class Window;

struct TitleBarLook {
  Color fill;
  Color hairline;
  Color title;
  Color idleButton;  // a button the window does not offer

  static TitleBarLook of(ColorScheme scheme);
};

// The title's style, and where it is written in the bar `bar` (points, y
// down): centred, clear of the buttons.
TextStyle titleStyle();
base::Rect titleFrame(const base::Rect& bar, const std::string& title);

// Draws a title bar into `bar` (points, y down, in `cr`'s user space):
// `buttons` says which of close, minimise and zoom are lit.
void drawTitleBar(cairo_t* cr, const base::Rect& bar, const std::string& title, ColorScheme scheme,
                  std::array<bool, 3> buttons);

// Draws `window`'s title bar (nothing unless it is titled) into `cr`, whose
// user space is the window's in points, y down, from its top left.
void drawTitleBar(cairo_t* cr, const Window& window);

}  // namespace ui
