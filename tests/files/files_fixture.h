#pragma once
// A simulated Mac on a virtual clock whose home folder holds real files the
// tests make: plain files of a given size, folders, and the dates the Mac
// keeps (content modification through the file system, creation and
// "added to folder" through the simulator's own attributes).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "sim/services.h"

namespace strandle {

namespace fs = std::filesystem;

class FilesTest : public testing::Test {
 protected:
  FilesTest() : mac_(sim::Scenario::parse("{}")), installed_(mac_) {}

  std::string home() const { return mac_.home(); }
  // A folder under the home folder, made with its parents.
  std::string makeFolder(const std::string& relative) {
    const std::string path = home() + "/" + relative;
    fs::create_directories(path);
    return path;
  }
  // A file of `size` bytes under the home folder.
  std::string makeFile(const std::string& relative, std::size_t size = 3) {
    const std::string path = home() + "/" + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path;
  }
  static void setModified(const std::string& path, base::Date date) {
    const double unix = date.unixTime();
    timespec times[2];
    for (auto& t : times) {
      t.tv_sec = static_cast<time_t>(unix);
      t.tv_nsec = static_cast<long>((unix - static_cast<double>(t.tv_sec)) * 1e9);
    }
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  static void setCreated(const std::string& path, base::Date date) {
    sim::SimFileSystem::setSimulatedDate(path, sim::SimFileSystem::kCreationDateAttribute, date);
  }
  static void setAdded(const std::string& path, base::Date date) {
    sim::SimFileSystem::setSimulatedDate(path, sim::SimFileSystem::kAddedDateAttribute, date);
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac_;
  platform::ScopedPlatform installed_;
};

}  // namespace strandle
