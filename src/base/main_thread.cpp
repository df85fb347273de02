/*
 * Compares the running thread with the scheduler's main thread and logs a mismatch, leaving the
 * caller to act on the result.
 */
#include "base/main_thread.h"

#include <string>

#include "base/program_log.h"
#include "base/scheduler.h"

namespace strandle {

bool expectMainThread(std::string_view where) {
  if (!base::Scheduler::isInstalled() || base::Scheduler::current().isMainThread()) return true;
  logDiagnostics("unexpected executor: " + std::string(where) + " runs off the main thread");
  return false;
}

}  // namespace strandle
