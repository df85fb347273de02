// The simulated Mac's Trash and volumes: an item of the home folder moves
// into ".Trash" (under a new name when one is taken, as the Finder does);
// anything else cannot be moved. Volumes are the mount points a test or a
// scenario mounted; ejecting one unmounts it.

#include <filesystem>

#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

namespace fs = std::filesystem;

bool SimFileSystem::isVolume(const std::string& path) {
  std::string normal = fs::path(path).lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return volumes.count(normal) != 0;
}

std::optional<std::string> SimFileSystem::trashItem(const std::string& path) {
  const fs::path item = fs::path(path).lexically_normal();
  const fs::path home = fs::path(mac_.home_).lexically_normal();
  const fs::path trash = home / ".Trash";
  const auto [h, _] = std::mismatch(home.begin(), home.end(), item.begin(), item.end());
  std::error_code ec;
  if (h != home.end() || !fs::exists(item, ec) || item == home || item == trash)
    return "\"" + item.filename().string() + "\" couldn't be moved to the Trash.";
  fs::create_directories(trash, ec);
  fs::path target = trash / item.filename();
  for (int n = 2; fs::exists(target, ec); ++n)
    target = trash / (item.stem().string() + " " + std::to_string(n) + item.extension().string());
  fs::rename(item, target, ec);
  if (ec) return "\"" + item.filename().string() + "\" couldn't be moved to the Trash.";
  trashed.emplace_back(item.string(), target.string());
  return std::nullopt;
}

std::optional<std::string> SimWorkspace::unmountAndEjectDevice(const std::string& path) {
  auto& files = static_cast<SimFileSystem&>(mac_.fileSystem());
  if (!files.isVolume(path)) return "\"" + path + "\" is not a volume that can be ejected.";
  std::string normal = fs::path(path).lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  files.volumes.erase(normal);
  ejected.push_back(normal);
  return std::nullopt;
}

}  // namespace sim
