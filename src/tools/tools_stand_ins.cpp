#include "tools/widget_controller.h"

namespace strandle {

namespace {

// The click that closed a panel from outside must not open it again.
constexpr base::Seconds kReopenGuard{0.3};

}  // namespace

WidgetController::WidgetController() = default;

void WidgetController::toggle(base::Rect at) {
  if (model.isOpen.get()) return close();
  if (base::isLessThanAgo(closedByClick, kReopenGuard)) return;
  anchor = at;
  model.isOpen.set(true);
}

void WidgetController::close() {
  model.isOpen.set(false);
}

}  // namespace strandle
