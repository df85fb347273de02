/*
 * Writes the text results of a run and finds out beforehand whether they can be written. The two
 * check functions make missing folders and try them with a short-lived file, so that a bad path
 * shows up before the run and not after it. The writers build their text in memory and pass it to
 * writeText; a failure there becomes an OutputError with the path.
 */
#include "main/outputs.h"

#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/json_text.h"
#include "ui/window.h"

namespace strandle {

namespace fs = std::filesystem;

namespace {

// An error is passed over here, since opening the file in writeText then fails and reports it.
void makeParent(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) fs::create_directories(parent, ec);
}

void writeText(const std::string& path, const std::string& text) {
  makeParent(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes what is still buffered, so a full disk may show only now; the stream is tested
  // after it.
  out.close();
  if (!out) throw OutputError(fmt::format("{}: cannot be written", path));
}

[[noreturn]] void cannotWrite(const std::string& path, const std::string& why) {
  throw OutputError(fmt::format("{}: cannot be written: {}", path, why));
}

// Makes a file of its own in `folder` and removes it again.
void probeFolder(const std::string& folder, const std::string& path) {
  // mkstemp replaces the X's in place with a name not yet in use, so the string must be writable
  // and no existing file is touched.
  std::string probe = (fs::path(folder) / ".strandle-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) cannotWrite(path, std::strerror(errno));
  ::close(fd);
  ::unlink(probe.c_str());
}

// `path` is what the message names, which may be a file inside `folder`. An empty folder means the
// current one.
void makeFolder(const fs::path& folder, const std::string& path) {
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (ec) cannotWrite(path, ec.message());
  if (!folder.empty() && !fs::is_directory(folder, ec)) cannotWrite(path, "not in a folder");
}

}  // namespace

void checkOutputFile(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  makeFolder(parent, path);
  std::error_code ec;
  if (fs::is_directory(path, ec)) cannotWrite(path, "it is a folder");
  // Tested with access, which leaves the contents of an existing file alone.
  if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
    cannotWrite(path, std::strerror(errno));
  probeFolder(parent.empty() ? "." : parent.string(), path);
}

void checkOutputFolder(const std::string& folder) {
  makeFolder(folder, folder);
  probeFolder(folder, folder);
}

// Line breaks in the message become spaces, so "\r\n" turns into two.
std::string formatLogLine(const base::LogEntry& entry) {
  std::string message = entry.message;
  // One entry, one line.
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  return fmt::format("{} [{}] {}", base::formatLogStamp(entry.date), entry.category, message);
}

void writeDump(const std::string& path, const nlohmann::json& dump) {
  writeText(path, platform::jsonText(dump, 2) + "\n");
}

void writeLog(const std::string& path, const std::deque<base::LogEntry>& entries) {
  std::string text;
  for (const auto& e : entries) text += formatLogLine(e) + "\n";
  writeText(path, text);
}

std::vector<std::string> writeLayouts(const HostPlatform& host, const std::string& folder) {
  std::vector<std::string> written;
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::map<std::string, int> counts;
  for (const auto& w : host.visibleWindows()) {
    const auto* window = dynamic_cast<const ui::Window*>(w.window);
    // Other kinds of window are passed over and use up no number.
    if (!window) continue;
    std::string kind = w.state.kind.empty() ? "window" : w.state.kind;
    for (char& c : kind)
      if (c == '/' || c == '\\') c = '_';
    // Counted after the slashes are replaced, so the kinds "a/b" and "a_b" share one count and
    // give a_b-1.txt and a_b-2.txt instead of overwriting each other.
    const std::string path =
        (fs::path(folder) / fmt::format("{}-{}.txt", kind, ++counts[kind])).string();
    writeText(path, window->layoutDump());
    written.push_back(path);
  }
  return written;
}

}  // namespace strandle
