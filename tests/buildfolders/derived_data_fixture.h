#pragma once
// A simulated Mac with a fresh home folder on the virtual clock, and helpers
// that lay out DerivedData folders, projects, app bundles and images in it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

  // `levels` nested folders of 100-character names inside `folder`, a
  // `bytes`-byte file in each of the deepest `filled`, and in the deepest a
  // link to `outside`. Made from descriptors, as its paths are longer than a
  // path may be. Gives the bytes its files and the link take on disk.
  static std::int64_t makeDeepTree(const fs::path& folder, int levels, int filled,
                                   std::size_t bytes, const fs::path& outside) {
    const std::string name(100, 'n');
    const std::string content(bytes, 'x');
    std::int64_t total = 0;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels && fd >= 0; ++level) {
      ::mkdirat(fd, name.c_str(), 0755);
      const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = inner;
      if (fd < 0 || level < levels - filled) continue;
      const int file = ::openat(fd, "object.o", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (file < 0) continue;
      if (::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size())) {
        ::fsync(file);
        struct stat info {};
        ::fstat(file, &info);
        total += static_cast<std::int64_t>(info.st_blocks) * 512;
      }
      ::close(file);
    }
    if (fd >= 0) {
      struct stat info {};
      if (::symlinkat(outside.c_str(), fd, "outside") == 0 &&
          ::fstatat(fd, "outside", &info, AT_SYMLINK_NOFOLLOW) == 0)
        total += static_cast<std::int64_t>(info.st_blocks) * 512;
      ::close(fd);
    }
    return total;
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac_;
  platform::ScopedPlatform installed_;
};

}  // namespace strandle
