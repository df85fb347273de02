#pragma once
// An open file or folder, owned: closed with the value. A folder inside an
// open one is opened by its name from there, never by a path from the top,
// so that a walk down from folder to folder has no path-length limit however
// deep the tree, and a link, never opened as a folder, never leads a walk
// out of it. Any thread.
//
//   Descriptor top = Descriptor::openFolder("/tmp/tree");
//   Descriptor inner = top.openChild("inner");
//   inner.forEachEntry([](const char* name, unsigned type) { ... });

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace platform {

class Descriptor {
 public:
  Descriptor() = default;
  // Takes the result of an open: a descriptor, or -1 with the reason in errno.
  explicit Descriptor(int fd) : fd_(fd), error_(fd < 0 ? errno : 0) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
      error_ = other.error_;
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // The folder `name` directly inside the folder open in `at`, ".." the one
  // holding it, or with `AT_FDCWD` the folder at the path `name`; invalid
  // when it is no folder (a link to one included) or cannot be opened.
  static Descriptor openFolder(int at, const char* name) {
    return Descriptor(::openat(at, name, kFolderFlags));
  }
  static Descriptor openFolder(const char* path) { return openFolder(AT_FDCWD, path); }
  Descriptor openChild(const char* name) const { return openFolder(fd_, name); }
  // A folder opened only as a place to reach entries from by name (to look
  // at, open, rename or remove them), not to list it, so that it takes no
  // permission to read the folder, as a path through it takes none: the
  // folder at `path`, also where the path's last step is a link to one, or
  // the folder `name` directly inside this one, never a link.
  static Descriptor openPlace(const char* path) { return Descriptor(::open(path, kPlaceFlags)); }
  Descriptor openChildPlace(const char* name) const {
    return Descriptor(::openat(fd_, name, kPlaceFlags | O_NOFOLLOW));
  }

  // Whether an entry `name` stands directly inside this folder, a link as
  // itself (one that leads nowhere too): false only when there is none.
  bool hasEntry(const char* name) const {
    struct stat status {};
    return ::fstatat(fd_, name, &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
  }
  // What the link `name` directly inside this folder holds, as written: a
  // relative one is read from this folder. None when it is no link or
  // cannot be read.
  std::optional<std::string> linkTarget(const char* name) const {
    std::string target(256, '\0');
    for (;;) {
      const ssize_t n = ::readlinkat(fd_, name, target.data(), target.size());
      if (n < 0) return std::nullopt;
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        return target;
      }
      target.resize(target.size() * 2);
    }
  }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Why the open failed (an errno value); 0 when it did not.
  int error() const { return error_; }
  // Whether the open failed for want of a free descriptor, in the process or
  // in the system: another try may succeed once some are closed.
  bool isOutOfDescriptors() const { return error_ == EMFILE || error_ == ENFILE; }

  // Calls `visit(name, type)` for every entry of this folder but "." and
  // "..", with the type its listing gives (a `DT_` value, `DT_UNKNOWN` where
  // the file system keeps none). The entries are read in large batches
  // straight from the descriptor, from where it stands: a folder is listed
  // once for each time it is opened. 0 when the whole listing was read, else
  // why a read failed (an errno value), which ends it.
  template <class Visit>
  int forEachEntry(Visit&& visit) const {
    alignas(dirent64) char batch[32 * 1024];
    for (;;) {
      const ssize_t length = ::getdents64(fd_, batch, sizeof batch);
      if (length < 0) return errno;
      if (length == 0) return 0;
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
  static constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  static constexpr int kPlaceFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

  int fd_ = -1;
  int error_ = 0;
};

}  // namespace platform
