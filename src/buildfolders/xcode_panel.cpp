#include "buildfolders/xcode_panel.h"

namespace strandle {

namespace {

// Data older than this is loaded again when the panel opens.
constexpr base::Seconds kReloadAge(60);

}  // namespace

XcodePanel::XcodePanel() : derivedData_(std::make_unique<DerivedData>()) {
  // Leftovers of removed projects go shortly after start-up; otherwise
  // nothing is read from disk before the panel first opens.
  if (derivedData_->cleansLeftovers().get()) derivedData_->reload();
}

void XcodePanel::toggle(base::Rect at) {
  if (isOpen.get()) return close();
  // The click that closed the panel from outside must not open it again.
  if (base::isLessThanAgo(closedByClick, base::Seconds(0.3))) return;
  anchor = at;
  isOpen.set(true);
  // The panel shows the old list while the new one loads.
  if (base::Date::now().timeIntervalSince(derivedData_->loadDate()) > kReloadAge)
    derivedData_->reload();
}

void XcodePanel::close() {
  isOpen.set(false);
}

}  // namespace strandle
