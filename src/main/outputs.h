#pragma once
// The files a run writes besides the snapshots: the state dump, the log
// (one entry a line, as the exported log has it) and the layout dumps of
// the program's visible windows. Each throws OutputError naming the path
// when it cannot be written.

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "main/host_platform.h"

namespace strandle {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Before a run: whether a file or a folder of files can be written there
// (missing folders are made). Throws OutputError naming the path and why.
void checkOutputFile(const std::string& path);
void checkOutputFolder(const std::string& folder);

// "MM-dd HH:mm:ss.SSS [Category] message"
std::string formatLogLine(const base::LogEntry& entry);

void writeDump(const std::string& path, const nlohmann::json& dump);
void writeLog(const std::string& path, const std::deque<base::LogEntry>& entries);
// One "<kind>-<n>.txt" per visible window, n counting from 1 per kind, front
// to back. Returns the paths written.
std::vector<std::string> writeLayouts(const HostPlatform& host, const std::string& folder);

}  // namespace strandle
