#pragma once
// The clipboard-history tool's controller. It makes the one clipboard
// history when it is made (at start-up), so the history loads and starts
// watching the pasteboard long before the panel first opens, and measures
// the card text sizes ahead. It opens the tool's floating panel above the
// bar's tool button and closes it on a second toggle or a click anywhere
// outside it (guarding against reopening with the click that just closed
// it), and pastes an entry into the front app: written back to the
// pasteboard, the panel closed, then Command-V posted to that app's
// process. Made and owned by the application controller; main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"
#include "base/weak.h"
#include "clipboard/clipboard_history.h"
#include "panelkit/panel_toggle.h"

namespace strandle {

class FloatingPanel;

class ClipboardController {
 public:
  // The V key on the ANSI keyboard.
  static constexpr std::uint16_t kVKeyCode = 9;
  static constexpr base::Seconds kReopenGuard = OutsideClickCloser::kReopenGuard;

  ClipboardController();
  ~ClipboardController();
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

  // Closes the panel when it is open; otherwise opens it above `at`,
  // unless a click outside closed it less than 0.3 s ago.
  void toggle(base::Rect at);
  // Hides the panel and removes the monitors; nothing when it is closed.
  void close();
  // Writes the entry back, closes the panel and posts Command-V to the
  // frontmost app's process (-1 when it cannot be found), unless that app
  // is this program, there is none, or the entry's content is gone.
  void paste(const ClipboardEntry& entry);

  // The panel, made on first open; none before.
  FloatingPanel* panel() const { return toggle_.panelIfMade(); }

 private:
  // Fits the open panel again when the number of cards changes its size.
  void refit();

  std::shared_ptr<ClipboardHistory> history_;
  PanelToggle toggle_;
  base::Subscription entriesWatch_;
  base::WeakPtrFactory<ClipboardController> weakFactory_{this};
};

}  // namespace strandle
