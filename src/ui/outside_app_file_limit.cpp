#include "ui/outside_app_file_limit.h"

#include <sys/resource.h>

namespace ui {

OutsideAppFileLimit::OutsideAppFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  const rlim_t app = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) restore_ = app;
}

OutsideAppFileLimit::~OutsideAppFileLimit() {
  if (!restore_) return;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = static_cast<rlim_t>(*restore_);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace ui
