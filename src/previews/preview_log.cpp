/*
 * Makes the logger on the first call and hands the same one to later callers.
 */
#include "previews/preview_log.h"

#include "base/program_log.h"

namespace strandle {

const base::Logger& previewLog() {
  static const base::Logger kLogger(kLogSubsystem, "Preview");
  return kLogger;
}

}  // namespace strandle
