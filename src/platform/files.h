#pragma once
// The user's files as the program finds them: the home folder and its
// standard folders (Downloads, Desktop, Documents, Application Support,
// Preferences, the Trash, Applications) and the names the file manager shows
// for them. The files themselves are real files in that home folder; read
// and write them with std::filesystem; what the Mac keeps beside a file's
// bytes (the dates it was added and created, its kind, its extended
// attributes, alias files) comes from here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/time.h"
#include "platform/plist.h"

namespace platform {

// The resource values a directory listing reads beyond the name, the type,
// the size and the content modification date, which it always reads.
struct ResourceKeys {
  bool addedToDirectoryDate = false;
  bool creationDate = false;
  bool localizedTypeDescription = false;
};

// One entry of a folder with its resource values (NSURL resource values).
struct FileResources {
  std::string name;  // the entry's last path component
  // False when the values could not be read: then every value below is absent.
  bool valuesRead = false;
  bool isDirectory = false;
  bool isRegularFile = false;
  bool isSymbolicLink = false;
  std::optional<std::int64_t> fileSize;
  std::optional<base::Date> contentModificationDate;
  std::optional<base::Date> creationDate;
  std::optional<base::Date> addedToDirectoryDate;
  std::string localizedTypeDescription;  // empty unless asked for
};

// Receives a folder's entries one at a time while a listing reads them, so
// that a long listing is kept once, in the receiver's own form. Called on
// the thread that lists.
class DirectoryVisitor {
 public:
  virtual ~DirectoryVisitor() = default;
  // About how many entries follow (a guess: more or fewer may come); once,
  // before the first.
  virtual void expectEntries(std::size_t count) { (void)count; }
  // One entry; its values are the receiver's to move out.
  virtual void visit(FileResources& entry) = 0;
};

enum class StandardFolder {
  home,
  desktop,
  documents,
  downloads,
  applicationSupport,
  preferences,
  trash,
  applications,        // ~/Applications
  systemApplications,  // /Applications, inside the simulated root
  library,
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::string homeDirectory() = 0;
  virtual std::string folder(StandardFolder folder) = 0;
  // The name the file manager shows for a path (an app bundle without ".app").
  virtual std::string displayName(const std::string& path) = 0;
  // The absolute "file://" URL string of a path (folders end in "/").
  virtual std::string fileURLString(const std::string& path) = 0;
  // fileExistsAtPath: whether anything is at an absolute path, inside the
  // home folder or elsewhere on the disk ("/etc/sudoers.d/...").
  virtual bool fileExists(const std::string& path) = 0;
  // The app bundle's information property list values, if it is one.
  virtual std::optional<std::string> bundleIdentifier(const std::string& bundlePath) = 0;
  // The bundle's information dictionary ("CFBundleShortVersionString", ...);
  // none when the path is no bundle.
  virtual std::optional<PlistDict> bundleInfo(const std::string& bundlePath) {
    (void)bundlePath;
    return std::nullopt;
  }

  // The "isVolume" resource value: whether the path is a mounted volume.
  virtual bool isVolume(const std::string& path) {
    (void)path;
    return false;
  }
  // trashItem: moves the item into the user's Trash; the error text when it
  // could not.
  virtual std::optional<std::string> trashItem(const std::string& path) {
    return "Cannot move \"" + path + "\" to the Trash.";
  }
  // contentsOfDirectoryAtURL:includingPropertiesForKeys: with hidden files
  // skipped: the folder's direct entries in the listing's order, each with
  // its values read once, handed to `visitor` as they are read. False, and
  // no entries, when the folder cannot be listed (missing, unreadable, not a
  // folder).
  virtual bool contentsOfDirectory(const std::string& folder, ResourceKeys keys,
                                   DirectoryVisitor& visitor) = 0;
  // NSURLDirectoryEntryCountKey: every entry, hidden ones included; none
  // when the folder cannot be read.
  virtual std::optional<std::int64_t> directoryEntryCount(const std::string& folder) = 0;

  // getxattr/setxattr/removexattr on a path, following links, at position 0.
  // Reading gives none when there is no such attribute or it cannot be read.
  virtual std::optional<PlistData> extendedAttribute(const std::string& path,
                                                     const std::string& name) = 0;
  virtual bool setExtendedAttribute(const std::string& path, const std::string& name,
                                    const PlistData& value) = 0;
  virtual bool removeExtendedAttribute(const std::string& path, const std::string& name) = 0;

  // Bookmark data of `target` made for an alias file, written to `aliasPath`
  // (writeBookmarkData). False when either step failed.
  virtual bool writeAliasFile(const std::string& target, const std::string& aliasPath) = 0;
};

}  // namespace platform
