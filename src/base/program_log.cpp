/*
 * Writes through one logger, built on the first call and then reused.
 */
#include "base/program_log.h"

#include <utility>

#include "base/log.h"

namespace strandle {

void logDiagnostics(std::string message) {
  static const base::Logger kLogger(kLogSubsystem, "Diagnostics");
  kLogger.notice(std::move(message));
}

}  // namespace strandle
