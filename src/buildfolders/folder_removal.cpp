#include "buildfolders/folder_removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "buildfolders/folder_descriptor.h"

namespace fs = std::filesystem;

namespace strandle {

namespace {

// The deepest folders on the way down kept open: a folder's entries are
// removed through it, and a chain deeper than this is walked down again
// only once for every so many of its levels on the way back up.
constexpr std::size_t kOpenLevels = 16;

// The file that has the scan list a build folder.
constexpr const char* kInfoName = "info.plist";

// One folder and everything below it, removed depth first without recursion.
class TreeRemoval {
 public:
  TreeRemoval(FolderDescriptor holder, std::string name, RemovalWatch removed,
              DescriptorWaits& waits)
      : holder_(std::move(holder)), removed_(std::move(removed)), waits_(waits) {
    levels_.emplace_back(std::move(name));
  }

  // Whether the folder is gone.
  bool run();

 private:
  // A folder on the way down: its name in the one above, its descriptor
  // while open, and once read, its sub-folders still to remove.
  struct Level {
    explicit Level(std::string name) : name(std::move(name)) {}

    std::string name;
    FolderDescriptor open;
    bool isRead = false;
    std::vector<std::string> folders;
  };

  // The folder at `level`, opened again from the nearest open one above when
  // it was let go; none when a step fails (`failure_` says where and why).
  const FolderDescriptor* descriptor(std::size_t level);
  // Closes the shallowest open level above the folder that the one at
  // `opening` opens from, which stays open; whether there was one.
  bool letGoOfShallowest(std::size_t opening);
  // The folder holding the one at `level`.
  const FolderDescriptor* holderOf(std::size_t level) {
    return level == 0 ? &holder_ : descriptor(level - 1);
  }
  // Removes the files and links of the folder at `level` and notes its folders.
  void read(std::size_t level, const FolderDescriptor& folder);
  // The entry at `level` could not be opened as a folder: removed as what it
  // is when it is no folder (a link, a file that took a folder's place).
  bool removeUnopened(std::size_t level);
  // 0 when `name` in `folder` is gone afterwards, else why it is not (an
  // errno value).
  int remove(const FolderDescriptor& folder, const std::string& name, int flags);

  struct Failure {
    std::size_t level = 0;
    int error = 0;
  };

  FolderDescriptor holder_;
  RemovalWatch removed_;
  DescriptorWaits& waits_;
  std::vector<Level> levels_;
  Failure failure_;
  // Nothing below the folder stayed behind so far.
  bool isComplete_ = true;
};

bool TreeRemoval::run() {
  bool isGone = false;
  while (!levels_.empty()) {
    const std::size_t level = levels_.size() - 1;
    if (!levels_[level].isRead) {
      const FolderDescriptor* folder = descriptor(level);
      if (folder == nullptr) {
        const bool wasRemoved = removeUnopened(level);
        if (level == 0) isGone = wasRemoved;
        levels_.pop_back();
        continue;
      }
      read(level, *folder);
    }
    if (!levels_[level].folders.empty()) {
      std::string next = std::move(levels_[level].folders.back());
      levels_[level].folders.pop_back();
      levels_.emplace_back(std::move(next));
      continue;
    }
    // Everything below was tried. The info file goes only when nothing else
    // stayed: what stays must be listed again.
    if (level == 0 && isComplete_) {
      const FolderDescriptor* folder = descriptor(0);
      if (folder == nullptr || remove(*folder, kInfoName, 0) != 0) isComplete_ = false;
    }
    levels_[level].open = {};
    const FolderDescriptor* holder = holderOf(level);
    const bool wasRemoved =
        holder != nullptr && remove(*holder, levels_[level].name, AT_REMOVEDIR) == 0;
    if (!wasRemoved) isComplete_ = false;
    if (level == 0) isGone = wasRemoved;
    levels_.pop_back();
  }
  return isGone;
}

const FolderDescriptor* TreeRemoval::descriptor(std::size_t level) {
  if (levels_[level].open.isValid()) return &levels_[level].open;
  // The open levels are always the deepest few of those on the way: walk
  // down from the nearest one, or from the folder holding the tree.
  std::size_t at = level;
  while (at > 0 && !levels_[at - 1].open.isValid()) --at;
  for (; at <= level; ++at) {
    const FolderDescriptor& holder = at == 0 ? holder_ : levels_[at - 1].open;
    levels_[at].open =
        openWaitingForDescriptors([&] { return holder.openChild(levels_[at].name.c_str()); },
                                  [&] { return letGoOfShallowest(at); }, waits_);
    if (!levels_[at].open.isValid()) {
      failure_ = {at, levels_[at].open.error()};
      return nullptr;
    }
    if (at >= kOpenLevels) levels_[at - kOpenLevels].open = {};
  }
  return &levels_[level].open;
}

bool TreeRemoval::letGoOfShallowest(std::size_t opening) {
  for (std::size_t level = 0; level + 1 < opening; ++level) {
    if (!levels_[level].open.isValid()) continue;
    levels_[level].open = {};
    return true;
  }
  return false;
}

void TreeRemoval::read(std::size_t level, const FolderDescriptor& folder) {
  // The whole listing first: a folder is not changed while it is listed.
  std::vector<std::pair<std::string, unsigned>> entries;
  folder.forEachEntry([&](const char* name, unsigned type) { entries.emplace_back(name, type); });
  Level& here = levels_[level];
  for (auto& [name, type] : entries) {
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(info.st_mode))
        type = DT_DIR;
    }
    if (type == DT_DIR) {
      here.folders.push_back(std::move(name));
      continue;
    }
    if (level == 0 && name == kInfoName) continue;
    const int error = remove(folder, name, 0);
    // A folder after all: it goes with its contents.
    if (error == EISDIR)
      here.folders.push_back(std::move(name));
    else if (error != 0)
      isComplete_ = false;
  }
  here.isRead = true;
}

bool TreeRemoval::removeUnopened(std::size_t level) {
  const Failure failure = failure_;
  if (failure.level == level && failure.error == ENOENT) return true;
  if (failure.level == level && (failure.error == ELOOP || failure.error == ENOTDIR)) {
    const FolderDescriptor* holder = holderOf(level);
    if (holder != nullptr && remove(*holder, levels_[level].name, 0) == 0) return true;
  }
  isComplete_ = false;
  return false;
}

int TreeRemoval::remove(const FolderDescriptor& folder, const std::string& name, int flags) {
  if (::unlinkat(folder.fd(), name.c_str(), flags) != 0) return errno == ENOENT ? 0 : errno;
  if (removed_) removed_();
  return 0;
}

}  // namespace

bool removeFolderTree(const fs::path& folder, const RemovalWatch& removed) {
  const fs::path path = folder.has_filename() ? folder : folder.parent_path();
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  const fs::path holding = path.has_parent_path() ? path.parent_path() : fs::path(".");
  DescriptorWaits waits;
  FolderDescriptor holder = openWaitingForDescriptors(
      [&] { return FolderDescriptor::openResolved(holding); }, [] { return false; }, waits);
  if (!holder.isValid()) return holder.error() == ENOENT;
  return TreeRemoval(std::move(holder), name, removed, waits).run();
}

}  // namespace strandle
