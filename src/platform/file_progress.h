#pragma once
// The system's file-progress publications (NSProgress file subscribers): a
// subscriber for a file URL hears every progress the system publishes for
// it (for a folder: a file arriving in it) and, through the handler it gave
// back, the end of that publication. The handlers are called on the
// system's own threads. A progress is one object for its whole life, read
// live: compare it by identity.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Progress {
 public:
  virtual ~Progress() = default;
  // fileURL, else the URL under NSProgressFileURLKey of userInfo.
  virtual std::optional<std::string> fileURL() const = 0;
  virtual std::optional<std::string> userInfoFileURL() const = 0;
  virtual std::int64_t totalUnitCount() const = 0;
  virtual std::int64_t completedUnitCount() const = 0;
  virtual bool isIndeterminate() const = 0;
  virtual bool isCancelled() const = 0;
};
using ProgressRef = std::shared_ptr<const Progress>;

class FileProgressCenter {
 public:
  virtual ~FileProgressCenter() = default;
  // Called when a publication ends.
  using UnpublishingHandler = std::function<void()>;
  // Called with each published progress; gives back what to call at its end.
  using PublishingHandler = std::function<UnpublishingHandler(ProgressRef)>;
  // addSubscriberForFileURL:withPublishingHandler:; the subscriber object.
  virtual std::shared_ptr<void> addSubscriber(const std::string& fileURL,
                                              PublishingHandler handler) = 0;
  virtual void removeSubscriber(const std::shared_ptr<void>& subscriber) = 0;
};

}  // namespace platform
