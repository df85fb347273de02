#pragma once
// The program on the bar views' desk (Safari pinned and running, Mail, Notes
// on the second desktop, Sketch pinned and not running) with what the
// preview tests reach for: the bubble, the tiles' screen frames and points
// on the bar that lie on no tile.

#include "barview/barview_fixture.h"
#include "previews/preview_cards.h"
#include "previews/preview_panel.h"

namespace strandle {

class PreviewsTest : public BarViewTest {
 protected:
  // The same desk with single-window previews off: Safari's and Mail's one
  // window show the bubble rather than a card.
  static std::string bubbleDesk() {
    return desk(72, "15.4", R"(, "previewsSingleWindows": false)");
  }
  PreviewPanel& bubble() { return previews().panel(); }
  // The screen frame of a window-app tile, as the bar reported it.
  base::Rect tile(const std::string& key) { return previews().icons.at(key).frame; }
  // A point on the bar's empty space, right of every tile.
  base::Point emptyBar() {
    const base::Rect f = frameOf(line(dump(), "Spacer ["));
    return {bar().panel->frame().minX() + f.midX(), bar().panel->frame().midY()};
  }
  // Lets the bubble's springs settle.
  void settle() { advance(0.8); }
};

}  // namespace strandle
