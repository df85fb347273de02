#include "buildfolders/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace strandle {

namespace {

// Enough to keep the disk's queue busy without flooding it.
constexpr unsigned kMaxWalkers = 4;

// A folder opened for reading its entries; never a link, whatever it points to.
int openFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// One folder's files added up; its sub-folders handed back. The entries
// are read straight from the descriptor in large batches: a build folder
// holds many small folders, and each costs only its open, reads and close.
std::int64_t readFolder(int fd, const std::string& folder, std::vector<std::string>& folders) {
  alignas(dirent64) char batch[32 * 1024];
  std::int64_t total = 0;
  for (;;) {
    const ssize_t length = ::getdents64(fd, batch, sizeof batch);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(batch + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      const unsigned type = entry->d_type;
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
  }
  ::close(fd);
  return total;
}

std::int64_t readFolder(const std::string& folder, std::vector<std::string>& folders) {
  const int fd = openFolder(folder);
  return fd < 0 ? 0 : readFolder(fd, folder, folders);
}

}  // namespace

unsigned FolderWalkers::defaultHelpers() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWalkers) - 1;
}

FolderWalkers::FolderWalkers(unsigned helpers) : helpers_(helpers) {}

FolderWalkers::~FolderWalkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::size_t FolderWalkers::threadCount() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

std::int64_t FolderWalkers::measure(const std::filesystem::path& folder) {
  // The folder itself, not what a link there points to.
  const std::string path = folder.string();
  const int fd = openFolder(path);
  if (fd < 0) return 0;
  std::lock_guard turn(measuring_);
  std::vector<std::string> found;
  const std::int64_t bytes = readFolder(fd, path, found);
  if (found.empty()) return bytes;
  std::unique_lock lock(mutex_);
  total_ = bytes;
  pending_ = std::move(found);
  if (pending_.size() > 1) {
    startHelpers();
    ready_.notify_all();
  }
  // Until nothing is queued and nobody reads.
  for (;;) {
    ready_.wait(lock, [&] { return !pending_.empty() || busy_ == 0; });
    if (pending_.empty()) break;
    readOne(lock);
  }
  return std::exchange(total_, 0);
}

void FolderWalkers::help() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [&] { return stop_ || !pending_.empty(); });
    if (stop_) return;
    readOne(lock);
  }
}

void FolderWalkers::readOne(std::unique_lock<std::mutex>& lock) {
  const std::string folder = std::move(pending_.back());
  pending_.pop_back();
  ++busy_;
  lock.unlock();
  std::vector<std::string> found;
  const std::int64_t bytes = readFolder(folder, found);
  lock.lock();
  total_ += bytes;
  for (std::string& f : found) pending_.push_back(std::move(f));
  --busy_;
  // More to read than this thread reads next: the helpers join in. The
  // measuring thread waits for the last reader to finish.
  if (pending_.size() > 1) startHelpers();
  if (pending_.size() > 1 || (pending_.empty() && busy_ == 0)) ready_.notify_all();
}

void FolderWalkers::startHelpers() {
  if (threads_.size() >= helpers_ || stop_) return;
  try {
    while (threads_.size() < helpers_) threads_.emplace_back([this] { help(); });
  } catch (const std::system_error&) {
    // No more threads to be had: the ones there (or the measuring thread alone) walk.
  }
}

std::int64_t measureFolder(const std::filesystem::path& folder) {
  FolderWalkers walkers;
  return walkers.measure(folder);
}

}  // namespace strandle
