#include "buildfolders/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace strandle {

namespace {

// Enough to keep the disk's queue busy without flooding it.
constexpr unsigned kMaxWalkers = 4;

// The folders still to read, shared by the walkers.
class Walk {
 public:
  explicit Walk(std::string root) { pending_.push_back(std::move(root)); }

  void run() {
    for (;;) {
      std::string folder;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !pending_.empty() || busy_ == 0; });
        if (pending_.empty()) return;  // nothing queued and nobody reading
        folder = std::move(pending_.back());
        pending_.pop_back();
        ++busy_;
      }
      std::vector<std::string> found;
      const std::int64_t bytes = read(folder, found);
      {
        std::lock_guard lock(mutex_);
        total_ += bytes;
        for (auto& f : found) pending_.push_back(std::move(f));
        --busy_;
      }
      ready_.notify_all();
    }
  }

  std::int64_t total() const { return total_; }

 private:
  // One folder's files added up; its sub-folders handed back.
  static std::int64_t read(const std::string& folder, std::vector<std::string>& folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return 0;
    }
    std::int64_t total = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      unsigned type = entry->d_type;
      if (type == DT_DIR) {
        folders.push_back(folder + "/" + name);
        continue;
      }
      struct statx info {};
      const unsigned mask = type == DT_UNKNOWN ? (STATX_TYPE | STATX_BLOCKS) : STATX_BLOCKS;
      if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &info) != 0) continue;
      if (type == DT_UNKNOWN && S_ISDIR(info.stx_mode)) {
        folders.push_back(folder + "/" + name);
        continue;
      }
      total += static_cast<std::int64_t>(info.stx_blocks) * 512;
    }
    ::closedir(dir);
    return total;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> pending_;
  int busy_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace

std::int64_t measureFolder(const std::filesystem::path& folder) {
  // The folder itself, not what a link there points to.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
  Walk walk(folder.string());
  const unsigned walkers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWalkers);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < walkers; ++i) threads.emplace_back([&walk] { walk.run(); });
  walk.run();
  for (std::thread& t : threads) t.join();
  return walk.total();
}

}  // namespace strandle
