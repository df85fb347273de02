// The simulated Trash: a file moved there by a drop (the file system's
// trashItem) and one moved by a menu (the workspace's recycle) go the same
// way, into ".Trash" under a numbered name when theirs is taken, and both
// refuse the same things.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/all.h"
#include "sim/services.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

class TrashTest : public SimTest {
 protected:
  void SetUp() override {
    load(R"({"files": {"Documents/a.txt": {"size": 1}, "Desktop/a.txt": {"size": 2},
                       "Downloads/a.txt": {"size": 3}, ".Trash/a.txt": {"size": 4}}})");
  }
  SimFileSystem& files() {
    return static_cast<SimFileSystem&>(platform::Platform::current().fileSystem());
  }
  SimWorkspace& workspace() {
    return static_cast<SimWorkspace&>(platform::Platform::current().workspace());
  }
  // Recycles one path and waits for the answer.
  std::optional<std::string> recycle(const std::string& path) {
    std::optional<std::optional<std::string>> answer;
    workspace().recycle({path}, [&](std::optional<std::string> error) { answer = error; });
    scheduler_.advanceBy(base::Seconds(0.1));
    EXPECT_TRUE(answer.has_value());
    return answer.value_or("no answer");
  }
  std::string home(const std::string& path) { return mac_->homePath(path); }
};

TEST_F(TrashTest, ADropAndAMenuMoveFilesIntoTheTrashNumberingTakenNames) {
  EXPECT_EQ(files().trashItem(home("Documents/a.txt")), std::nullopt);
  EXPECT_EQ(recycle(home("Desktop/a.txt")), std::nullopt);
  EXPECT_EQ(files().trashItem(home("Downloads/a.txt")), std::nullopt);
  for (const char* name : {"a.txt", "a 2.txt", "a 3.txt", "a 4.txt"})
    EXPECT_TRUE(fs::exists(home(std::string(".Trash/") + name))) << name;
  EXPECT_FALSE(fs::exists(home("Desktop/a.txt")));
  ASSERT_EQ(files().trashed.size(), 3u);
  EXPECT_EQ(files().trashed[1],
            (std::pair<std::string, std::string>{home("Desktop/a.txt"), home(".Trash/a 3.txt")}));
}

TEST_F(TrashTest, BothWaysRefuseTheSameThingsAndTakeADanglingLink) {
  for (const std::string& path : {home("Documents/gone.txt"), home(".Trash"), home("")}) {
    EXPECT_TRUE(files().trashItem(path)) << path;
    EXPECT_TRUE(recycle(path)) << path;
  }
  EXPECT_TRUE(fs::exists(home(".Trash/a.txt")));
  fs::create_symlink(home("Documents/gone.txt"), home("Desktop/link"));
  EXPECT_EQ(recycle(home("Desktop/link")), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(home(".Trash/link")));
}

TEST_F(TrashTest, AnItemIsJudgedByWhereItReallyLiesNotByItsPathsText) {
  const fs::path outside = fs::path(mac_->home()).string() + "-outside";
  fs::create_directories(outside);
  { std::ofstream(outside / "inner.txt") << "keep"; }
  fs::create_directory_symlink(outside, home("Downloads/link-dir"));
  fs::create_directory_symlink(home("Documents"), home("Desktop/docs"));

  EXPECT_TRUE(files().trashItem(home("Downloads/link-dir/inner.txt")));
  EXPECT_TRUE(recycle(home("Downloads/link-dir/inner.txt")));
  EXPECT_TRUE(fs::exists(outside / "inner.txt"));
  // A link that stays inside the home is followed to the item it reaches.
  EXPECT_EQ(files().trashItem(home("Desktop/docs/a.txt")), std::nullopt);
  EXPECT_FALSE(fs::exists(home("Documents/a.txt")));
  fs::remove_all(outside);
}

// The program reads the Trash through a listing or an entry count; a Trash
// it may not read refuses both, by whatever path names it, and still takes
// items. Other folders read as ever.
TEST_F(TrashTest, AnUnreadableTrashRefusesItsListingButTakesItems) {
  load(R"({"files": {"Documents/a.txt": {"size": 1}, ".Trash/a.txt": {"size": 4}},
           "trashReadable": false})");
  struct Counter : platform::DirectoryVisitor {
    void visit(platform::FileResources&) override { ++entries; }
    int entries = 0;
  } counter;
  fs::create_directory_symlink(home(".Trash"), home("Desktop/trash-link"));
  for (const std::string& trash :
       {home(".Trash"), home(".Trash/"), home("Documents/../.Trash"), home("Desktop/trash-link")}) {
    SCOPED_TRACE(trash);
    EXPECT_EQ(files().directoryEntryCount(trash), std::nullopt);
    EXPECT_FALSE(files().contentsOfDirectory(trash, {}, counter));
  }
  EXPECT_EQ(counter.entries, 0);
  EXPECT_EQ(files().directoryEntryCount(home("Documents")), 1);
  EXPECT_EQ(files().trashItem(home("Documents/a.txt")), std::nullopt);
  EXPECT_TRUE(fs::exists(home(".Trash/a 2.txt")));

  load(R"({"files": {".Trash/a.txt": {"size": 4}}})");
  EXPECT_EQ(files().directoryEntryCount(home(".Trash")), 1);
}

}  // namespace
}  // namespace sim
