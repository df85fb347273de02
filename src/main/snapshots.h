#pragma once
// Pictures of the simulated displays: each screen drawn by the ui renderer
// from its wallpaper, the other apps' on-screen windows (tinted with their
// app's colour), the system Dock's strip with its tiles, and the program's
// own windows, back to front, at the display's scale. The live window draws
// the same pictures.

#include <cstdint>
#include <string>
#include <vector>

#include "main/host_platform.h"
#include "ui/bitmap.h"

namespace strandle {

// One display at `scale` pixels per point; an empty bitmap for an unknown display.
ui::Bitmap renderDisplay(const HostPlatform& host, std::uint32_t display, double scale);

// Writes "display-<id><suffix>.png" for every display into `folder` and
// returns the paths written. Throws OutputError when a file cannot be written.
std::vector<std::string> writeSnapshots(const HostPlatform& host, const std::string& folder,
                                        const std::string& suffix = "");

// "-<t>s" for the `count`th set taken every `every` seconds: t = count ×
// every with as many decimals as `every` needs, one to three, so that the
// names of an interval of 0.1 s or more stay distinct.
std::string snapshotSuffix(double every, std::int64_t count);

}  // namespace strandle
