#pragma once
// The build-folder cleaner's panel controller. It owns the DerivedData model
// and decides when it is loaded: at once when the automatic clean-up of
// leftovers is on (so that they go shortly after start), otherwise at the
// first opening, and again at an opening when the last load started more
// than 60 s before. It keeps what the bar's tool button reads and calls:
// whether the panel is open, and the toggle above an anchor with the guard
// against reopening the panel with the click that just closed it. The
// panel itself comes with the cleaner's views.

#include <memory>
#include <optional>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"
#include "buildfolders/derived_data.h"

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
  // unless a click outside closed it less than 0.3 s ago, and reloads the
  // model when its data is more than 60 s old.
  void toggle(base::Rect anchor);
  void close();

  DerivedData& derivedData() { return *derivedData_; }

 private:
  std::unique_ptr<DerivedData> derivedData_;
};

}  // namespace strandle
