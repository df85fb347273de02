// Whether the Trash is empty: only the Finder's ".DS_Store" does not count,
// a missing Trash is empty, and one that cannot be read is unknown, which
// is not empty, so that "Empty Trash" stays available. The Trash's pictures
// are the system's own, or none.

#include <sys/stat.h>
#include <unistd.h>

#include "files/trash_service.h"
#include "files_fixture.h"
#include "platform/workspace.h"
#include "ui/icon_image.h"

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

TEST_F(TrashServiceTest, ThePicturesAreTheSystemsNamedOnesOrNone) {
  auto& workspace = platform::Platform::current().workspace();
  const ui::Bitmap empty = TrashService::picture(true);
  const ui::Bitmap full = TrashService::picture(false);
  ASSERT_TRUE(empty && full);
  EXPECT_NE(empty, full);
  // The very pictures of the system's images, shared by every view that asks.
  EXPECT_EQ(empty, ui::iconImage(*workspace.imageNamed(platform::kImageNameTrashEmpty)));
  EXPECT_EQ(full, ui::iconImage(*workspace.imageNamed(platform::kImageNameTrashFull)));
  EXPECT_EQ(TrashService::picture(true), empty);

  // A Mac without the empty Trash's picture: none, and the full one stays.
  sim::SimulatedMac lacking(
      sim::Scenario::parse(R"({"system": {"missingImages": ["NSTrashEmpty"]}})"));
  const platform::ScopedPlatform installed(lacking);
  EXPECT_FALSE(TrashService::picture(true));
  EXPECT_EQ(TrashService::picture(false), full);
}

}  // namespace
}  // namespace strandle
