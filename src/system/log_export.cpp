// The exported log: a support report, the caller's lines and the program's
// unified-log entries of the last day, in one text file under Application
// Support, shown selected in the Finder. Dates are written by plain date
// formatters, in the user's time zone and locale.

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/log.h"
#include "base/main_thread.h"
#include "base/scheduler.h"
#include "platform/accessibility.h"
#include "platform/atomic_file.h"
#include "platform/date_formatter.h"
#include "platform/files.h"
#include "platform/log_store.h"
#include "platform/platform.h"
#include "platform/system_info.h"
#include "platform/valid_utf8.h"
#include "platform/window_server.h"
#include "stores/app_version.h"
#include "system/diagnostics.h"

namespace strandle {

namespace fs = std::filesystem;

namespace {

// The separator goes only between parts: an empty list gives an empty string, and a single part
// comes back unchanged.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// Wraps the blocking log read in a task so that exportLog can run it detached. The period is
// counted back from the moment this body runs.
base::Task<std::vector<std::string>> readLastDay() {
  co_return Diagnostics::readLog(
      base::Date::now().adding(base::Seconds(-Diagnostics::kExportPeriod)));
}

}  // namespace

// The name goes down to the minute, so exports at 14:05:09 and 14:05:50 share "14.05". Dots stand
// between hours and minutes because the Finder does not accept a colon in a file name.
std::string Diagnostics::exportFileName(base::Date date) {
  const platform::DateFormatter formatter("yyyy-MM-dd HH.mm");
  return "Strandle log " + formatter.string(date) + ".txt";
}

std::string Diagnostics::sysctlString(const std::string& name) {
  const auto value = platform::Platform::current().systemInfo().sysctlByName(name);
  if (!value || value->empty()) return "?";
  // sysctl strings end in a NUL byte, which would otherwise land in the text file. Without one,
  // find gives npos and substr keeps the whole value.
  return platform::validUTF8(value->substr(0, value->find('\0')));
}

// Gives nothing when the bundle has no readable info, lacks the key or holds something other than
// a string there; describeApp then shows the name alone.
std::optional<std::string> Diagnostics::bundleVersion(const std::string& bundlePath) {
  const auto info = platform::Platform::current().fileSystem().bundleInfo(bundlePath);
  if (!info) return std::nullopt;
  const auto it = info->find("CFBundleShortVersionString");
  if (it == info->end() || !it->second.isString()) return std::nullopt;
  return *it->second.string();
}

std::string Diagnostics::describeScreen(const platform::Screen& screen) {
  // The casts cut off fractions rather than round, so a scale of 2.0 prints as 2 and a width of
  // 1512.5 as 1512.
  return fmt::format("{}×{} pt @{}x {} Hz", static_cast<long long>(screen.frame.width()),
                     static_cast<long long>(screen.frame.height()),
                     static_cast<long long>(screen.backingScaleFactor),
                     screen.maximumFramesPerSecond);
}

std::string Diagnostics::describeApp(const platform::RunningApplication& app) {
  std::string text = app.localizedName().value_or("?");
  if (const auto url = app.bundleURL())
    if (const auto version = bundleVersion(*url)) text += " " + *version;
  return text;
}

std::vector<std::string> Diagnostics::supportReport() {
  expectMainThread("Diagnostics.supportReport");
  auto& mac = platform::Platform::current();
  std::vector<std::string> screens;
  for (const auto& screen : mac.screens().screens()) screens.push_back(describeScreen(screen));
  std::vector<std::string> apps;
  // The regular policy is that of apps with a Dock icon; background agents and menu bar helpers
  // stay out of the list.
  for (const auto& app : mac.workspace().runningApplications())
    if (app && app->activationPolicy() == platform::ActivationPolicy::regular)
      apps.push_back(describeApp(*app));
  // Each element becomes one line of the file. Shifting the memory size by 30 divides bytes by
  // 1024³ and drops the rest: 17179869184 gives 16.
  return {
      fmt::format("Strandle {} on macOS {}, {}, {}, {} GB", appVersionString(),
                  mac.systemInfo().operatingSystemVersionString(), sysctlString("hw.model"),
                  sysctlString("machdep.cpu.brand_string"),
                  mac.systemInfo().physicalMemory() >> 30),
      "Displays: " + joined(screens, "; "),
      fmt::format("Accessibility {}, Screen Recording {}",
                  mac.accessibility().isProcessTrusted() ? "on" : "off",
                  mac.windowServer().preflightScreenCaptureAccess() ? "on" : "off"),
      fmt::format("Strandle used {} s of CPU since it started; memory {} MB",
                  static_cast<long long>(cpuSeconds()), memoryFootprintMB()),
      "Apps open: " + joined(apps, ", "),
  };
}

std::vector<std::string> Diagnostics::readLog(base::Date since) {
  std::vector<base::LogEntry> entries;
  try {
    entries = platform::Platform::current().logStore().entries(since);
  } catch (const std::exception& e) {
    // The failure becomes the only log line, so the export still goes ahead with the support
    // report and shows why the log is absent.
    return {std::string("Could not read the log: ") + e.what()};
  }
  const platform::DateFormatter stamp("MM-dd HH:mm:ss.SSS");
  std::vector<std::string> lines;
  for (const auto& entry : entries) {
    // Entries logged under another subsystem are dropped; the rest keep the order in which the
    // store gave them.
    if (entry.subsystem != kSubsystem) continue;
    lines.push_back(stamp.string(entry.date) + " [" + entry.category + "] " + entry.message);
  }
  return lines;
}

base::Task<void> Diagnostics::exportLog(std::vector<std::string> extraLines) {
  expectMainThread("Diagnostics.exportLog");
  // Collected before the co_await, because supportReport must run on the main thread.
  std::vector<std::string> lines = supportReport();
  lines.insert(lines.end(), extraLines.begin(), extraLines.end());
  // Reading a day of entries can take long, so it runs as a detached task and the main thread
  // stays free while this coroutine waits.
  const auto read = base::detached(base::QoS::userInitiated, readLastDay());
  const std::vector<std::string> log = co_await read.value();

  auto& mac = platform::Platform::current();
  const fs::path folder =
      fs::path(mac.fileSystem().folder(platform::StandardFolder::applicationSupport)) / "Morvane" /
      "Logs";
  // A folder that already exists is not an error. The code is not looked at, since the write below
  // decides whether the export succeeds.
  std::error_code ec;
  fs::create_directories(folder, ec);
  // An empty line separates the report and the caller's lines from the log.
  lines.emplace_back();
  lines.insert(lines.end(), log.begin(), log.end());
  // A second export in the same minute replaces the first: the same report
  // and the log up to a moment later. The new file is put in place in one
  // step, so a write that fails leaves the earlier one as it was.
  const fs::path file = folder / exportFileName(base::Date::now());
  // The Finder is asked to show the file only once it is in place; after a failed write nothing is
  // opened.
  if (!platform::writeFileAtomically(file.string(), joined(lines, "\n"))) co_return;
  mac.workspace().activateFileViewerSelecting({file.string()});
}

}  // namespace strandle
