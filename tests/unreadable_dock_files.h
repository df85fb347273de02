#pragma once
// The ways the Dock's preferences file can be there and still not be read:
// a folder in its place, bytes that are no property list, a list nested one
// level past what a read takes, and a link to a folder or to such bytes.
// Each row makes its file at a path, for the tests of what reads the Dock's
// pinned apps; `dockListNested` also makes the readable list one level
// shallower, and `linksToNoFile` the links that hold no file at all.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/read_bounds.h"

namespace strandle::testing_support {

// A text list whose "persistent-apps" holds a tile of Safari, beside a key
// whose arrays bring the list to `depth` arrays and dictionaries one inside
// another, the root dictionary counted.
inline std::string dockListNested(std::uint64_t depth) {
  std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>persistent-apps</key><array>"
      "<dict><key>tile-data</key><dict><key>bundle-identifier</key><string>com.apple.Safari"
      "</string></dict></dict></array><key>deep</key>";
  for (std::uint64_t i = 1; i < depth; ++i) xml += "<array>";
  for (std::uint64_t i = 1; i < depth; ++i) xml += "</array>";
  return xml + "</dict></plist>";
}

struct UnreadableDockFile {
  const char* name;
  // Puts the file at `path`, in place of whatever is there.
  void (*make)(const std::string& path);
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::remove_all(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A link at `path` to `make`'s file beside it.
inline void makeLinkTo(const std::string& path, void (*make)(const std::string&)) {
  const std::string target = path + ".target";
  std::filesystem::remove_all(path);
  make(target);
  std::filesystem::create_symlink(std::filesystem::path(target).filename(), path);
}

// A link at `path` to a name beside it that does not exist.
inline void makeLinkToNothing(const std::string& path) {
  std::filesystem::remove_all(path);
  std::filesystem::create_symlink(std::filesystem::path(path).filename().string() + ".gone", path);
}

// A link at `path` to itself.
inline void makeLinkToItself(const std::string& path) {
  std::filesystem::remove_all(path);
  std::filesystem::create_symlink(std::filesystem::path(path).filename(), path);
}

// A link at `path` to a link beside it that leads back to `path`.
inline void makeLinksToEachOther(const std::string& path) {
  const std::string other = path + ".other";
  std::filesystem::remove_all(path);
  std::filesystem::remove_all(other);
  std::filesystem::create_symlink(std::filesystem::path(other).filename(), path);
  std::filesystem::create_symlink(std::filesystem::path(path).filename(), other);
}

// The links that lead to no file at all: to nothing, or round in a loop.
// Each holds no list, as a missing file holds none.
inline const std::vector<UnreadableDockFile>& linksToNoFile() {
  static const std::vector<UnreadableDockFile> kLinks = {
      {"ALinkToNothing", makeLinkToNothing},
      {"ALinkToItself", makeLinkToItself},
      {"TwoLinksToEachOther", makeLinksToEachOther},
  };
  return kLinks;
}

inline void makeFolder(const std::string& path) {
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

inline void makeBytesThatAreNoList(const std::string& path) {
  writeBytes(path, "not a property list");
}

inline const std::vector<UnreadableDockFile>& unreadableDockFiles() {
  static const std::vector<UnreadableDockFile> kFiles = {
      {"AFolder", makeFolder},
      {"BytesThatAreNoList", makeBytesThatAreNoList},
      {"AListNestedPastTheBound",
       [](const std::string& path) {
         writeBytes(path, dockListNested(platform::kMostNesting + 1));
       }},
      {"ALinkToAFolder", [](const std::string& path) { makeLinkTo(path, makeFolder); }},
      {"ALinkToBytesThatAreNoList",
       [](const std::string& path) { makeLinkTo(path, makeBytesThatAreNoList); }},
  };
  return kFiles;
}

}  // namespace strandle::testing_support
