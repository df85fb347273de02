#pragma once
// The simulated Mac's file services: Quick Look's icons (a folder, an app's
// own icon, or a page marked with the file's extension whose lines follow
// its size, so that a changed file looks changed) and thumbnails (a PNG file
// itself; an ".icon" bundle with an "icon.json" as its layers, the PNG files
// of its "Assets" folder in name order each fitted in, over its fill: "fill"
// → "solid" of the description as "srgb:r,g,b[,a]", else white, in an app
// icon's rounded square), vnode event sources (the
// watched paths are looked at every 0.05 s of the clock while any is
// watched, and a change is told as the events a vnode source gives), and
// file-progress publications, driven by the timeline's downloads and tests.
// Owned by the SimulatedMac; main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "platform/file_events.h"
#include "platform/file_progress.h"
#include "platform/quick_look.h"

namespace sim {

class SimulatedMac;

class SimQuickLook final : public platform::QuickLook {
 public:
  explicit SimQuickLook(const SimulatedMac& mac) : mac_(mac) {}
  void generateIcon(const std::string& path, double size, double scale,
                    std::function<void(platform::ImageRef)> completion) override;
  void generateThumbnail(const std::string& path, double size, double scale,
                         std::function<void(platform::ImageRef)> completion) override;
  // The icon as it is drawn now; none for a path that does not exist.
  platform::ImageRef render(const std::string& path, int pixels) const;
  // The thumbnail as it is drawn now; none for a file that has none.
  static platform::ImageRef thumbnail(const std::string& path, int pixels);
  // How many icons were asked for (tests).
  int requests = 0;

  static constexpr double kDelay = 0.05;  // seconds a render takes

 private:
  // Counts a request and hands `completion` the picture `make` draws at the
  // request's pixel size once a render's time has passed.
  void deliverLater(double size, double scale, std::function<void(platform::ImageRef)> completion,
                    std::function<platform::ImageRef(int pixels)> make);

  const SimulatedMac& mac_;
};

class SimFileEvents final : public platform::FileEvents {
 public:
  SimFileEvents() = default;
  ~SimFileEvents() override;
  std::unique_ptr<platform::FileEventSource> watch(const std::string& path, unsigned mask,
                                                   std::function<void(unsigned)> handler) override;
  // Looks at every watched path now (what the clock does every kPoll).
  void check();
  // Paths with a live source (tests, the dump).
  std::vector<std::string> watchedPaths() const;

  static constexpr double kPoll = 0.05;

  struct Snapshot {
    bool exists = false;
    std::uint64_t inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;
    std::uint32_t mode = 0;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };
  struct Watch {
    std::string path;
    unsigned mask = 0;
    std::function<void(unsigned)> handler;
    Snapshot seen;
    int descriptor = -1;
    bool dead = false;  // the vnode went: no more events
  };

 private:
  void schedule();
  // Shared with the sources handed out, which may outlive the Mac.
  using Watches = std::map<std::uint64_t, std::shared_ptr<Watch>>;
  std::shared_ptr<Watches> watches_ = std::make_shared<Watches>();
  std::uint64_t next_ = 1;
  std::optional<base::EventId> pending_;
};

// One download as the system publishes it.
class SimProgress final : public platform::Progress {
 public:
  std::optional<std::string> fileURL() const override { return fileURL_; }
  std::optional<std::string> userInfoFileURL() const override { return userInfoURL_; }
  std::int64_t totalUnitCount() const override { return total_; }
  std::int64_t completedUnitCount() const override { return completed_; }
  bool isIndeterminate() const override { return total_ < 0; }
  bool isCancelled() const override { return cancelled_; }

  std::optional<std::string> fileURL_;
  std::optional<std::string> userInfoURL_;
  std::int64_t total_ = -1;  // below 0: indeterminate
  std::int64_t completed_ = 0;
  bool cancelled_ = false;
};

class SimFileProgress final : public platform::FileProgressCenter {
 public:
  std::shared_ptr<void> addSubscriber(const std::string& fileURL,
                                      PublishingHandler handler) override;
  void removeSubscriber(const std::shared_ptr<void>& subscriber) override;

  // Publishes `progress` for the file at `path` to the subscribers of the
  // path and of its folder.
  void publish(const std::shared_ptr<SimProgress>& progress, const std::string& path);
  // Ends its publication (after marking it cancelled, when asked).
  void unpublish(const std::shared_ptr<SimProgress>& progress);
  std::vector<std::string> subscribedPaths() const;

  // The timeline's downloads: a file's progress, made on first mention.
  std::shared_ptr<SimProgress> download(const std::string& path);

 private:
  struct Subscriber {
    std::string path;
    PublishingHandler handler;
  };
  std::vector<std::shared_ptr<Subscriber>> subscribers_;
  struct Publication {
    std::shared_ptr<SimProgress> progress;
    std::vector<UnpublishingHandler> ends;
  };
  std::vector<Publication> publications_;
  std::map<std::string, std::shared_ptr<SimProgress>> downloads_;
};

}  // namespace sim
