#pragma once
// The program's watch on its own cost. Every Accessibility read is timed and
// counted per process (system/ax_read.h); once started, the diagnostics
// measure how long the main thread works between its sleeps, sample the GPU
// every 5 s and write one summary line a minute ("minute: CPU …") with the
// CPU share, memory, busy time, pointer moves, GPU, front app and the apps
// whose reads took longest. `log` is the shared way to write a line in the
// "Diagnostics" category, from any thread.
//
// There are no instances: the state lives for the life of the process (see
// base::Scheduler::processShared) and is touched on the main thread, except
// the call statistics, which sit behind their own lock.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "base/task.h"
#include "base/time.h"

#include "platform/accessibility.h"
#include "platform/screens.h"
#include "platform/workspace.h"

namespace strandle {

class Diagnostics {
 public:
  Diagnostics() = delete;

  // The statistics of one process's timed reads.
  struct Calls {
    std::int64_t count = 0;
    double seconds = 0;  // summed duration
    double slowest = 0;  // longest single read
    friend bool operator==(const Calls&, const Calls&) = default;
  };

  // Writes the start line and starts the busy-time observer and the 5 s and
  // 60 s timers. Main thread, once, when launching has finished.
  static void start();
  // One line at the default level in the "Diagnostics" category. Any thread.
  static void log(const std::string& message);

  // Pointer moves handled over the bar since the last summary; the bar
  // pointer adds one per move (main thread).
  static std::int64_t& pointerMoves();

  // Adds one read that began at `start` (media time) to the element's
  // process; nothing when the process cannot be found. Any thread.
  static void recordAXCall(const platform::AXElement& element, double start);
  // The statistics since the last take, leaving an empty table (one locked step).
  static std::map<std::int32_t, Calls> takeAXCalls();

  // User and system CPU time of the program so far, in seconds.
  static double cpuSeconds();
  // Physical footprint in whole mebibytes; 0 when it cannot be read.
  static std::uint64_t memoryFootprintMB();
  // The highest "Device Utilization %" over the graphics accelerators.
  static std::optional<int> gpuUtilization();

  // The timers' and the run-loop observer's bodies.
  static void sampleGPU();
  static void logMinute();
  static void runLoopActivity(bool awake);

  // The app's name, or "pid " and the number.
  static std::string appName(std::int32_t pid);
  // Seconds as whole milliseconds (halves away from zero) and " ms".
  static std::string milliseconds(double seconds);

  // --- The exported log (log_export.cpp) ---
  static constexpr const char* kSubsystem = kLogSubsystem;
  static constexpr double kExportPeriod = 86'400;
  // Writes the support report, `extraLines` and the last day of the log to
  // "Morvane/Logs/Strandle log yyyy-MM-dd HH.mm.txt" under Application
  // Support, replacing an export of the same minute, and shows it selected
  // in the Finder. Main thread; a failed write ends it silently.
  static base::Task<void> exportLog(std::vector<std::string> extraLines);
  // Version, system, machine; displays; permissions; own cost; open apps.
  static std::vector<std::string> supportReport();
  // The program's entries since `since`, as "MM-dd HH:mm:ss.SSS [Category]
  // message" lines, or one line saying why the log could not be read. Any thread.
  static std::vector<std::string> readLog(base::Date since);
  static std::string describeScreen(const platform::Screen& screen);
  static std::string describeApp(const platform::RunningApplication& app);
  // The bundle's "CFBundleShortVersionString", if it is a string.
  static std::optional<std::string> bundleVersion(const std::string& bundlePath);
  // A sysctl value as text up to its first zero byte; "?" when unreadable.
  static std::string sysctlString(const std::string& name);
  // "Strandle log " + the date as "yyyy-MM-dd HH.mm" + ".txt".
  static std::string exportFileName(base::Date date);
};

}  // namespace strandle
