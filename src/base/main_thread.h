#pragma once
// The program's models and controllers are confined to the main thread. Each
// entry point that the platform calls checks that it runs there and reports
// an unexpected executor (a "Diagnostics" line in the log) otherwise; it goes
// on, as the Mac's runtime does when the check is a report rather than a trap.

#include <string_view>

namespace strandle {

// True on the main thread (also when no scheduler is installed: one thread).
bool expectMainThread(std::string_view where);

}  // namespace strandle
