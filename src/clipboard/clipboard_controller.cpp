#include "clipboard/clipboard_controller.h"

namespace strandle {

ClipboardController::ClipboardController() : history_(std::make_unique<ClipboardHistory>()) {}

void ClipboardController::toggle(base::Rect at) {
  if (isOpen.get()) return close();
  // The click that closed the panel from outside must not open it again.
  if (base::isLessThanAgo(closedByClick, base::Seconds(0.3))) return;
  anchor = at;
  isOpen.set(true);
}

void ClipboardController::close() {
  isOpen.set(false);
}

}  // namespace strandle
