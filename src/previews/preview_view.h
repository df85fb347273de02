#pragma once
// The title bubble's content: the title as plain text in the system font at
// 13 points, medium, and the mark's symbol beside it (a pin tilted by 45°, a
// bookmark, or a crossed-out window), inside insets of 12 and 6, at its ideal
// size (a long title widens the bubble rather than being cut). The pointer
// over it keeps the preview up. Made once by the bubble panel; redrawn from
// the preview model. Main thread.

#include "ui/view.h"

namespace strandle {

class PreviewModel;
class PreviewController;

struct PreviewView {
  PreviewModel* model = nullptr;
  PreviewController* controller = nullptr;

  ui::View body() const;
};

}  // namespace strandle
