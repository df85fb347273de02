#pragma once
// A Mac app starts with a soft limit of 256 open files, where this machine
// lets a process hold thousands. The executable and the scenario tests lower
// their own limit to the Mac's as the process starts, so that work which
// holds descriptors without bound runs out here as it would there. Call it
// once, before anything opens files; it only ever lowers the limit.

namespace strandle {

// The soft limit of open files of an app as the Mac starts it.
inline constexpr unsigned kMacOpenFileLimit = 256;

// Lowers the process's soft limit of open files to kMacOpenFileLimit; a
// lower limit stays. False when the limit could not be read or set.
bool lowerOpenFileLimitToTheMacs();

}  // namespace strandle
