#include "ui/outside_app_file_limit.h"

#include <sys/resource.h>

namespace ui {

OutsideAppFileLimit::OutsideAppFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  const rlim_t app = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) restore_ = Restore{app, limit.rlim_max};
}

OutsideAppFileLimit::~OutsideAppFileLimit() {
  if (!restore_) return;
  // The hard limit as it was read: nothing on this thread changes it meanwhile.
  const rlimit limit{static_cast<rlim_t>(restore_->soft), static_cast<rlim_t>(restore_->hard)};
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace ui
