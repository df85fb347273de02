#include "system/lost_pids.h"

#include <mutex>

#include "base/lock.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "platform/processes.h"

namespace strandle {

namespace {

struct Table {
  base::UnfairLock lock;
  LostPIDs::Scan scan;
};

// The length of the valid UTF-8 sequence at the start of `s`, 0 when invalid.
std::size_t validSequence(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string LostPIDs::repairedUTF8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t n = validSequence(bytes);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      bytes.remove_prefix(1);
    } else {
      out.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
  }
  return out;
}

std::map<std::string, std::int32_t> LostPIDs::scan() {
  std::map<std::string, std::int32_t> table;
  auto& processes = platform::Platform::current().processes();
  for (const std::int32_t pid : processes.listAllPids()) {
    if (pid <= 0) continue;
    const auto path = processes.pidPath(pid);
    if (!path || path->empty()) continue;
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
  if (!table.scan.time || now.timeIntervalSince(*table.scan.time).count() > kMaxAge) {
    table.scan.pids = scan();
    table.scan.time = now;
  }
  const auto it = table.scan.pids.find(*executable);
  return it == table.scan.pids.end() ? -1 : it->second;
}

}  // namespace strandle
