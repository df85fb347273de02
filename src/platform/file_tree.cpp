#include "platform/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/descriptor.h"
#include "platform/descriptor_waits.h"
#include "platform/extended_attributes.h"

namespace platform {

namespace {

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

// Calls `visit(name, type)` for every entry of the folder open in `folder`
// but "." and "..", with the type its listing gives (a `DT_` value,
// `DT_UNKNOWN` where the file system keeps none). The listing goes through
// a descriptor of its own, closed before it returns.
template <class Visit>
std::error_code readFolder(const Descriptor& folder, DescriptorWaits& waits, Visit&& visit) {
  const Descriptor own = waits.open([&] { return folder.openChild("."); });
  if (!own) return {own.error(), std::generic_category()};
  return {own.forEachEntry(visit), std::generic_category()};
}

// From the folder open in `folder` to its parent, which must still be the
// folder the walk came down from: a tree moved meanwhile stops the walk.
std::error_code climb(Descriptor& folder, const Identity& parent, DescriptorWaits& waits) {
  Descriptor up = waits.open([&] { return folder.openChild(".."); });
  if (!up) return {up.error(), std::generic_category()};
  if (identityOf(up.get()) != parent)
    return std::make_error_code(std::errc::no_such_file_or_directory);
  folder = std::move(up);
  return {};
}

// --- Removing ---

// A path as the folder that holds its last step and that step's name; none
// when it ends in no name ("/", ".", "..").
struct Place {
  std::string holder;
  std::string name;
};

std::optional<Place> placeOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  Place place;
  if (slash == std::string::npos) {
    place = {".", path};
  } else {
    place = {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
  }
  if (place.name.empty() || place.name == "." || place.name == "..") return std::nullopt;
  return place;
}

// What `moveWithoutReplacing` answers where the file system can move
// nothing without the risk of replacing: no errno value is negative.
constexpr int kNoMoveHere = -1;

// Whether a no-replace rename failed only for want of such a rename on this
// file system (network file systems answer EINVAL).
bool lacksNoReplaceRename(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Whether a hard link failed because this file system makes none here.
bool lacksHardLink(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK;
}

// Moves `from` in the folder open in `fromFolder` to `to` in the folder open
// in `toFolder`, unless an entry stands at `to`; 0, else why not (an errno
// value, EEXIST for a name taken, `kNoMoveHere` where the file system can
// do neither of the moves below). A rename that refuses to replace, or
// where there is none, a hard link made at `to` (a link linked as a link)
// and `from` unlinked, which refuse to replace as well. Cut short between
// the two, the entry stands at both names.
int moveWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to) {
  if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
  if (const int error = errno; !lacksNoReplaceRename(error)) return error;
  if (::linkat(fromFolder, from, toFolder, to, 0) != 0) {
    const int error = errno;
    return lacksHardLink(error) ? kNoMoveHere : error;
  }
  // Gone from there meanwhile: it stands at `to` alone, moved all the same.
  if (::unlinkat(fromFolder, from, 0) == 0 || errno == ENOENT) return 0;
  const int error = errno;
  // It stays where it was: the link made goes again.
  ::unlinkat(toFolder, to, 0);
  return error;
}

// One item and everything below it, removed depth first without recursion,
// with the folder being emptied open and, for a moment, one more.
class Removal {
 public:
  explicit Removal(const RemovalOptions& options) : options_(options) {}

  std::error_code run(const std::string& path);

 private:
  // A folder on the way down from the top: its name in the one above, which
  // folder it is, and the folders below it still to be walked.
  struct Level {
    std::string name;
    Identity identity;
    std::vector<std::string> folders;
  };

  // Removes every entry of the open folder but its folders, noted in `level`
  // to be walked, and at the top but the entry kept to the last.
  void removeAllButFolders(const Descriptor& folder, Level& level, bool isTop);
  // Whether the open top folder holds nothing but the entry kept to the
  // last, read now.
  bool holdsOnlyKept(const Descriptor& folder);
  // Takes the entry kept to the last out of the open top folder, to its
  // place aside (or, with none, removes it); whether it now waits there.
  // One that will not go stays, and so does the folder.
  bool setKeptAside(const Descriptor& folder);
  // Once the folder has stayed: the entry back in it from its place aside,
  // unless one of its name came in meanwhile. Where it cannot go back it
  // waits aside still, for another try.
  void putKeptBack(const Descriptor& folder);
  // The folder `name` in `at`; none when there is no folder to walk: gone
  // already, no folder after all and removed as what it is (a link or a
  // file that took its place), or not to be opened (noted).
  Descriptor openFolder(int at, const char* name);
  // 0 when `name` in `at` is gone afterwards (`flags` as for unlinkat), else
  // why it is not, an errno value.
  int remove(int at, const char* name, int flags);
  void fail(int error) { keepFirst(first_, {error, std::generic_category()}); }

  const RemovalOptions& options_;
  DescriptorWaits waits_;
  // With a place aside for the kept entry, the folder that holds the item,
  // open: the item goes, and its kept entry waits, by names from there.
  Descriptor holder_;
  // Where the item's name is taken from: the holder, else the working folder.
  int at_ = AT_FDCWD;
  std::error_code first_;
};

std::error_code Removal::run(const std::string& path) {
  std::string name = path;
  if (!options_.keptAside.empty()) {
    const auto place = placeOf(path);
    if (!place) return std::make_error_code(std::errc::invalid_argument);
    holder_ = waits_.open([&] { return Descriptor::openPlace(place->holder.c_str()); });
    if (!holder_)
      return holder_.error() == ENOENT ? std::error_code()
                                       : std::error_code(holder_.error(), std::generic_category());
    at_ = holder_.get();
    name = place->name;
  }
  struct stat status {};
  if (::fstatat(at_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? std::error_code() : lastError();
  if (!S_ISDIR(status.st_mode)) {
    fail(remove(at_, name.c_str(), 0));
    return first_;
  }
  Descriptor folder = openFolder(at_, name.c_str());
  if (!folder) return first_;
  const auto identity = identityOf(folder.get());
  if (!identity) return lastError();
  std::vector<Level> levels;
  levels.push_back({name, *identity, {}});
  removeAllButFolders(folder, levels.back(), true);
  for (;;) {
    if (!levels.back().folders.empty()) {
      std::string next = std::move(levels.back().folders.back());
      levels.back().folders.pop_back();
      Descriptor below = openFolder(folder.get(), next.c_str());
      if (!below) continue;
      const auto belowIdentity = identityOf(below.get());
      if (!belowIdentity) {
        fail(errno);
        continue;
      }
      folder = std::move(below);
      levels.push_back({std::move(next), *belowIdentity, {}});
      removeAllButFolders(folder, levels.back(), false);
      continue;
    }
    if (levels.size() == 1) break;
    const std::string done = std::move(levels.back().name);
    levels.pop_back();
    if (auto error = climb(folder, levels.back().identity, waits_)) {
      keepFirst(first_, error);
      return first_;
    }
    fail(remove(folder.get(), done.c_str(), AT_REMOVEDIR));
  }
  // What stays must keep the entry kept to the last, in it or waiting
  // aside. An entry the walk never saw may stand there now: one moved under
  // a new name, or written, while the folder was being emptied.
  bool isAside = false;
  if (!options_.keptToLast.empty() && !first_ && holdsOnlyKept(folder))
    isAside = setKeptAside(folder);
  const int error = remove(at_, name.c_str(), AT_REMOVEDIR);
  if (error == 0) {
    // Waiting aside, from now or from a removal cut short: it goes with
    // the folder.
    if (!options_.keptAside.empty()) ::unlinkat(at_, options_.keptAside.c_str(), 0);
    return {};
  }
  fail(error);
  // One came in after the last read: the folder stays, with its kept entry.
  if (isAside) putKeptBack(folder);
  return first_;
}

bool Removal::setKeptAside(const Descriptor& folder) {
  const char* name = options_.keptToLast.c_str();
  if (options_.keptAside.empty()) {
    fail(remove(folder.get(), name, 0));
    return false;
  }
  const char* aside = options_.keptAside.c_str();
  int error = moveWithoutReplacing(folder.get(), name, at_, aside);
  // What waits there while the folder holds its entry is an older one of
  // it, left by a removal cut short, and the one in the folder stands for
  // it. It goes (a file or a link, never a folder), and the entry takes its
  // place only if nothing came there meanwhile.
  if (error == EEXIST && folder.hasEntry(name) && ::unlinkat(at_, aside, 0) == 0)
    error = moveWithoutReplacing(folder.get(), name, at_, aside);
  // Where nothing can be moved aside without the risk of replacing, the
  // entry goes last in place, as with no place aside.
  if (error == kNoMoveHere) {
    fail(remove(folder.get(), name, 0));
    return false;
  }
  if (error != 0) {
    if (error != ENOENT) fail(error);
    return false;
  }
  if (options_.removed) options_.removed();
  return true;
}

void Removal::putKeptBack(const Descriptor& folder) {
  // An entry of its name that came in stands for it; the kept one waits
  // aside until the folder goes.
  moveWithoutReplacing(at_, options_.keptAside.c_str(), folder.get(), options_.keptToLast.c_str());
}

void Removal::removeAllButFolders(const Descriptor& folder, Level& level, bool isTop) {
  // The whole listing first: a folder is not changed while it is listed.
  std::vector<std::pair<std::string, unsigned>> entries;
  if (auto error = readFolder(folder, waits_, [&](const char* name, unsigned type) {
        entries.emplace_back(name, type);
      }))
    keepFirst(first_, error);
  for (auto& [name, type] : entries) {
    if (type == DT_UNKNOWN) {
      struct stat status {};
      if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(status.st_mode))
        type = DT_DIR;
    }
    if (type == DT_DIR) {
      level.folders.push_back(std::move(name));
      continue;
    }
    if (isTop && name == options_.keptToLast) continue;
    const int error = remove(folder.get(), name.c_str(), 0);
    // A folder after all: it goes with what it holds.
    if (error == EISDIR)
      level.folders.push_back(std::move(name));
    else if (error != 0)
      fail(error);
  }
}

bool Removal::holdsOnlyKept(const Descriptor& folder) {
  bool holdsOthers = false;
  if (auto error = readFolder(folder, waits_, [&](const char* name, unsigned) {
        holdsOthers = holdsOthers || name != options_.keptToLast;
      })) {
    keepFirst(first_, error);
    return false;
  }
  return !holdsOthers;
}

Descriptor Removal::openFolder(int at, const char* name) {
  Descriptor folder = waits_.open([&] { return Descriptor::openFolder(at, name); });
  if (folder) return folder;
  const int error = folder.error();
  if (error == ELOOP || error == ENOTDIR)
    fail(remove(at, name, 0));
  else if (error != ENOENT)
    fail(error);
  return {};
}

int Removal::remove(int at, const char* name, int flags) {
  if (::unlinkat(at, name, flags) != 0) return errno == ENOENT ? 0 : errno;
  if (options_.removed) options_.removed();
  return 0;
}

// --- Copying ---

// Hands every piece of the open file `from` to `take(bytes, size)`, which
// gives an error to stop, until its end.
template <class Take>
std::error_code readEach(int from, Take&& take) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t read = ::read(from, buffer.data(), buffer.size());
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return lastError();
    if (read == 0) return {};
    if (auto error = take(buffer.data(), static_cast<std::size_t>(read))) return error;
  }
}

std::error_code writeWhole(int to, const char* bytes, std::size_t size) {
  for (std::size_t written = 0; written < size;) {
    const ssize_t n = ::write(to, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastError();
    written += static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code copyBytes(int from, int to) {
  return readEach(from,
                  [&](const char* bytes, std::size_t size) { return writeWhole(to, bytes, size); });
}

std::error_code copyFile(int fromFolder, const char* fromName, int toFolder, const char* toName,
                         mode_t mode) {
  Descriptor in(::openat(fromFolder, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in) return lastError();
  Descriptor out(
      ::openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!out) return lastError();
  if (auto error = copyBytes(in.get(), out.get())) return error;
  // The attributes while the copy is still ours to write.
  std::error_code first = copyMacAttributes(in.get(), out.get());
  if (::fchmod(out.get(), mode & 07777) != 0) keepFirst(first, lastError());
  return first;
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

struct Entry {
  std::string name;
  mode_t mode = 0;  // of the entry itself, links not followed
};

// The entries of the folder open in `folder`, read whole.
std::error_code listing(const Descriptor& folder, std::vector<Entry>& entries) {
  DescriptorWaits noWaits(std::chrono::milliseconds(0));
  std::error_code first;
  keepFirst(first, readFolder(folder, noWaits, [&](const char* name, unsigned) {
              struct stat status {};
              if (::fstatat(folder.get(), name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                keepFirst(first, lastError());
              else
                entries.push_back({name, status.st_mode});
            }));
  return first;
}

// Copies the attributes of the open folder `from` onto the open folder `to`,
// and its entries into it: files and links whole, folders made empty and
// handed back to be walked.
std::error_code copyAllButFolders(const Descriptor& fromFolder, const Descriptor& toFolder,
                                  std::vector<Entry>& folders) {
  std::error_code first = copyMacAttributes(fromFolder.get(), toFolder.get());
  std::vector<Entry> entries;
  keepFirst(first, listing(fromFolder, entries));
  const int from = fromFolder.get();
  const int to = toFolder.get();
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

std::error_code removeItem(const std::string& path, const RemovalOptions& options) {
  return Removal(options).run(path);
}

std::error_code copyItem(const std::string& from, const std::string& to) {
  DescriptorWaits noWaits(std::chrono::milliseconds(0));
  struct stat status {};
  if (::lstat(from.c_str(), &status) != 0) return lastError();
  if (S_ISLNK(status.st_mode)) return copyLink(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
  if (S_ISREG(status.st_mode))
    return copyFile(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), status.st_mode);
  if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_supported);

  if (::mkdir(to.c_str(), S_IRWXU) != 0) return lastError();
  Descriptor source = Descriptor::openFolder(from.c_str());
  Descriptor target = Descriptor::openFolder(to.c_str());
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
  std::error_code first = copyAllButFolders(source, target, levels.back().folders);
  while (!levels.empty()) {
    if (!levels.back().folders.empty()) {
      Entry next = std::move(levels.back().folders.back());
      levels.back().folders.pop_back();
      Descriptor sourceBelow = source.openChild(next.name.c_str());
      Descriptor targetBelow = target.openChild(next.name.c_str());
      const auto sourceId = sourceBelow ? identityOf(sourceBelow.get()) : std::nullopt;
      const auto targetId = targetBelow ? identityOf(targetBelow.get()) : std::nullopt;
      if (!sourceId || !targetId) {
        keepFirst(first, lastError());
        continue;
      }
      source = std::move(sourceBelow);
      target = std::move(targetBelow);
      levels.push_back({std::move(next.name), next.mode, *sourceId, *targetId, {}});
      keepFirst(first, copyAllButFolders(source, target, levels.back().folders));
      continue;
    }
    if (levels.size() == 1) break;
    const Level done = std::move(levels.back());
    levels.pop_back();
    if (auto error = climb(source, levels.back().source, noWaits)) {
      keepFirst(first, error);
      return first;
    }
    if (auto error = climb(target, levels.back().target, noWaits)) {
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
