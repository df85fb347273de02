#include "buildfolders/xcode_panel.h"

namespace strandle {

XcodePanel::XcodePanel() = default;

void XcodePanel::toggle(base::Rect at) {
  if (isOpen.get()) return close();
  // The click that closed the panel from outside must not open it again.
  if (base::isLessThanAgo(closedByClick, base::Seconds(0.3))) return;
  anchor = at;
  isOpen.set(true);
}

void XcodePanel::close() {
  isOpen.set(false);
}

}  // namespace strandle
