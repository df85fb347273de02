#include "tools/keep_awake_panel.h"

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "tools/keep_awake_view.h"

namespace strandle {

KeepAwakePanel::KeepAwakePanel() = default;

KeepAwakePanel::~KeepAwakePanel() {
  closer_.remove();
}

void KeepAwakePanel::toggle(base::Rect at) {
  expectMainThread("KeepAwakePanel.toggle");
  if (isOpen.get()) return close();
  // The click on the tile that has just closed the panel must not reopen it.
  if (OutsideClickCloser::holdsBack(closedByClick)) return;
  anchor = at;
  isOpen.set(true);
  panel().present(at);
  installMonitors();
}

void KeepAwakePanel::close() {
  expectMainThread("KeepAwakePanel.close");
  if (!isOpen.get()) return;
  isOpen.set(false);
  if (panel_) panel_->orderOut();
  closer_.remove();
}

FloatingPanel& KeepAwakePanel::panel() {
  if (!panel_) {
    const KeepAwakeView content{&keepAwake_, &screenSaver_, this, tint};
    panel_ = std::make_unique<FloatingPanel>("keepAwake", content.body());
    panel_->onScreenLost = [this] { close(); };
  }
  return *panel_;
}

void KeepAwakePanel::installMonitors() {
  const auto weak = weak_.weak();
  closer_.install({// A click in another application closes the panel without arming the guard.
                   [weak] {
                     base::performOnMainThread([weak] {
                       if (KeepAwakePanel* p = weak.get()) p->close();
                     });
                   },
                   [weak](const platform::Event& e) {
                     KeepAwakePanel* p = weak.get();
                     if (!p || !p->panel_ || OutsideClickCloser::isIn(p->panel_.get(), e)) return;
                     p->closedByClick = base::Date::now();
                     p->close();
                   }});
}

}  // namespace strandle
