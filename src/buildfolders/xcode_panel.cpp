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

XcodePanel::XcodePanel()
    : derivedData_(std::make_unique<DerivedData>()),
      toggle_(
          {isOpen, closedByClick, anchor},
          {.make =
               [this] {
                 return std::make_unique<FloatingPanel>(
                     "xcode", DerivedDataView{derivedData_.get(), this}.body());
               },
           .close = [this] { close(); },
           .keepsOpen =
               [this](const platform::Event& event) { return !closesOnLocalMouseDown(event); }}) {
  // Leftovers of removed projects go shortly after start-up; otherwise
  // nothing is read from disk before the panel first opens.
  if (derivedData_->cleansLeftovers().get()) derivedData_->reload();
}

XcodePanel::~XcodePanel() = default;

void XcodePanel::toggle(base::Rect at) {
  expectMainThread("XcodePanel.toggle");
  if (!toggle_.opens(at)) return;
  // The panel shows the old list while the new one loads.
  if (base::Date::now().timeIntervalSince(derivedData_->loadDate()) > kReloadAge)
    derivedData_->reload();
  panel().present(anchor);
  toggle_.installMonitors();
}

void XcodePanel::close() {
  expectMainThread("XcodePanel.close");
  toggle_.close();
}

bool XcodePanel::closesOnLocalMouseDown(const platform::Event& event) const {
  if (!event.windowNumber) return true;
  if (toggle_.isIn(event)) return false;
  // The context menu of a row.
  return windowLevel(*event.windowNumber) != platform::WindowLevel::popUpMenu;
}

}  // namespace strandle
