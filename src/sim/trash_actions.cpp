// The simulated Mac's Trash and volumes: an item of the home folder moves
// into ".Trash" (under a new name when one is taken, as the Finder does);
// anything else cannot be moved. The workspace's recycle moves items the
// same way, through `trashItem`. Volumes are the mount points a test or a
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
  // "folder/" names the folder itself.
  const auto normal = [](const std::string& p) {
    const fs::path n = fs::path(p).lexically_normal();
    return n.has_filename() ? n : n.parent_path();
  };
  const fs::path item = normal(path);
  const fs::path home = normal(mac_.home_);
  const fs::path trash = home / ".Trash";
  const std::string refused =
      "\"" + item.filename().string() + "\" couldn't be moved to the Trash.";
  std::error_code ec;
  // The link itself goes to the Trash, also when what it names is gone.
  if (!fs::exists(fs::symlink_status(item, ec)))
    return "The file \"" + item.filename().string() + "\" doesn't exist.";
  // Where the item really lies: its folder with every link resolved (a
  // linked folder of the home may lead outside it); the item itself is
  // not followed, since a link goes to the Trash as the link.
  const fs::path realHome = fs::weakly_canonical(home, ec);
  const fs::path realItem = fs::weakly_canonical(item.parent_path(), ec) / item.filename();
  const auto [h, _] =
      std::mismatch(realHome.begin(), realHome.end(), realItem.begin(), realItem.end());
  if (ec || h != realHome.end() || realItem == realHome || realItem == realHome / ".Trash")
    return refused;
  fs::create_directories(trash, ec);
  // A name already in the Trash gets a number, as the Finder does.
  fs::path target = trash / item.filename();
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n)
    target = trash / (item.stem().string() + " " + std::to_string(n) + item.extension().string());
  fs::rename(item, target, ec);
  if (ec) return refused;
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
