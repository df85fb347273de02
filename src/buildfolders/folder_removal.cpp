#include "buildfolders/folder_removal.h"

#include <string>

#include "platform/file_tree.h"

namespace fs = std::filesystem;

namespace strandle {

bool removeFolderTree(const fs::path& folder, const RemovalWatch& removed) {
  const fs::path path = folder.has_filename() ? folder : folder.parent_path();
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  // The file that has the scan list a build folder: what stays keeps it.
  return !platform::removeItem(path.string(), {.keptToLast = "info.plist", .removed = removed});
}

}  // namespace strandle
