// The DerivedData model's file work: where the folder is, listing and reading
// its entries, measuring a folder, and deleting folders without ever leaving
// the DerivedData folder. Runs on any thread and touches no model.

#include <sys/stat.h>

#include <algorithm>

#include "buildfolders/derived_data.h"
#include "buildfolders/file_helpers.h"
#include "buildfolders/folder_removal.h"
#include "buildfolders/folder_walk.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/natural_order.h"
#include "platform/platform.h"
#include "platform/plist.h"
#include "platform/preferences.h"
#include "system/diagnostics.h"

namespace fs = std::filesystem;

namespace strandle {

namespace {

constexpr const char* kXcodeDomain = "com.apple.dt.Xcode";
constexpr const char* kCustomLocationKey = "IDECustomDerivedDataLocation";
constexpr const char* kDefaultLocation = "Library/Developer/Xcode/DerivedData";
constexpr const char* kInfoPlist = "info.plist";

// A leading "~" or "~/" stands for the home folder; "~user" is left alone,
// as there is no other user here.
std::string expandingTilde(const std::string& path, const std::string& home) {
  if (path == "~") return home;
  if (path.rfind("~/", 0) == 0) return home + path.substr(1);
  return path;
}

// The path as written, less trailing slashes ("/" stays).
fs::path withoutTrailingSlash(const fs::path& path) {
  std::string s = path.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return fs::path(s);
}

// Whether `path` is where a volume is mounted: it lies on another device
// than the folder that holds it.
bool isVolumeRoot(const fs::path& path) {
  struct stat self {};
  struct stat parent {};
  if (::stat(path.c_str(), &self) != 0 || ::stat(path.parent_path().c_str(), &parent) != 0)
    return false;
  return self.st_dev != parent.st_dev;
}

// The folder's "info.plist", read inside the folder; where it has none, the
// one that a removal of the folder, cut short or raced, left waiting beside
// it, read as it reads inside the folder: a link there leads where it led
// from the folder. Both by names from the open DerivedData folder and the
// open folder, so that a waiting place whose path would be too long is
// read too.
std::optional<platform::PlistValue> readInfo(const fs::path& folder) {
  const fs::path above = folder.parent_path();
  const platform::Descriptor holder =
      platform::Descriptor::openPlace(above.empty() ? "." : above.c_str());
  const std::string name = folder.filename().string();
  const platform::Descriptor inside = holder.openChildPlace(name.c_str());
  if (!inside) return std::nullopt;
  if (inside.hasEntry(kInfoPlist)) return platform::readPlistFileAt(inside.get(), kInfoPlist);
  const std::string waiting = infoWaitingName(name);
  if (const auto target = holder.linkTarget(waiting.c_str()))
    return platform::readPlistFileAt(inside.get(), *target);
  return platform::readPlistFileAt(holder.get(), waiting);
}

}  // namespace

std::optional<std::string> DerivedData::unsafeLocationReason(const URL& path, const URL& home) {
  if (!path.is_absolute()) return "not an absolute path";
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  if (ec || !fs::is_directory(real, ec)) return "no folder there";
  if (real == real.root_path()) return "the root folder";
  const fs::path realHome = fs::weakly_canonical(home, ec);
  if (!ec) {
    // The home folder or a folder holding it: every file of the user's lies below.
    auto homePart = realHome.begin();
    auto part = real.begin();
    while (part != real.end() && homePart != realHome.end() && *part == *homePart) {
      ++part;
      ++homePart;
    }
    if (part == real.end()) return "the home folder or a folder holding it";
  }
  if (isVolumeRoot(real)) return "the root of a volume";
  return std::nullopt;
}

DerivedData::URL DerivedData::location() {
  auto& platform = platform::Platform::current();
  const std::string home = platform.fileSystem().homeDirectory();
  const platform::UserDefaults xcode(platform.preferences(), kXcodeDomain);
  if (const auto custom = xcode.string(kCustomLocationKey))
    return files::normalFolder(URL(expandingTilde(*custom, home)));
  return URL(home) / kDefaultLocation;
}

std::optional<DerivedData::URL> DerivedData::safeLocation() {
  const URL path = location();
  const URL home(platform::Platform::current().fileSystem().homeDirectory());
  // Every folder directly inside this one may be deleted: a location that
  // holds the user's own files must never become it, and no other folder
  // stands in for a refused one.
  const auto reason = unsafeLocationReason(path, home);
  if (!reason) return path;
  // A missing folder (nothing built yet, an unplugged disk) simply lists nothing.
  std::error_code ec;
  if (path.is_absolute() && !fs::exists(path, ec)) return std::nullopt;
  Diagnostics::log("DerivedData location \"" + path.string() + "\" refused (" + *reason +
                   "); listing nothing");
  return std::nullopt;
}

std::vector<DerivedDataFolder> DerivedData::scan() {
  const auto root = safeLocation();
  return root ? scan(*root) : std::vector<DerivedDataFolder>{};
}

std::vector<DerivedDataFolder> DerivedData::scan(const URL& root) {
  std::vector<DerivedDataFolder> out;
  for (const fs::directory_entry& entry : files::listingEntries(root))
    if (auto folder = readFolder(entry)) out.push_back(std::move(*folder));
  sortFolders(out);
  return out;
}

std::optional<DerivedDataFolder> DerivedData::readFolder(const fs::directory_entry& listed) {
  // The entry itself, not what a link points to: a link is never a folder here.
  std::error_code ec;
  if (listed.is_symlink(ec) || ec || !listed.is_directory(ec) || ec) return std::nullopt;
  const URL& entry = listed.path();
  if (entry.filename() == kModuleCacheName)
    return DerivedDataFolder{entry, std::nullopt, "Module Cache", false};
  const auto info = readInfo(entry);
  if (!info || !info->isDict()) return std::nullopt;
  const platform::PlistValue* workspace = info->find("WorkspacePath");
  if (!workspace || !workspace->isString()) return std::nullopt;
  const std::string path = *workspace->string();
  const bool exists = !path.empty() && fs::exists(fs::path(path), ec);
  return DerivedDataFolder{entry, path,
                           files::deletingPathExtension(files::lastPathComponent(path)), !exists};
}

void DerivedData::sortFolders(std::vector<DerivedDataFolder>& folders) {
  std::stable_sort(folders.begin(), folders.end(),
                   [](const DerivedDataFolder& a, const DerivedDataFolder& b) {
                     if (a.projectPath.has_value() != b.projectPath.has_value())
                       return a.projectPath.has_value();
                     return platform::localizedStandardCompare(a.name, b.name) < 0;
                   });
}

std::int64_t DerivedData::folderSize(const URL& folder) {
  return measureFolder(folder);
}

bool DerivedData::isDeletable(const URL& url, const URL& root) {
  // Exactly one name below the root, as the listing made it: no "." or ".."
  // and no deeper path, whatever lies on disk.
  const URL item = withoutTrailingSlash(url);
  const URL folder = withoutTrailingSlash(root);
  if (item.empty() || folder.empty() || item.parent_path() != folder) return false;
  const std::string name = item.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  // A link is never deleted: it might lead anywhere.
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(item, ec);
  return !ec && fs::is_directory(status);
}

std::vector<DerivedData::URL> DerivedData::removeFolders(const std::vector<URL>& urls,
                                                         const URL& root) {
  std::vector<URL> remaining;
  for (const URL& url : urls)
    if (isDeletable(url, root) && !removeFolder(url)) remaining.push_back(url);
  return remaining;
}

bool DerivedData::removeFolder(const URL& url, const std::function<void()>& removed) {
  const URL folder = withoutTrailingSlash(url);
  // Each folder opened from the one above it, a link removed as a link, a
  // few descriptors held whatever the depth, the info file last and, while
  // the folder itself goes, waiting beside it.
  removeFolderTree(folder, removed);
  // Whatever is left of it, the folder is still there; it is listed again
  // only when the scan reads it still.
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return true;
  const bool listed = readFolder(fs::directory_entry(folder, ec)).has_value();
  Diagnostics::log("DerivedData folder \"" + url.string() + "\" not deleted whole; " +
                   (listed ? "it is listed again"
                           : "it has no readable info.plist left, so it is not listed again"));
  return false;
}

}  // namespace strandle
