/*
 * Turns the progress published for watched paths into statuses and landings. watch() matches the
 * subscriptions to the wanted paths; their handlers queue add() and finish() on the main thread,
 * which edit the entries and then call tick(). tick() takes out the entries due to land, rebuilds
 * the statuses from the rest and stops the timer once no entry is left. Queued work holds the
 * model weakly, so what runs after the model's end does nothing.
 */
#include "files/file_progress.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/main_thread.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/uuid.h"

namespace strandle {

namespace {

// Work from the system's threads goes to the main thread while the model lives.
void onMain(const std::weak_ptr<FileProgress*>& weak, std::function<void(FileProgress&)> work) {
  auto& scheduler = base::Scheduler::current();
  scheduler.post(scheduler.mainThread(), [weak, work = std::move(work)] {
    if (const auto self = weak.lock()) work(**self);
  });
}

}  // namespace

bool FileProgress::isPartialExtension(const std::string& lowercased) {
  return lowercased == "download" || lowercased == "crdownload" || lowercased == "part" ||
         lowercased == "partial";
}

FileProgress::~FileProgress() {
  // The scheduler may already be gone when the model is destroyed, and then there is no timer left
  // to cancel.
  if (timer_ && base::Scheduler::isInstalled()) base::Scheduler::current().cancel(*timer_);
}

void FileProgress::watch(const std::vector<FileURL>& urls) {
  expectMainThread("FileProgress.watch");
  std::set<std::string> wanted;
  for (const FileURL& url : urls) wanted.insert(url.path());
  auto& center = platform::Platform::current().fileProgressCenter();

  bool dropped = false;
  for (auto it = subscribers_.begin(); it != subscribers_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    // The entries go with the subscription, so a finish() still queued for this path finds nothing
    // to mark.
    center.removeSubscriber(it->second);
    entries_.erase(it->first);
    dropped = true;
    it = subscribers_.erase(it);
  }
  // The statuses lose the dropped paths at once; a timer left without entries is stopped by its
  // next tick.
  if (dropped) {
    auto kept = *statuses;
    std::erase_if(kept, [&](const auto& s) { return !wanted.count(s.first); });
    statuses.set(std::move(kept));
  }

  for (const FileURL& url : urls) {
    const std::string path = url.path();
    // A path already subscribed keeps its subscription and its transfers. Of two new URLs with the
    // same path, the first is subscribed.
    if (subscribers_.count(path)) continue;
    std::weak_ptr<FileProgress*> weak = self_;
    subscribers_[path] = center.addSubscriber(
        url.absoluteString, [weak, path](platform::ProgressRef progress) -> std::function<void()> {
          onMain(weak, [progress, path](FileProgress& self) { self.add(progress, path); });
          return [weak, progress, path] {
            onMain(weak, [progress, path](FileProgress& self) { self.finish(progress, path); });
          };
        });
  }
}

void FileProgress::add(const platform::ProgressRef& progress, const std::string& path) {
  expectMainThread("FileProgress.add");
  // This call was queued, and watch() may have dropped the path since; an entry made now would
  // have no subscription behind it.
  if (!subscribers_.count(path)) return;
  auto& list = entries_[path];
  if (std::any_of(list.begin(), list.end(), [&](const auto& e) { return e->progress == progress; }))
    return;
  list.push_back(std::make_shared<Entry>(Entry{progress, std::nullopt}));
  if (!timer_) scheduleTick();
  tick();
}

void FileProgress::finish(const platform::ProgressRef& progress, const std::string& path) {
  expectMainThread("FileProgress.finish");
  const auto list = entries_.find(path);
  if (list == entries_.end()) return;
  const auto entry = std::find_if(list->second.begin(), list->second.end(),
                                  [&](const auto& e) { return e->progress == progress; });
  if (entry == list->second.end()) return;
  // A finished entry stays in the list, so the path shows it as complete until a tick lands it.
  if (!progress->isCancelled()) {
    (*entry)->finishedAt = base::Scheduler::current().now();
  } else {
    // A cancelled transfer never lands.
    list->second.erase(entry);
    if (list->second.empty()) entries_.erase(list);
  }
  tick();
}

void FileProgress::scheduleTick() {
  auto& scheduler = base::Scheduler::current();
  std::weak_ptr<FileProgress*> weak = self_;
  timer_ = scheduler.post(
      scheduler.mainThread(),
      [weak] {
        const auto self = weak.lock();
        if (!self) return;
        FileProgress& model = **self;
        model.timer_.reset();
        // The repeating timer: the next tick is set before this one runs,
        // and the tick stops it when nothing is tracked any more.
        model.scheduleTick();
        model.tick();
      },
      base::Seconds(kTick));
}

void FileProgress::tick() {
  const base::Instant now = base::Scheduler::current().now();
  // The loop walks a copy because it erases from and assigns to entries_; the entries themselves
  // are shared, not copied.
  const auto paths = entries_;
  for (const auto& [path, list] : paths) {
    std::vector<std::shared_ptr<Entry>> left;
    for (const auto& entry : list) {
      // With ticks 0.2 s apart, a transfer that finishes just after one is about 0.2 s old at the
      // next and stays, then about 0.4 s old and lands. The 1e-9 keeps rounding from putting off a
      // landing due at exactly 0.35 s.
      if (entry->finishedAt &&
          now.sinceBoot - entry->finishedAt->sinceBoot >= base::Seconds(kLandAfter - 1e-9)) {
        land(entry->progress, path);
      } else {
        left.push_back(entry);
      }
    }
    if (left.empty()) {
      entries_.erase(path);
    } else {
      entries_[path] = std::move(left);
    }
  }
  std::map<std::string, Status> next;
  for (const auto& [path, list] : entries_) next[path] = status(list);
  statuses.set(std::move(next));
  if (entries_.empty() && timer_) {
    base::Scheduler::current().cancel(*timer_);
    timer_.reset();
  }
}

FileProgress::Status FileProgress::status(const std::vector<std::shared_ptr<Entry>>& entries) {
  double total = 0;
  double done = 0;
  bool known = false;
  for (const auto& entry : entries) {
    const auto& p = *entry->progress;
    if (entry->finishedAt) {
      // A finished transfer counts as wholly done. Without a known size it weighs 1, which keeps
      // the divisor above zero: next to one at 50 of 99, the fraction is (1 + 50) / (1 + 99) =
      // 0.51.
      const double w = p.totalUnitCount() >= 1 ? static_cast<double>(p.totalUnitCount()) : 1.0;
      total += w;
      done += w;
      known = true;
    } else if (p.totalUnitCount() > 0 && !p.isIndeterminate()) {
      total += static_cast<double>(p.totalUnitCount());
      // The cap keeps the fraction from passing 1 when more units are reported done than the
      // total. A running transfer of unknown size adds nothing here but is still in the count.
      done += static_cast<double>(std::min(p.completedUnitCount(), p.totalUnitCount()));
      known = true;
    }
  }
  return Status{known ? std::optional(done / total) : std::nullopt,
                static_cast<std::int64_t>(entries.size())};
}

void FileProgress::land(const platform::ProgressRef& progress, const std::string& path) {
  auto urlText = progress->fileURL();
  if (!urlText) urlText = progress->userInfoFileURL();
  // tick() drops the entry whatever happens here, so a transfer without a usable file URL ends
  // with no landing.
  if (!urlText) return;
  const auto url = FileURL::parse(*urlText);
  if (!url) return;
  std::string file = url->path();
  std::string extension = url->pathExtension();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The suffix and its dot go: "/d/a.zip.part" loses 4 + 1 bytes and becomes "/d/a.zip".
  if (isPartialExtension(extension)) file.resize(file.size() - extension.size() - 1);
  auto& platform = platform::Platform::current();
  if (!platform.fileSystem().fileExists(file)) return;
  // A later landing on the same path replaces the earlier one; this class does not clear them.
  auto next = *landings;
  next[path] = Landing{platform::newUUIDString(), platform.workspace().iconForFile(file)};
  landings.set(std::move(next));
}

std::vector<std::string> FileProgress::subscribedPaths() const {
  std::vector<std::string> out;
  for (const auto& [path, subscriber] : subscribers_) out.push_back(path);
  return out;
}

}  // namespace strandle
