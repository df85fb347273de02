#pragma once
// The clipboard-history tool. For now it is only made, as the application
// controller does at start; the history and its pasteboard watch come with
// the tool itself.

namespace strandle {

class ClipboardController {
 public:
  ClipboardController();
  ClipboardController(const ClipboardController&) = delete;
  ClipboardController& operator=(const ClipboardController&) = delete;
};

}  // namespace strandle
