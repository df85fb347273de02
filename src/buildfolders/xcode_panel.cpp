#include "buildfolders/xcode_panel.h"

#include "base/main_thread.h"
#include "buildfolders/derived_data_view.h"
#include "panelkit/floating_panel.h"
#include "platform/own_windows.h"
#include "platform/platform.h"
#include "platform/window_server.h"

namespace strandle {

namespace {

// Data older than this is loaded again when the panel opens.
constexpr base::Seconds kReloadAge(60);

// The level of one of the program's windows, as the window server lists it.
std::optional<int> windowLevel(int number) {
  const auto list = platform::Platform::current().windowServer().copyWindowInfo(
      platform::windowlist::kOptionIncludingWindow, static_cast<platform::CGWindowID>(number));
  if (!list) return std::nullopt;
  for (const platform::PlistValue& entry : *list) {
    const platform::PlistValue* id = entry.find(platform::windowkey::kNumber);
    const platform::PlistValue* layer = entry.find(platform::windowkey::kLayer);
    if (!id || !layer || !id->integer() || !layer->integer()) continue;
    if (*id->integer() == number) return static_cast<int>(*layer->integer());
  }
  return std::nullopt;
}

}  // namespace

XcodePanel::XcodePanel() : derivedData_(std::make_unique<DerivedData>()) {
  // Leftovers of removed projects go shortly after start-up; otherwise
  // nothing is read from disk before the panel first opens.
  if (derivedData_->cleansLeftovers().get()) derivedData_->reload();
}

XcodePanel::~XcodePanel() = default;

FloatingPanel& XcodePanel::panel() {
  if (!panel_) {
    DerivedData* model = derivedData_.get();
    panel_ = std::make_unique<FloatingPanel>("xcode",
                                             DerivedDataView{model, weakFactory_.weak()}.body());
    // A panel whose tile went with its screen closes, as the settings do.
    panel_->onScreenLost = [this] { close(); };
  }
  return *panel_;
}

void XcodePanel::toggle(base::Rect at) {
  expectMainThread("XcodePanel.toggle");
  if (isOpen.get()) return close();
  // The click that closed the panel from outside must not open it again.
  if (OutsideClickCloser::holdsBack(closedByClick)) return;
  anchor = at;
  isOpen.set(true);
  // The panel shows the old list while the new one loads.
  if (base::Date::now().timeIntervalSince(derivedData_->loadDate()) > kReloadAge)
    derivedData_->reload();
  panel().present(anchor);
  installMonitors();
}

void XcodePanel::close() {
  expectMainThread("XcodePanel.close");
  if (!isOpen.get()) return;
  isOpen.set(false);
  if (panel_) panel_->orderOut();
  closer_.remove();
}

bool XcodePanel::closesOnLocalMouseDown(const platform::Event& event) const {
  if (!event.windowNumber) return true;
  if (OutsideClickCloser::isIn(panel_.get(), event)) return false;
  // The context menu of a row.
  return windowLevel(*event.windowNumber) != platform::WindowLevel::popUpMenu;
}

void XcodePanel::installMonitors() {
  const base::WeakPtr<XcodePanel> weak = weakFactory_.weak();
  // A click in another application closes the panel without holding back
  // the next toggle.
  closer_.install({[weak] {
                     if (XcodePanel* self = weak.get()) self->close();
                   },
                   [weak](const platform::Event& event) {
                     XcodePanel* self = weak.get();
                     if (!self || !self->closesOnLocalMouseDown(event)) return;
                     self->closedByClick = base::Date::now();
                     self->close();
                   }});
}

}  // namespace strandle
