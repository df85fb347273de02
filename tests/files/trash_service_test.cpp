// Whether the Trash is empty: only the Finder's ".DS_Store" does not count,
// a missing Trash is empty, and one that cannot be read is unknown, which
// is not empty, so that "Empty Trash" stays available.

#include <sys/stat.h>
#include <unistd.h>

#include "files/trash_service.h"
#include "files_fixture.h"

namespace strandle {
namespace {

class TrashServiceTest : public FilesTest {};

TEST_F(TrashServiceTest, CountsEverythingButTheFinderFile) {
  using State = TrashService::State;
  fs::remove_all(home() + "/.Trash");
  EXPECT_EQ(TrashService::state(), State::empty);  // no Trash folder at all
  makeFile(".Trash/.DS_Store");
  EXPECT_EQ(TrashService::state(), State::empty);
  makeFile(".Trash/.hidden");
  EXPECT_EQ(TrashService::state(), State::full);
  fs::remove(home() + "/.Trash/.DS_Store");
  EXPECT_EQ(TrashService::state(), State::full);
  EXPECT_FALSE(TrashService::isTrashEmpty());
}

TEST_F(TrashServiceTest, AnUnreadableTrashIsNotEmpty) {
  // A ".Trash" that is no folder cannot be listed: what it holds is unknown.
  fs::remove_all(home() + "/.Trash");
  makeFile(".Trash");
  EXPECT_EQ(TrashService::state(), TrashService::State::unknown);
  EXPECT_FALSE(TrashService::isTrashEmpty());
  if (::geteuid() == 0) return;  // root reads every folder
  fs::remove(home() + "/.Trash");
  makeFile(".Trash/old.txt");
  ::chmod((home() + "/.Trash").c_str(), 0);
  EXPECT_EQ(TrashService::state(), TrashService::State::unknown);
  ::chmod((home() + "/.Trash").c_str(), 0755);
}

}  // namespace
}  // namespace strandle
