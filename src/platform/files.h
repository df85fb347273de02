#pragma once
// The user's files as the program finds them: the home folder and its
// standard folders (Downloads, Desktop, Documents, Application Support,
// Preferences, the Trash, Applications) and the names the file manager shows
// for them. The files themselves are real files in that home folder; read
// and write them with std::filesystem.

#include <optional>
#include <string>

#include "platform/plist.h"

namespace platform {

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
};

}  // namespace platform
