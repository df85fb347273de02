#pragma once
// The space a folder takes on disk: the blocks allocated to everything below
// it, links not followed and folders themselves not counted. A build folder
// holds up to hundreds of thousands of small files, so a few threads walk
// it together, each reading a folder at a time and asking only for the
// block count of each entry. Each folder is opened from the descriptor of
// the one holding it, so a tree too deep for a path is measured whole. Any
// thread; touches no model.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace strandle {

class FolderDescriptor;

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
  // A folder found and not read yet: its name in the folder holding it,
  // which stays open until the last of its sub-folders is.
  struct Pending {
    std::shared_ptr<const FolderDescriptor> parent;
    std::string name;
  };

  // One folder's files added up; its sub-folders handed back.
  static std::int64_t readFolder(const std::shared_ptr<const FolderDescriptor>& folder,
                                 std::vector<Pending>& found);
  void help();
  // Reads the last queued folder with the lock let go meanwhile.
  void readOne(std::unique_lock<std::mutex>& lock);
  void startHelpers();

  const unsigned helpers_;
  std::mutex measuring_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Pending> pending_;
  int busy_ = 0;
  std::int64_t total_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Bytes allocated below `folder`, walked with helpers of its own that end
// with the call.
std::int64_t measureFolder(const std::filesystem::path& folder);

}  // namespace strandle
