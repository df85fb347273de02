#pragma once
// The clipboard-history tool's controller. It makes the one clipboard
// history when it is made (at start-up), so the history loads and starts
// watching the pasteboard long before the panel first opens, and keeps what
// the bar's tool button reads and calls: whether the panel is open, and the
// toggle above an anchor with the guard against reopening the panel with the
// click that just closed it. The panel itself comes with the floating-panel kit.

#include <memory>
#include <optional>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"
#include "clipboard/clipboard_history.h"

namespace strandle {

class ClipboardController {
 public:
  ClipboardController();
  ClipboardController(const ClipboardController&) = delete;
  ClipboardController& operator=(const ClipboardController&) = delete;

  // The history, made with the controller and never replaced.
  ClipboardHistory& history() { return *history_; }

  // True while the clipboard panel is open.
  base::Observable<bool> isOpen{false};
  // When a click in one of the program's windows outside the panel closed it.
  std::optional<base::Date> closedByClick;
  // The rectangle (screen coordinates) the panel was last opened above.
  base::Rect anchor;

  // Closes the panel when it is open; otherwise opens it above `anchor`,
  // unless a click outside closed it less than 0.3 s ago.
  void toggle(base::Rect at);
  void close();

 private:
  std::unique_ptr<ClipboardHistory> history_;
};

}  // namespace strandle
