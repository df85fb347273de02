#pragma once
// A simulated Mac with a fresh home folder on the virtual clock, and helpers
// that lay out DerivedData folders, projects, app bundles and images in it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "platform/plist.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "ui/bitmap.h"

namespace strandle {

namespace fs = std::filesystem;

class DerivedDataFixture : public testing::Test {
 protected:
  explicit DerivedDataFixture(const std::string& scenario = "{}")
      : mac_(sim::Scenario::parse(scenario)), installed_(mac_) {}

  fs::path home() const { return mac_.home(); }
  fs::path root() const { return home() / "Library/Developer/Xcode/DerivedData"; }

  // Runs everything due now: the scan, the sizes, the icons, the deletions.
  void settle() { scheduler_.advanceBy(base::Seconds(0.01)); }

  // A project file (a folder, as real ones are) under the home folder.
  std::string makeProject(const std::string& relative) {
    const fs::path path = home() / relative;
    fs::create_directories(path);
    return path.string();
  }
  // A DerivedData sub-folder recording `workspacePath`.
  fs::path makeFolder(const std::string& name, const std::string& workspacePath) {
    const fs::path folder = root() / name;
    fs::create_directories(folder);
    platform::writePlistFile((folder / "info.plist").string(),
                             platform::PlistDict{{"WorkspacePath", workspacePath}});
    return folder;
  }
  static void writeFile(const fs::path& path, std::size_t bytes, char fill = 'x') {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
  }
  static void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static void writePNG(const fs::path& path, int width, int height) {
    fs::create_directories(path.parent_path());
    ui::Bitmap::create(width, height).writePNG(path.string());
  }
  // Sets a modification date `minutes` after a fixed moment.
  static void touch(const fs::path& path, int minutes) {
    fs::last_write_time(path, fs::file_time_type(std::chrono::hours(24 * 365 * 50)) +
                                  std::chrono::minutes(minutes));
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac_;
  platform::ScopedPlatform installed_;
};

}  // namespace strandle
