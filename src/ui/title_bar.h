#pragma once
// The title bar the window server draws across the top of a titled window of
// the program: a light bar with a hairline under it, the three window
// buttons (the close button red when the window is closable, the others
// grey unless it can be minimised or zoomed) and the title, centred in the
// system font. The renderer draws it over the window's content. Main thread.

typedef struct _cairo cairo_t;

namespace ui {

class Window;

// Draws `window`'s title bar (nothing unless it is titled) into `cr`, whose
// user space is the window's in points, y down, from its top left.
void drawTitleBar(cairo_t* cr, const Window& window);

}  // namespace ui
