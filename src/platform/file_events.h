#pragma once
// File-system object event sources: a path opened for event notification
// only (O_EVTONLY) and a vnode source on that descriptor, whose handler runs
// on the main queue with the events that arrived. Dropping the source
// cancels it and closes the descriptor.

#include <functional>
#include <memory>
#include <string>

namespace platform {

namespace fileevent {
inline constexpr unsigned kAttrib = 1u << 0;
inline constexpr unsigned kWrite = 1u << 1;
inline constexpr unsigned kRename = 1u << 2;
inline constexpr unsigned kDelete = 1u << 3;
}  // namespace fileevent

class FileEventSource {
 public:
  virtual ~FileEventSource() = default;
};

class FileEvents {
 public:
  virtual ~FileEvents() = default;
  // Watches `path` for the events of `mask`; none when the path cannot be
  // opened (missing, no permission). `handler` gets the pending events.
  virtual std::unique_ptr<FileEventSource> watch(const std::string& path, unsigned mask,
                                                 std::function<void(unsigned events)> handler) = 0;
};

}  // namespace platform
