#include "buildfolders/folder_removal.h"

#include <string>

#include "platform/file_tree.h"
#include "platform/sha256.h"

namespace fs = std::filesystem;

namespace strandle {

namespace {

constexpr const char* kInfoName = "info.plist";
constexpr const char* kSetAsideSuffix = ".info.plist.strandle-removal";
// The longest name a folder entry may have.
constexpr std::size_t kNameMax = 255;

}  // namespace

bool removeFolderTree(const fs::path& folder, const RemovalWatch& removed) {
  const fs::path path = folder.has_filename() ? folder : folder.parent_path();
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  // The file that has the scan list a build folder: what stays keeps it.
  return !platform::removeItem(
      path.string(),
      {.keptToLast = kInfoName, .keptAside = infoSetAside(path).string(), .removed = removed});
}

fs::path infoSetAside(const fs::path& folder) {
  const std::string name = folder.filename().string();
  const std::string aside = "." + name + kSetAsideSuffix;
  if (aside.size() <= kNameMax) return folder.parent_path() / aside;
  // A name too long to carry the suffix stands as its digest.
  return folder.parent_path() /
         ("." + platform::sha256HexString(platform::sha256(name)) + kSetAsideSuffix);
}

}  // namespace strandle
