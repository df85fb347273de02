#include "main/outputs.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "ui/window.h"

namespace strandle {

namespace fs = std::filesystem;

namespace {

void makeParent(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) fs::create_directories(parent, ec);
}

void writeText(const std::string& path, const std::string& text) {
  makeParent(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw OutputError(fmt::format("{}: cannot be written", path));
}

}  // namespace

std::string formatLogLine(const base::LogEntry& entry) {
  std::string message = entry.message;
  // One entry, one line.
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  return fmt::format("{} [{}] {}", base::formatLogStamp(entry.date), entry.category, message);
}

void writeDump(const std::string& path, const nlohmann::json& dump) {
  writeText(path, dump.dump(2) + "\n");
}

void writeLog(const std::string& path, const std::vector<base::LogEntry>& entries) {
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
    if (!window) continue;
    std::string kind = w.state.kind.empty() ? "window" : w.state.kind;
    for (char& c : kind)
      if (c == '/' || c == '\\') c = '_';
    const std::string path =
        (fs::path(folder) / fmt::format("{}-{}.txt", kind, ++counts[kind])).string();
    writeText(path, window->layoutDump());
    written.push_back(path);
  }
  return written;
}

}  // namespace strandle
