#pragma once
// The system's appearances (NSAppearance names) the program tells apart: the
// light one and the dark one. The application's effective appearance is one
// of them, and so is the appearance a menu draws its items' views in.

namespace platform {

enum class Appearance { aqua, darkAqua };

}  // namespace platform
