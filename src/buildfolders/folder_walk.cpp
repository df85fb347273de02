#include "buildfolders/folder_walk.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/descriptor.h"
#include "system/diagnostics.h"

namespace strandle {

namespace {

// Enough to keep the disk's queue busy without flooding it.
constexpr unsigned kMaxWalkers = 4;

// Folders kept open at most: enough that a folder's sub-folders almost
// always open straight from it, and that a chain deeper than this is walked
// down again only once for every so many of its levels. Never more than a
// small share of the process's limit.
constexpr std::size_t kMostKept = 32;
constexpr std::size_t kLimitShare = 8;

std::size_t keptLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMostKept;
  return std::clamp<std::size_t>(limit.rlim_cur / kLimitShare, 1, kMostKept);
}

}  // namespace

// The entries are read straight from the descriptor in large batches: a
// build folder holds many small folders, and each costs only its open, reads
// and close.
std::int64_t FolderWalkers::readFolder(const FolderRef& folder, const platform::Descriptor& open,
                                       std::vector<FolderRef>& found) {
  std::int64_t total = 0;
  const int fd = open.get();
  const auto addFolder = [&](const char* name) {
    found.push_back(std::make_shared<Folder>(Folder{folder, name, nullptr, 0}));
  };
  open.forEachEntry([&](const char* name, unsigned type) {
    if (type == DT_DIR) return addFolder(name);
    struct statx info {};
    const unsigned mask = type == DT_UNKNOWN ? (STATX_TYPE | STATX_BLOCKS) : STATX_BLOCKS;
    if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &info) != 0) return;
    if (type == DT_UNKNOWN && S_ISDIR(info.stx_mode)) return addFolder(name);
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
  std::lock_guard turn(measuring_);
  waits_.reset();
  const std::int64_t total = walk(folder);
  if (waits_.hasGivenUp())
    Diagnostics::log("Measuring \"" + folder.string() +
                     "\": no open file to be had for some folders; they count as empty");
  return total;
}

std::int64_t FolderWalkers::walk(const std::filesystem::path& folder) {
  // The folder itself, not what a link there points to.
  auto top = std::make_shared<const platform::Descriptor>(
      waits_.open([&] { return platform::Descriptor::openFolder(folder.c_str()); }));
  if (!*top) return 0;
  const auto measured = std::make_shared<Folder>(Folder{nullptr, {}, top, 0});
  std::vector<FolderRef> found;
  const std::int64_t bytes = readFolder(measured, *top, found);
  if (found.empty()) return bytes;
  std::unique_lock lock(mutex_);
  keptLimit_ = keptLimit();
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
  // Nothing stays open from one measurement to the next.
  std::vector<FolderRef> wasKept = std::exchange(kept_, {});
  for (const FolderRef& kept : wasKept) kept->open = nullptr;
  measured->open = nullptr;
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
  FolderRef next = std::move(pending_.back());
  pending_.pop_back();
  ++busy_;
  // The nearest open folder above it, most often the one just above; the
  // measured folder always is.
  Folder* nearest = next->above.get();
  while (!nearest->open) nearest = nearest->above.get();
  nearest->lastUse = ++uses_;
  std::shared_ptr<const platform::Descriptor> from = nearest->open;
  lock.unlock();
  std::vector<FolderRef> found;
  std::int64_t bytes = 0;
  if (const auto open = openFolder(next, *nearest, std::move(from))) {
    bytes = readFolder(next, *open, found);
    // Its sub-folders open from it, as long as it stays among the kept.
    if (!found.empty()) keep(next, open);
  }
  lock.lock();
  total_ += bytes;
  for (FolderRef& f : found) pending_.push_back(std::move(f));
  --busy_;
  // More to read than this thread reads next: the helpers join in. The
  // measuring thread waits for the last reader to finish.
  if (pending_.size() > 1) startHelpers();
  if (pending_.size() > 1 || (pending_.empty() && busy_ == 0)) ready_.notify_all();
}

std::shared_ptr<const platform::Descriptor> FolderWalkers::openFolder(
    const FolderRef& folder, const Folder& nearest,
    std::shared_ptr<const platform::Descriptor> from) {
  // Down one name at a time: no path grows too long, and every step refuses
  // a link. The folders on the way hold waiting folders, so they are kept.
  std::vector<FolderRef> route;
  for (FolderRef step = folder->above; step.get() != &nearest; step = step->above)
    route.push_back(step);
  for (auto step = route.rbegin(); step != route.rend(); ++step) {
    auto open = std::make_shared<const platform::Descriptor>(openBelow(*from, (*step)->name));
    if (!*open) return nullptr;
    keep(*step, open);
    from = std::move(open);
  }
  auto open = std::make_shared<const platform::Descriptor>(openBelow(*from, folder->name));
  return *open ? open : nullptr;
}

platform::Descriptor FolderWalkers::openBelow(const platform::Descriptor& from,
                                              const std::string& name) {
  return waits_.open([&] { return from.openChild(name.c_str()); },
                     [this] { return letGoOfOldest(); });
}

void FolderWalkers::keep(const FolderRef& folder,
                         std::shared_ptr<const platform::Descriptor> open) {
  {
    std::lock_guard lock(mutex_);
    if (folder->open) return;
    folder->open = std::move(open);
    folder->lastUse = ++uses_;
    kept_.push_back(folder);
    if (kept_.size() <= keptLimit_) return;
  }
  letGoOfOldest();
}

bool FolderWalkers::letGoOfOldest() {
  // Closed once the lock is let go; a walker that uses it closes it when it
  // is done with it.
  std::shared_ptr<const platform::Descriptor> letGo;
  std::lock_guard lock(mutex_);
  if (kept_.empty()) return false;
  const auto oldest = std::min_element(
      kept_.begin(), kept_.end(),
      [](const FolderRef& a, const FolderRef& b) { return a->lastUse < b->lastUse; });
  letGo = std::exchange((*oldest)->open, nullptr);
  *oldest = std::move(kept_.back());
  kept_.pop_back();
  return true;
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
