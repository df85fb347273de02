#pragma once
// The space a folder takes on disk: the blocks allocated to everything below
// it, links not followed and folders themselves not counted. A build folder
// holds up to hundreds of thousands of small files, so a few threads walk
// it together, each reading a folder at a time and asking only for the
// block count of each entry. Each folder is opened from the descriptor of
// the one holding it, so a tree too deep for a path is measured whole. Any
// thread; touches no model.
//
// A walk holds few descriptors whatever the tree's depth or width: a Mac app
// may have only 256 files open. A folder is read and closed; only a few
// folders that still hold folders to read are kept open, the most recently
// used. A folder waiting below one that was let go is opened again from the
// nearest folder above it that is still open, one name at a time, each step
// refusing a link. When the process runs out of descriptors all the same,
// the walk lets go of what it keeps and then waits, a few seconds in all,
// for others to be closed; only then does it count a folder it cannot open
// as empty, and says so in the log.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/descriptor.h"
#include "platform/descriptor_waits.h"

namespace strandle {

// Threads that help measure folders, kept from one measurement to the next,
// so that measuring thousands of folders starts no thread per folder. The
// thread that measures walks too; the helpers join in only once it has
// found more sub-folders than it reads at a time, and start on the first
// walk that has work for them. They end with the set.
class FolderWalkers {
 public:
  // By default one helper fewer than the processors, at most three.
  explicit FolderWalkers(unsigned helpers = defaultHelpers());
  ~FolderWalkers();
  FolderWalkers(const FolderWalkers&) = delete;
  FolderWalkers& operator=(const FolderWalkers&) = delete;

  static unsigned defaultHelpers();

  // Bytes allocated below `folder`; 0 when it is missing or not a folder.
  // Unreadable entries and folders count as 0. One measurement at a time:
  // callers on several threads take turns.
  std::int64_t measure(const std::filesystem::path& folder);

  // The helper threads started so far.
  std::size_t threadCount() const;

 private:
  // A folder found below the measured one (or that one itself), known by its
  // name in the folder above. Waiting folders hold the folders above them.
  struct Folder {
    std::shared_ptr<Folder> above;  // none for the measured folder
    std::string name;
    // Guarded by mutex_: the descriptor while it is kept, and when it was last used.
    std::shared_ptr<const platform::Descriptor> open;
    std::uint64_t lastUse = 0;
  };
  using FolderRef = std::shared_ptr<Folder>;

  // The measurement itself, in its turn.
  std::int64_t walk(const std::filesystem::path& folder);
  // One folder's files added up; its sub-folders handed back.
  static std::int64_t readFolder(const FolderRef& folder, const platform::Descriptor& open,
                                 std::vector<FolderRef>& found);
  // The folder opened from `nearest`, the nearest one above it that is
  // open, whose descriptor is `from`; none when a step cannot be opened.
  std::shared_ptr<const platform::Descriptor> openFolder(
      const FolderRef& folder, const Folder& nearest,
      std::shared_ptr<const platform::Descriptor> from);
  // `name` inside `from`, waiting for a descriptor when the process has none free.
  platform::Descriptor openBelow(const platform::Descriptor& from, const std::string& name);
  // Keeps the descriptor of a folder that holds folders still to read,
  // letting go of the least recently used one beyond the few kept.
  void keep(const FolderRef& folder, std::shared_ptr<const platform::Descriptor> open);
  // Whether there was a kept descriptor to let go of.
  bool letGoOfOldest();
  void help();
  // Reads the last queued folder with the lock let go meanwhile.
  void readOne(std::unique_lock<std::mutex>& lock);
  void startHelpers();

  const unsigned helpers_;
  std::mutex measuring_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<FolderRef> pending_;
  // The folders whose descriptors are kept, at most keptLimit_ of them.
  std::vector<FolderRef> kept_;
  std::size_t keptLimit_ = 0;
  std::uint64_t uses_ = 0;
  platform::DescriptorWaits waits_;
  int busy_ = 0;
  std::int64_t total_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Bytes allocated below `folder`, walked with helpers of its own that end
// with the call.
std::int64_t measureFolder(const std::filesystem::path& folder);

}  // namespace strandle
