#include "platform/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// One open descriptor, closed with its owner.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::error_code lastError() {
  return {errno, std::generic_category()};
}

void keepFirst(std::error_code& first, std::error_code error) {
  if (!first && error) first = error;
}

// Which folder a descriptor stands for, to find it again after going down.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

std::optional<Identity> identityOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return Identity{status.st_dev, status.st_ino};
}

struct Entry {
  std::string name;
  mode_t mode = 0;  // of the entry itself, links not followed
};

// The entries of the folder open in `folder`, read whole and closed again.
std::error_code listing(int folder, std::vector<Entry>& entries) {
  Descriptor own(::openat(folder, ".", kFolderFlags));
  if (!own) return lastError();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(own.get()), ::closedir);
  if (!dir) return lastError();
  own.release();  // the listing's now
  std::error_code first;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat status {};
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
      keepFirst(first, lastError());
    else
      entries.push_back({entry->d_name, status.st_mode});
    errno = 0;
  }
  if (errno != 0) keepFirst(first, lastError());
  return first;
}

// From the folder open in `folder` to its parent, which must still be the
// folder the walk came down from: a tree moved meanwhile stops the walk.
std::error_code climb(Descriptor& folder, const Identity& parent) {
  Descriptor up(::openat(folder.get(), "..", kFolderFlags));
  if (!up) return lastError();
  if (identityOf(up.get()) != parent)
    return std::make_error_code(std::errc::no_such_file_or_directory);
  folder = std::move(up);
  return {};
}

// --- Removing ---

// Removes every entry of the open folder but its folders, whose names it
// hands back to be walked.
std::error_code removeAllButFolders(int folder, std::vector<Entry>& folders) {
  std::vector<Entry> entries;
  std::error_code first = listing(folder, entries);
  for (Entry& e : entries) {
    if (S_ISDIR(e.mode))
      folders.push_back(std::move(e));
    else if (::unlinkat(folder, e.name.c_str(), 0) != 0)
      keepFirst(first, lastError());
  }
  return first;
}

// --- Copying ---

std::error_code copyBytes(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t read = ::read(from, buffer.data(), buffer.size());
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return lastError();
    if (read == 0) return {};
    for (ssize_t written = 0; written < read;) {
      const ssize_t n =
          ::write(to, buffer.data() + written, static_cast<std::size_t>(read - written));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return lastError();
      written += n;
    }
  }
}

std::error_code copyFile(int fromFolder, const char* fromName, int toFolder, const char* toName,
                         mode_t mode) {
  Descriptor in(::openat(fromFolder, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in) return lastError();
  Descriptor out(
      ::openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!out) return lastError();
  if (auto error = copyBytes(in.get(), out.get())) return error;
  if (::fchmod(out.get(), mode & 07777) != 0) return lastError();
  return {};
}

std::error_code copyLink(int fromFolder, const char* fromName, int toFolder, const char* toName) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(fromFolder, fromName, target.data(), target.size());
    if (n < 0) return lastError();
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (::symlinkat(target.c_str(), toFolder, toName) != 0) return lastError();
  return {};
}

// Copies the entries of the open folder `from` into the open folder `to`:
// files and links whole, folders made empty and handed back to be walked.
std::error_code copyAllButFolders(int from, int to, std::vector<Entry>& folders) {
  std::vector<Entry> entries;
  std::error_code first = listing(from, entries);
  for (Entry& e : entries) {
    const char* name = e.name.c_str();
    if (S_ISDIR(e.mode)) {
      // Ours to fill first; its own permissions once it is full.
      if (::mkdirat(to, name, S_IRWXU) != 0)
        keepFirst(first, lastError());
      else
        folders.push_back(std::move(e));
    } else if (S_ISREG(e.mode)) {
      keepFirst(first, copyFile(from, name, to, name, e.mode));
    } else if (S_ISLNK(e.mode)) {
      keepFirst(first, copyLink(from, name, to, name));
    } else {
      keepFirst(first, std::make_error_code(std::errc::not_supported));
    }
  }
  return first;
}

}  // namespace

std::error_code removeItem(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? std::error_code() : lastError();
  if (!S_ISDIR(status.st_mode))
    return ::unlink(path.c_str()) == 0 ? std::error_code() : lastError();

  Descriptor folder(::open(path.c_str(), kFolderFlags));
  if (!folder) return lastError();
  // The folders from the top down to the one open, each with the folders
  // below it still to be walked.
  struct Level {
    std::string name;
    Identity identity;
    std::vector<Entry> folders;
  };
  std::vector<Level> levels;
  const auto identity = identityOf(folder.get());
  if (!identity) return lastError();
  levels.push_back({path, *identity, {}});
  std::error_code first = removeAllButFolders(folder.get(), levels.back().folders);
  while (!levels.empty()) {
    if (!levels.back().folders.empty()) {
      Entry next = std::move(levels.back().folders.back());
      levels.back().folders.pop_back();
      Descriptor below(::openat(folder.get(), next.name.c_str(), kFolderFlags));
      const auto belowIdentity = below ? identityOf(below.get()) : std::nullopt;
      if (!belowIdentity) {
        keepFirst(first, lastError());
        continue;
      }
      folder = std::move(below);
      levels.push_back({std::move(next.name), *belowIdentity, {}});
      keepFirst(first, removeAllButFolders(folder.get(), levels.back().folders));
      continue;
    }
    if (levels.size() == 1) break;
    const std::string done = std::move(levels.back().name);
    levels.pop_back();
    if (auto error = climb(folder, levels.back().identity)) {
      keepFirst(first, error);
      return first;
    }
    if (::unlinkat(folder.get(), done.c_str(), AT_REMOVEDIR) != 0) keepFirst(first, lastError());
  }
  folder.reset();
  if (::rmdir(path.c_str()) != 0) keepFirst(first, lastError());
  return first;
}

std::error_code copyItem(const std::string& from, const std::string& to) {
  struct stat status {};
  if (::lstat(from.c_str(), &status) != 0) return lastError();
  if (S_ISLNK(status.st_mode)) return copyLink(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
  if (S_ISREG(status.st_mode))
    return copyFile(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), status.st_mode);
  if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_supported);

  if (::mkdir(to.c_str(), S_IRWXU) != 0) return lastError();
  Descriptor source(::open(from.c_str(), kFolderFlags));
  Descriptor target(::open(to.c_str(), kFolderFlags));
  if (!source || !target) return lastError();
  // The folders from the top down to the pair open, with the folders below
  // still to be copied.
  struct Level {
    std::string name;
    mode_t mode;
    Identity source, target;
    std::vector<Entry> folders;
  };
  std::vector<Level> levels;
  const auto sourceIdentity = identityOf(source.get());
  const auto targetIdentity = identityOf(target.get());
  if (!sourceIdentity || !targetIdentity) return lastError();
  levels.push_back({to, status.st_mode, *sourceIdentity, *targetIdentity, {}});
  std::error_code first = copyAllButFolders(source.get(), target.get(), levels.back().folders);
  while (!levels.empty()) {
    if (!levels.back().folders.empty()) {
      Entry next = std::move(levels.back().folders.back());
      levels.back().folders.pop_back();
      Descriptor sourceBelow(::openat(source.get(), next.name.c_str(), kFolderFlags));
      Descriptor targetBelow(::openat(target.get(), next.name.c_str(), kFolderFlags));
      const auto sourceId = sourceBelow ? identityOf(sourceBelow.get()) : std::nullopt;
      const auto targetId = targetBelow ? identityOf(targetBelow.get()) : std::nullopt;
      if (!sourceId || !targetId) {
        keepFirst(first, lastError());
        continue;
      }
      source = std::move(sourceBelow);
      target = std::move(targetBelow);
      levels.push_back({std::move(next.name), next.mode, *sourceId, *targetId, {}});
      keepFirst(first, copyAllButFolders(source.get(), target.get(), levels.back().folders));
      continue;
    }
    if (levels.size() == 1) break;
    const Level done = std::move(levels.back());
    levels.pop_back();
    if (auto error = climb(source, levels.back().source)) {
      keepFirst(first, error);
      return first;
    }
    if (auto error = climb(target, levels.back().target)) {
      keepFirst(first, error);
      return first;
    }
    if (::fchmodat(target.get(), done.name.c_str(), done.mode & 07777, 0) != 0)
      keepFirst(first, lastError());
  }
  if (::fchmod(target.get(), status.st_mode & 07777) != 0) keepFirst(first, lastError());
  return first;
}

}  // namespace platform
