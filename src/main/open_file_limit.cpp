/*
 * Lowers the soft limit alone and writes the hard limit back as it was read, which needs no
 * privilege.
 */
#include "main/open_file_limit.h"

#include <sys/resource.h>

namespace strandle {

bool lowerOpenFileLimitToTheMacs() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= kMacOpenFileLimit) return true;
  limit.rlim_cur = kMacOpenFileLimit;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace strandle
