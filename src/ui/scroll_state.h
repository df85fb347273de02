#pragma once
// What a scroll view of the declarative kit keeps between passes in its slot
// (not for the program's code): how far its content is moved, where it was
// last shown, and what the lazy stacks inside it read to build only the rows
// in view. Main thread.

#include <optional>
#include <string>

#include "base/geometry.h"

namespace ui {

struct ScrollState {
  // How far the content is moved along the axis (0 shows its top or leading edge).
  double offset = 0;
  // The scroll view's frame at its last placement (hosting view's space);
  // none before it was first placed.
  std::optional<base::Rect> visible;
  // The height its frame proposes to it in the pass being made, when fixed:
  // what it shows once placed, known before.
  std::optional<double> proposedHeight;
  // The scroll view's identity: a lazy stack that finds rows missing from
  // what shows asks for a pass over the scroll view.
  std::string id;
  // While a pass expands the content: where a lazy stack not yet placed is
  // guessed to start, after the estimated extent of those before it.
  double unplacedTop = 0;
};

}  // namespace ui
