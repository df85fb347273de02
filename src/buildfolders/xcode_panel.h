#pragma once
// The build-folder cleaner's panel controller. For now it keeps what the
// bar's tool button reads and calls: whether the panel is open, and the
// toggle above an anchor with the guard against reopening the panel with
// the click that just closed it. The folder list and the panel itself come
// with the cleaner.

#include <optional>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"

namespace strandle {

class XcodePanel {
 public:
  XcodePanel();
  XcodePanel(const XcodePanel&) = delete;
  XcodePanel& operator=(const XcodePanel&) = delete;

  // True while the DerivedData panel is open.
  base::Observable<bool> isOpen{false};
  // When a click in one of the program's windows outside the panel closed it.
  std::optional<base::Date> closedByClick;
  // The rectangle (screen coordinates) the panel was last opened above.
  base::Rect anchor;

  // Closes the panel when it is open; otherwise opens it above `anchor`,
  // unless a click outside closed it less than 0.3 s ago.
  void toggle(base::Rect anchor);
  void close();
};

}  // namespace strandle
