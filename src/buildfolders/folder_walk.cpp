#include "buildfolders/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "buildfolders/folder_descriptor.h"

namespace strandle {

namespace {

// Enough to keep the disk's queue busy without flooding it.
constexpr unsigned kMaxWalkers = 4;

}  // namespace

// The entries are read straight from the descriptor in large batches: a
// build folder holds many small folders, and each costs only its open, reads
// and close.
std::int64_t FolderWalkers::readFolder(const std::shared_ptr<const FolderDescriptor>& folder,
                                       std::vector<Pending>& found) {
  std::int64_t total = 0;
  const int fd = folder->fd();
  folder->forEachEntry([&](const char* name, unsigned type) {
    if (type == DT_DIR) {
      found.push_back({folder, name});
      return;
    }
    struct statx info {};
    const unsigned mask = type == DT_UNKNOWN ? (STATX_TYPE | STATX_BLOCKS) : STATX_BLOCKS;
    if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &info) != 0) return;
    if (type == DT_UNKNOWN && S_ISDIR(info.stx_mode)) {
      found.push_back({folder, name});
      return;
    }
    total += static_cast<std::int64_t>(info.stx_blocks) * 512;
  });
  return total;
}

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
  FolderDescriptor top = FolderDescriptor::open(folder);
  if (!top.isValid()) return 0;
  std::lock_guard turn(measuring_);
  std::vector<Pending> found;
  const std::int64_t bytes =
      readFolder(std::make_shared<const FolderDescriptor>(std::move(top)), found);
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
  Pending next = std::move(pending_.back());
  pending_.pop_back();
  ++busy_;
  lock.unlock();
  std::vector<Pending> found;
  std::int64_t bytes = 0;
  FolderDescriptor folder = next.parent->openChild(next.name.c_str());
  // The folder above closes once its last sub-folder is open.
  next = {};
  if (folder.isValid())
    bytes = readFolder(std::make_shared<const FolderDescriptor>(std::move(folder)), found);
  lock.lock();
  total_ += bytes;
  for (Pending& f : found) pending_.push_back(std::move(f));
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
