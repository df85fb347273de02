#pragma once
// The desktop-widgets tool's controller. For now it keeps the panel's open
// flag in its model and the toggle above the bar's tool button; the widget
// list, its pictures and the panel itself come with the tool.

#include <optional>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"

namespace strandle {

// The observable state of the widgets panel.
struct WidgetModel {
  base::Observable<bool> isOpen{false};
};

class WidgetController {
 public:
  WidgetController();
  WidgetController(const WidgetController&) = delete;
  WidgetController& operator=(const WidgetController&) = delete;

  WidgetModel model;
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
