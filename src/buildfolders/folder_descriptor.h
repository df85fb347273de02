#pragma once
// An open folder, read through its descriptor. A folder inside it is opened
// by its name from here, never by a path from the top: a walk down from one
// folder to the next has no path-length limit, however deep the tree, and
// is never led out of it by a link, which is never opened as a folder. The
// cleaner measures and deletes build folders this way. Owns the descriptor
// (closed with the value); any thread.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

namespace strandle {

class FolderDescriptor {
 public:
  FolderDescriptor() = default;
  ~FolderDescriptor() { reset(); }
  FolderDescriptor(FolderDescriptor&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}
  FolderDescriptor& operator=(FolderDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
      error_ = other.error_;
    }
    return *this;
  }
  FolderDescriptor(const FolderDescriptor&) = delete;
  FolderDescriptor& operator=(const FolderDescriptor&) = delete;

  // The folder at `path` itself; invalid when it is no folder (a link to
  // one included) or cannot be opened.
  static FolderDescriptor open(const std::filesystem::path& path) {
    return FolderDescriptor(::open(path.c_str(), kFlags | O_NOFOLLOW));
  }
  // The folder at `path` with the links on its way and at its end followed:
  // the folder that holds a tree, never a folder inside one.
  static FolderDescriptor openResolved(const std::filesystem::path& path) {
    return FolderDescriptor(::open(path.c_str(), kFlags));
  }
  // The folder `name` directly inside this one; invalid when it is no folder
  // (a link to one included) or cannot be opened.
  FolderDescriptor openChild(const char* name) const {
    return FolderDescriptor(::openat(fd_, name, kFlags | O_NOFOLLOW));
  }

  bool isValid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Why the open failed (an errno value); 0 when it did not.
  int error() const { return error_; }
  // Whether the open failed for want of a free descriptor, in the process or
  // in the system: another try may succeed once some are closed.
  bool isOutOfDescriptors() const { return error_ == EMFILE || error_ == ENFILE; }

  // Calls `visit(name, type)` for every entry but "." and "..", with the
  // type its listing gives (a `DT_` value, `DT_UNKNOWN` where the file
  // system keeps none). The entries are read in large batches straight from
  // the descriptor; a read that fails ends the listing.
  template <class Visit>
  void forEachEntry(Visit&& visit) const {
    alignas(dirent64) char batch[32 * 1024];
    for (;;) {
      const ssize_t length = ::getdents64(fd_, batch, sizeof batch);
      if (length <= 0) return;
      for (ssize_t at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(batch + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        visit(name, static_cast<unsigned>(entry->d_type));
      }
    }
  }

 private:
  static constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

  explicit FolderDescriptor(int fd) : fd_(fd), error_(fd < 0 ? errno : 0) {}
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  int error_ = 0;
};

// The time a walk may still spend waiting for descriptors, shared by its
// threads: a few seconds in all, so that a process that keeps every
// descriptor has a walk give up soon rather than wait at every folder.
class DescriptorWaits {
 public:
  static constexpr std::chrono::milliseconds kAll{5000};

  // Sleeps `wait` when the walk has that long left; whether it did.
  bool wait(std::chrono::milliseconds wait) {
    std::int64_t left = left_.load();
    do {
      if (left < wait.count()) {
        hasGivenUp_ = true;
        return false;
      }
    } while (!left_.compare_exchange_weak(left, left - wait.count()));
    std::this_thread::sleep_for(wait);
    return true;
  }
  // Whether a try went without a descriptor for want of time left.
  bool hasGivenUp() const { return hasGivenUp_; }
  // The whole time again, for the next walk.
  void reset() {
    left_ = kAll.count();
    hasGivenUp_ = false;
  }

 private:
  std::atomic<std::int64_t> left_{kAll.count()};
  std::atomic<bool> hasGivenUp_{false};
};

// Opens with `open` until it gives a folder or fails for another reason than
// a lack of descriptors. Before each new try `makeRoom` lets go of something
// the caller keeps open, if it still keeps anything (it says whether it
// did); once it keeps nothing, the tries wait, a little longer each time,
// for another part of the process to close files, as long as `waits` has
// time left. Then the last failure stands.
template <class Open, class MakeRoom>
FolderDescriptor openWaitingForDescriptors(Open&& open, MakeRoom&& makeRoom,
                                           DescriptorWaits& waits) {
  constexpr std::chrono::milliseconds kLongestWait{200};
  std::chrono::milliseconds wait{1};
  for (;;) {
    FolderDescriptor folder = open();
    if (!folder.isOutOfDescriptors()) return folder;
    if (makeRoom()) continue;
    if (!waits.wait(wait)) return folder;
    wait = std::min(wait * 2, kLongestWait);
  }
}

}  // namespace strandle
