#pragma once
// The pictures of the simulated Mac's own files that no app or scenario
// describes: the program's icon (what the workspace hands out for the
// program's bundle, drawn like any app's icon in the program's colour with
// the dock symbol as its mark, in every size a Mac app ships: 16 to 1024
// pixels) and the system's folder icons in
// CoreTypes.bundle (a blue folder with the place's mark, one per known
// name). Each picture is drawn once per run and handed out again after.
// Main thread.

#include <cstdint>
#include <string>

#include "platform/workspace.h"

namespace sim {

inline constexpr const char* kProgramBundlePath = "/Applications/Strandle.app";
inline constexpr std::uint32_t kProgramIconColour = 0xFF2E6BD9;
inline constexpr const char* kSystemIconFolder =
    "/System/Library/CoreServices/CoreTypes.bundle/Contents/Resources/";

platform::Icon programIcon();
// The picture in a system icon file at most `maxPixelSize` pixels on a
// side; null for a file the system lacks.
platform::ImageRef systemIconFile(const std::string& path, int maxPixelSize);

}  // namespace sim
