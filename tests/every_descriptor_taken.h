#pragma once
// Leaves the process no descriptor to open, as a Mac app that holds every
// open file it may have: lowers the soft limit to a Mac app's 256 (a lower one
// stays) and opens /dev/null until none is left. Everything goes back when it
// goes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace strandle::testing_support {

class EveryDescriptorTaken {
 public:
  EveryDescriptorTaken() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
  }
  ~EveryDescriptorTaken() {
    for (const int fd : taken_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  EveryDescriptorTaken(const EveryDescriptorTaken&) = delete;
  EveryDescriptorTaken& operator=(const EveryDescriptorTaken&) = delete;

  // Whether the app could open one more file now.
  static bool appCanOpen() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno != EMFILE;
    ::close(fd);
    return true;
  }

 private:
  rlimit saved_{};
  std::vector<int> taken_;
};

}  // namespace strandle::testing_support
