// A folder's URL with an entry appended is the URL of the entry's path:
// the same escapes, one slash between, a trailing one for a folder.

#include <gtest/gtest.h>

#include <string>

#include "files/file_url.h"

namespace strandle {
namespace {

TEST(FileURLTest, AppendingEscapesAsAPathDoes) {
  struct Case {
    const char* folder;
    const char* name;
    bool isDirectory;
  };
  const Case cases[] = {
      {"/Users/me/Downloads", "plain-name_1.txt", false},
      {"/Users/me/Downloads", "My Report 100%.pdf", false},
      {"/Users/me/Down loads", "\u00C4pfel & Birnen", true},
      {"/", "a?b#c", false},
  };
  for (const Case& c : cases) {
    const std::string folder = c.folder;
    const std::string path = folder == "/" ? folder + c.name : folder + "/" + c.name;
    for (const bool folderHasSlash : {false, true}) {
      const FileURL base = FileURL::fromPath(folder, folderHasSlash);
      EXPECT_EQ(base.appending(c.name, c.isDirectory), FileURL::fromPath(path, c.isDirectory))
          << folder << " + " << c.name;
    }
  }
  EXPECT_EQ(FileURL::fromPath("/a b").appending("c\xff").absoluteString, "file:///a%20b/c%FF");
  EXPECT_EQ(FileURL::fromPath("/a b").appending("c\xff").path(), "/a b/c\xff");
}

// One maker for many names of a folder: each URL is the one the path
// gives, whatever names came before (a long one grows the room, a short one
// after it keeps nothing of it).
TEST(FileURLTest, EntryURLsMatchTheirPathsFromNameToName) {
  const std::string folder = "/Users/me/Down loads";
  EntryURLs urls(FileURL::fromPath(folder, true));
  const std::string names[] = {"a",          std::string(300, '%'), "b c",
                               "\u00C4pfel", std::string(900, 'x'), "z"};
  for (const std::string& name : names)
    for (const bool isDirectory : {false, true})
      EXPECT_EQ(urls(name, isDirectory), FileURL::fromPath(folder + "/" + name, isDirectory))
          << name.substr(0, 10) << (isDirectory ? "/" : "");
}

}  // namespace
}  // namespace strandle
