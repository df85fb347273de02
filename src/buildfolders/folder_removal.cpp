#include "buildfolders/folder_removal.h"

#include <string>

#include "platform/file_tree.h"
#include "platform/sha256.h"

namespace fs = std::filesystem;

namespace strandle {

namespace {

constexpr const char* kInfoName = "info.plist";
// A waiting name is the folder's name between a dot and this suffix ...
constexpr std::string_view kWaitingSuffix = ".info.plist.strandle-removal";
// ... or, for a name too long to carry it, the name's digest between a dot
// and this one, which no name of the first form ends in: the two forms
// never meet, and each names one folder.
constexpr std::string_view kDigestSuffix = ".info.plist.strandle-removal-sha256";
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
      {.keptToLast = kInfoName, .keptAside = infoWaitingName(name), .removed = removed});
}

std::string infoWaitingName(const std::string& folderName) {
  if (1 + folderName.size() + kWaitingSuffix.size() <= kNameMax)
    return "." + folderName + std::string(kWaitingSuffix);
  return "." + platform::sha256HexString(platform::sha256(folderName)) + std::string(kDigestSuffix);
}

}  // namespace strandle
