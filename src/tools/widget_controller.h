#pragma once
// The desktop-widgets panel. It lists nothing until it is first opened.

namespace strandle {

class WidgetController {
 public:
  WidgetController();
  WidgetController(const WidgetController&) = delete;
  WidgetController& operator=(const WidgetController&) = delete;
};

}  // namespace strandle
