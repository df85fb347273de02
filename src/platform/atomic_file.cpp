#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// mkstemp's six characters: letters and digits only.
bool isTemporarySuffix(std::string_view suffix) {
  if (suffix.size() != 6) return false;
  for (const char c : suffix)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Writes `bytes` to a temporary file beside `path` and puts it in place,
// replacing what is there or (without `replace`) only where nothing is.
bool writeThroughTemporary(const std::string& path, std::string_view bytes, bool replace) {
  const fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The random suffix keeps writers apart; the file is only the owner's (0600).
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // A hard link fails on an existing name, where a rename would replace it.
  const bool placed = written && closed &&
                      (replace ? ::rename(temporary.c_str(), path.c_str()) == 0
                               : ::link(temporary.c_str(), path.c_str()) == 0);
  if (!placed || !replace) ::unlink(temporary.c_str());
  return placed;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
  return writeThroughTemporary(path, bytes, true);
}

bool writeNewFileAtomically(const std::string& path, std::string_view bytes) {
  return writeThroughTemporary(path, bytes, false);
}

int removeAtomicWriteLeftovers(const std::string& path) {
  const fs::path target(path);
  const std::string prefix = target.filename().string() + ".tmp-";
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  std::vector<fs::path> leftovers;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!isTemporarySuffix(std::string_view(name).substr(prefix.size()))) continue;
    // A link or a folder of that name is not one of ours.
    if (!fs::is_regular_file(entry.symlink_status(ec)) || ec) continue;
    leftovers.push_back(entry.path());
  }
  int removed = 0;
  for (const fs::path& leftover : leftovers) removed += fs::remove(leftover, ec) && !ec;
  return removed;
}

}  // namespace platform
