#pragma once
// The program's own log: every entry goes under one subsystem, in one of four
// categories: "Diagnostics", "DockStore" (the app and window model),
// "Preview" (the window previews) and "SpaceSwitch" (the Space-switch log).
// A line of no other category goes to "Diagnostics" at the default level,
// which is what Diagnostics::log writes; the libraries below the diagnostics
// (the user defaults, the settings store, the Dock's preferences, the Trash)
// write such a line through `logDiagnostics`, as Diagnostics::log itself
// does. Any thread.

#include <string>

namespace strandle {

inline constexpr const char* kLogSubsystem = "com.tarnell.Morvane";

// One entry at the default level in the "Diagnostics" category.
void logDiagnostics(std::string message);

}  // namespace strandle
