#pragma once
// On a Mac the preferences service, the Finder and the Dock open their files
// in processes of their own, and the fonts are the system's: an app that
// holds every open file it may have takes nothing from them. Here they share
// one process with the program, and the process's soft limit of open files is
// the app's. While an OutsideAppFileLimit lives, that limit is raised to the
// hard limit, so files opened meanwhile take no room from the program and
// find room when it has none; the app's limit comes back when it goes. The
// simulated Mac's services, the text system's loading of fonts and the
// runner's own outputs are done this way.
//
// The program runs on the scheduler's one OS thread, as do the Mac's services
// and the text system; the only other threads (the helpers of a folder
// measurement, the text system's own) open files only while the thread that
// started them waits for them. So nothing of the program opens a file while
// the limit is raised, and the program always meets the app's limit exactly.
// Nest freely; use it on that one thread only.

#include <cstdint>
#include <optional>

namespace ui {

class OutsideAppFileLimit {
 public:
  OutsideAppFileLimit();
  ~OutsideAppFileLimit();
  OutsideAppFileLimit(const OutsideAppFileLimit&) = delete;
  OutsideAppFileLimit& operator=(const OutsideAppFileLimit&) = delete;

 private:
  // The limits to set back; none when the soft one was not raised (already
  // at the hard limit, or it could not be read or set).
  struct Restore {
    std::uint64_t soft;
    std::uint64_t hard;
  };
  std::optional<Restore> restore_;
};

}  // namespace ui
