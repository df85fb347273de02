#pragma once
// The runner plays the Mac's part for the program, as the system does when
// Strandle starts: it makes the clock (virtual, or real for the live window)
// and the simulated Mac from a scenario, creates the application with its
// delegate, delivers "did finish launching", runs the timeline, and on a
// quit lets the termination steps run. At the end it writes what was asked
// for (state dump, log, layouts, snapshots) and prints a short summary.
//
// The executable's main() and the scenario tests call the same function.

#include <ostream>
#include <string>
#include <vector>

namespace strandle {

// Exit statuses.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFailed = 1;  // a crash or a timeline action that failed
inline constexpr int kExitUsage = 2;   // bad arguments, a scenario that does not load, no display

// Asks the run under way to stop as soon as it can; safe in a signal
// handler. The run then writes nothing, its temporary home is removed, and
// runStrandle returns 128 + `signal`.
void requestStop(int signal) noexcept;

// `arguments` without the program's name.
int runStrandle(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace strandle
