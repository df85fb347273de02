#include "clipboard/clipboard_controller.h"

namespace strandle {

ClipboardController::ClipboardController() = default;

}  // namespace strandle
