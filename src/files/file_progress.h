#pragma once
// The downloads into the favourites. It subscribes to the system's
// file-progress publications for the URL of every favourite item, keeps the
// transfers under way per watched path, reduces them to one status per path
// (the done part of the known sizes and the number of transfers), and, once
// a transfer has finished, publishes a landing with the finished file's
// icon for the path. The model owns the one instance and tells it the URLs
// to watch; the favourites row draws the statuses as rings and flies each
// landing into its item. Main thread only; the system's handlers only queue
// work onto the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/observable.h"
#include "base/scheduler.h"
#include "base/time.h"
#include "files/file_url.h"
#include "platform/file_progress.h"
#include "platform/workspace.h"

namespace strandle {

class FileProgress {
 public:
  struct Status {
    // Done over total of the known sizes (at most 1); none when no transfer
    // of the path has a known size.
    std::optional<double> fraction;
    // Transfers tracked, finished ones that have not landed included.
    std::int64_t count = 0;
    friend bool operator==(const Status&, const Status&) = default;
  };
  struct Landing {
    std::string id;  // fresh for every landing
    platform::Icon icon;
    friend bool operator==(const Landing&, const Landing&) = default;
  };
  // One tracked transfer; compared by identity.
  struct Entry {
    platform::ProgressRef progress;
    std::optional<base::Instant> finishedAt;
  };

  // The refresh tick while transfers are tracked, and how long a finished
  // transfer shows as complete before it lands.
  static constexpr double kTick = 0.2;
  static constexpr double kLandAfter = 0.35;
  // Extensions of files still being downloaded, dropped before the icon is looked up.
  static bool isPartialExtension(const std::string& lowercased);

  FileProgress() = default;
  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;
  ~FileProgress();

  base::Observable<std::map<std::string, Status>> statuses;
  base::Observable<std::map<std::string, Landing>> landings;

  // Subscribes exactly the paths of `urls` (each once).
  void watch(const std::vector<FileURL>& urls);
  // A progress was published for, or its publication ended at, a watched path.
  void add(const platform::ProgressRef& progress, const std::string& path);
  void finish(const platform::ProgressRef& progress, const std::string& path);
  void tick();
  static Status status(const std::vector<std::shared_ptr<Entry>>& entries);

  bool isTicking() const { return timer_.has_value(); }
  std::vector<std::string> subscribedPaths() const;

 private:
  void land(const platform::ProgressRef& progress, const std::string& path);
  void scheduleTick();

  std::map<std::string, std::shared_ptr<void>> subscribers_;
  std::map<std::string, std::vector<std::shared_ptr<Entry>>> entries_;
  std::optional<base::EventId> timer_;
  std::shared_ptr<FileProgress*> self_ = std::make_shared<FileProgress*>(this);
};

}  // namespace strandle
