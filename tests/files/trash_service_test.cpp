// Whether the Trash is empty: only the Finder's ".DS_Store" does not count,
// and a Trash that is missing or cannot be read counts as empty. The Trash's
// pictures are the system's own, or none.

#include "files/trash_service.h"
#include "files_fixture.h"
#include "platform/workspace.h"
#include "ui/icon_image.h"

namespace strandle {
namespace {

class TrashServiceTest : public FilesTest {};

TEST_F(TrashServiceTest, CountsEverythingButTheFinderFile) {
  const struct Case {
    const char* name;
    std::vector<std::string> files;  // under the home folder; none: no ".Trash" at all
    bool isEmpty;
  } cases[] = {
      {"no Trash folder", {}, true},
      {"an empty folder", {".Trash/"}, true},
      {"only the Finder's file", {".Trash/.DS_Store"}, true},
      {"the Finder's file and a hidden one", {".Trash/.DS_Store", ".Trash/.hidden"}, false},
      {"one hidden file", {".Trash/.hidden"}, false},
      {"a folder", {".Trash/Old/"}, false},
      // Nothing to list, as when the program may not read the folder: its
      // entries cannot be counted.
      {"a file in the folder's place", {".Trash"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home() + "/.Trash");
    for (const std::string& f : c.files) f.ends_with('/') ? (void)makeFolder(f) : (void)makeFile(f);
    EXPECT_EQ(TrashService::isTrashEmpty(), c.isEmpty);
  }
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
