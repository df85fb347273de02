// Stores replaced whole: a temporary name of their own, nothing left behind.

#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/plist.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Writes, replaces and cleans up files through the platform's atomic file functions, then looks at
// what is really on disk. Each test works in a new folder of its own, made in SetUp and removed
// with all its contents in TearDown. A test usually reads the target back for its contents and
// then asks othersThan for stray names, where an empty list means that no temporary file stayed
// behind.
class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "strandle-atomic-XXXXXX").string();
    // mkdtemp replaces the six X in place, so the string must be writable, and afterwards it holds
    // the real name of the folder.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  // Binary, so the bytes come back unchanged. A file that cannot be opened reads as empty text.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Everything in the folder but the names given.
  std::vector<std::string> othersThan(std::initializer_list<std::string> names) const {
    // The folder is listed in no fixed order, so a test that expects several names would have to
    // sort them first.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(names.begin(), names.end(), name) == names.end()) found.push_back(name);
    }
    return found;
  }

  fs::path folder_;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(writeFileAtomically(path("history.json"), "[1]"));
  ASSERT_TRUE(writeFileAtomically(path("history.json"), "[1, 2]"));
  EXPECT_EQ(read(path("history.json")), "[1, 2]");
  EXPECT_EQ(othersThan({"history.json"}), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, AnotherWritersTemporaryFileDoesNotStopAWrite) {
  // What a writer with a fixed temporary name would collide with: the
  // temporary file of another writer (here one that cannot be replaced).
  fs::create_directories(path("com.tarnell.Morvane.plist.tmp"));
  // Folders, because a plain file of that name could simply be overwritten and the collision would
  // go unnoticed.
  fs::create_directories(path("history.json.tmp"));

  // Property lists and plain text are both tried, each beside a blocked name of its own.
  ASSERT_TRUE(writePlistFile(path("com.tarnell.Morvane.plist"),
                             PlistValue(PlistDict{{"barHeight", PlistValue(80.0)}})));
  const auto stored = readPlistFile(path("com.tarnell.Morvane.plist"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->find("barHeight")->real(), 80.0);
  ASSERT_TRUE(writeFileAtomically(path("history.json"), "[]"));
  EXPECT_EQ(read(path("history.json")), "[]");
}

TEST_F(AtomicFileTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  fs::create_directories(path("taken"));  // a folder where the file should go
  EXPECT_FALSE(writeFileAtomically(path("taken"), "text"));
  EXPECT_TRUE(fs::is_directory(path("taken")));
  // The failed write also has to take away whatever temporary file it had made.
  EXPECT_EQ(othersThan({"taken"}), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, ANewFileNeverReplacesWhatIsThere) {
  ASSERT_TRUE(writeNewFileAtomically(path("log.txt"), "first"));
  // Unlike writeFileAtomically, this one reports failure when the name is taken.
  EXPECT_FALSE(writeNewFileAtomically(path("log.txt"), "second"));
  EXPECT_EQ(read(path("log.txt")), "first");
  EXPECT_EQ(othersThan({"log.txt"}), std::vector<std::string>{});
}

// Only the temporary files of writes of that very file go, and only plain files.
TEST_F(AtomicFileTest, LeftoversOfStoppedWritesAreRemovedAndNothingElse) {
  // A leftover is the file's exact name, ".tmp-" and six letters or digits. The near misses have
  // three, seven, or six with a hyphen among them, or belong to another file name.
  const std::vector<std::pair<std::string, bool>> files = {
      {"history.json.tmp-a1B2c3", false},
      {"history.json.tmp-ZZZZZZ", false},
      {"history.json", true},
      {"history.json.tmp-abc", true},
      {"history.json.tmp-abc-de", true},
      {"history.json.tmp-abcdefg", true},
      {"other.json.tmp-a1B2c3", true},
      {"xhistory.json.tmp-a1B2c3", true},
      {"history.json.broken", true},
  };
  for (const auto& [name, kept] : files) std::ofstream(path(name)) << name;
  // "Folder" and "Link01" also have six letters or digits, so only their kind keeps these two.
  fs::create_directory(path("history.json.tmp-Folder"));
  fs::create_symlink(path("history.json"), path("history.json.tmp-Link01"));

  // The two are a1B2c3 and ZZZZZZ.
  EXPECT_EQ(removeAtomicWriteLeftovers(path("history.json")), 2);
  for (const auto& [name, kept] : files) EXPECT_EQ(fs::exists(path(name)), kept) << name;
  EXPECT_TRUE(fs::is_directory(path("history.json.tmp-Folder")));
  // is_symlink looks at the link itself, not at the file it leads to.
  EXPECT_TRUE(fs::is_symlink(path("history.json.tmp-Link01")));
  // A folder that does not exist counts as nothing to remove.
  EXPECT_EQ(removeAtomicWriteLeftovers(path("missing/history.json")), 0);
}

}  // namespace
}  // namespace platform
