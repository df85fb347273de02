#include "buildfolders/xcode_panel.h"

namespace strandle {

XcodePanel::XcodePanel() = default;

}  // namespace strandle
