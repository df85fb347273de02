#include "clipboard/clipboard_controller.h"

#include "base/dispatch.h"
#include "clipboard/clipboard_view.h"
#include "clipboard/text_layout.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/workspace.h"
#include "system/lost_pids.h"

namespace strandle {

ClipboardController::ClipboardController()
    : history_(ClipboardHistory::make()),
      toggle_({isOpen, closedByClick, anchor},
              {.make =
                   [this] {
                     return std::make_unique<FloatingPanel>(
                         "clipboard", [this] { return ClipboardView{*this}.body(); });
                   },
               .close = [this] { close(); }}) {
  // Measured now, so that the panel's first opening does not measure.
  for (const auto& [size, gap] : {std::pair{18.0, 4.0}, {15.0, 3.0}, {13.0, 3.0}, {11.0, 2.0}})
    TextLayout::measure(size, gap);
  entriesWatch_ = history_->entries.observe([weak = weakFactory_.weak()](const auto&) {
    if (auto* self = weak.get()) self->refit();
  });
}

ClipboardController::~ClipboardController() = default;

void ClipboardController::toggle(base::Rect at) {
  if (!toggle_.opens(at)) return;
  toggle_.panel().present(at);
  toggle_.installMonitors();
}

void ClipboardController::close() {
  toggle_.close();
}

void ClipboardController::refit() {
  FloatingPanel* shown = toggle_.panelIfMade();
  if (!shown) return;
  shown->hosting().invalidate();
  if (isOpen.get()) shown->present(anchor);
}

void ClipboardController::paste(const ClipboardEntry& entry) {
  const bool written = history_->paste(entry);
  close();
  // Nothing to paste when the content is gone: Command-V would paste
  // whatever else lies on the pasteboard.
  if (!written) return;
  auto& mac = platform::Platform::current();
  const auto front = mac.workspace().frontmostApplication();
  if (!front) return;
  if (front->processIdentifier() == mac.processes().currentPid()) return;
  for (const bool down : {true, false}) {
    platform::KeyboardEvent key;
    key.virtualKey = kVKeyCode;
    key.keyDown = down;
    key.flags = platform::modifier::kCommand;  // alone, whatever is held
    // Found again for each event; -1 when no process runs the app's
    // executable, and the event goes to -1 then too.
    mac.events().postToPid(key, LostPIDs::pid(*front));
  }
}

}  // namespace strandle
