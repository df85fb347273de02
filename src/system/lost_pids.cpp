/*
 * Finds a process id by matching an app's executable path against those of the running processes.
 * An app that reports its own id never touches the shared table; for the others, pid takes the
 * lock, rescans when the table is too old and looks the path up.
 */
#include "system/lost_pids.h"

#include <mutex>

#include "base/lock.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/valid_utf8.h"

namespace strandle {

namespace {

struct Table {
  base::UnfairLock lock;
  LostPIDs::Scan scan;
};

}  // namespace

std::string LostPIDs::repairedUTF8(std::string_view bytes) {
  return platform::validUTF8(bytes);
}

std::map<std::string, std::int32_t> LostPIDs::scan() {
  std::map<std::string, std::int32_t> table;
  auto& processes = platform::Platform::current().processes();
  for (const std::int32_t pid : processes.listAllPids()) {
    if (pid <= 0) continue;
    const auto path = processes.pidPath(pid);
    if (!path || path->empty()) continue;
    // Cut at the first NUL, since trailing bytes in the key would keep it from equalling the app's
    // path.
    const std::string_view bytes(
        path->data(), path->find('\0') == std::string::npos ? path->size() : path->find('\0'));
    table[repairedUTF8(bytes)] = pid;
  }
  return table;
}

std::int32_t LostPIDs::pid(const platform::RunningApplication& app) {
  if (app.processIdentifier() > 0) return app.processIdentifier();
  const auto executable = app.executableURL();
  if (!executable) return -1;
  Table& table = base::Scheduler::current().processShared<Table>();
  std::lock_guard guard(table.lock);
  const base::Date now = base::Date::now();
  // A process started after a scan 1.5 s old is not found until the next rebuild.
  if (!table.scan.time || now.timeIntervalSince(*table.scan.time).count() > kMaxAge) {
    table.scan.pids = scan();
    table.scan.time = now;
  }
  const auto it = table.scan.pids.find(*executable);
  return it == table.scan.pids.end() ? -1 : it->second;
}

}  // namespace strandle
