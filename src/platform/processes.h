#pragma once
// Processes as the kernel and the C library show them: every process id
// (proc_listallpids), a process's executable path (proc_pidpath), sending a
// signal (kill), the program's own CPU time (getrusage) and a process's
// memory footprint (proc_pid_rusage), and child processes started by an
// argument list (never a shell), whose exit status comes to a termination
// handler on a background thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kSigTerm = 15;
inline constexpr int kSigKill = 9;

// A struct timeval: whole seconds and microseconds.
struct TimeValue {
  std::int64_t seconds = 0;
  std::int32_t microseconds = 0;
};

// What getrusage(RUSAGE_SELF) gives that the program reads.
struct ResourceUsage {
  TimeValue userTime;    // ru_utime
  TimeValue systemTime;  // ru_stime
};

// What proc_pid_rusage with RUSAGE_INFO_V2 gives that the program reads.
struct ResourceUsageInfo {
  std::uint64_t physFootprint = 0;  // ri_phys_footprint, bytes
};

struct ChildResult {
  int exitStatus = 0;
  std::string standardOutput;
  std::string standardError;
  // The program could not be started (missing executable, ...).
  std::optional<std::string> launchError;
};

class Processes {
 public:
  virtual ~Processes() = default;
  // proc_listallpids: every process id, in the kernel's order.
  virtual std::vector<std::int32_t> listAllPids() = 0;
  // proc_pidpath: absent when the process does not exist or may not be read.
  // The bytes are returned as the kernel gives them (not necessarily UTF-8).
  virtual std::optional<std::string> pidPath(std::int32_t pid) = 0;
  // kill(2): 0 on success, -1 when no such process.
  virtual int kill(std::int32_t pid, int signal) = 0;
  // The program's own process id.
  virtual std::int32_t currentPid() = 0;
  // getrusage(RUSAGE_SELF): the CPU time the program has used so far.
  virtual ResourceUsage selfUsage() = 0;
  // proc_pid_rusage(pid, RUSAGE_INFO_V2): absent when it fails (no such
  // process, or one the program may not read).
  virtual std::optional<ResourceUsageInfo> pidUsage(std::int32_t pid) = 0;

  // Starts `arguments[0]` with the rest as its arguments (no shell). The
  // completion is the termination handler: it runs on a background thread,
  // never the main thread, when the child exits or could not be launched
  // (`launchError`); work for the main thread is sent there from it.
  virtual void run(const std::vector<std::string>& arguments,
                   std::function<void(const ChildResult&)> completion) = 0;
  // Runs and waits (the calling logical thread blocks, others go on).
  virtual ChildResult runAndWait(const std::vector<std::string>& arguments) = 0;
};

}  // namespace platform
