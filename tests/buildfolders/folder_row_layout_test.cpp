// The cleaner's rows laid out in the panel, checked through the layout dump:
// the name and the location take the row's width up to the spacer and the
// size, and a location cut short loses its head, not its end.

#include <gtest/gtest.h>

#include "buildfolders/derived_data_fixture.h"
#include "buildfolders/folder_row.h"
#include "buildfolders/xcode_panel.h"
#include "panelkit/floating_panel.h"
#include "ui/dump_subtree.h"
#include "ui/icon_image.h"

namespace strandle {
namespace {

// Pins down how the cleaner shows a build folder's row, once through the whole panel and once
// through the icon choice alone. The first test puts two folders on disk, opens the panel, lets
// pending work settle and compares the text dump of each row with exact frames. The second skips
// disk scan and panel: it hands hand-built folder records to the fallback icon function and
// compares the drawn bitmaps with icons asked of the platform's workspace.
class FolderRowLayoutTest : public DerivedDataFixture {};

TEST_F(FolderRowLayoutTest, TextsTakeTheRowUpToTheSpacerAndLongPathsLoseTheirHead) {
  // Left empty and without an info file, this folder still gets a row, sized "Zero KB".
  fs::create_directories(root() / "ModuleCache.noindex");
  makeFolder("Quarterly-abc", makeProject("Developer/Clients/Northwind/Reporting/Quarterly "
                                          "Reports/Quarterly Reports.xcodeproj"));
  XcodePanel panel;
  panel.toggle({400, 40, 40, 40});
  settle();
  settle();
  const std::string dump = panel.panel().hosting().layoutDump();
  // The row is looked up by its own frame line, so a layout change that moves it must be entered
  // in the lookup and in the expected text. The widths fill the row: 30 + 10 + 241 + 10 + 8 + 10 +
  // 27 = 336, with the spacer down to 8.
  EXPECT_EQ(
      ui::dumpSubtree(dump, "HStack [22, 61.12, 336, 30.25] spacing=10"),
      "HStack [22, 61.12, 336, 30.25] spacing=10\n"
      "  Frame [22, 61.25, 30, 30] opacity=1 width=30 height=30\n"
      "    Image [22, 61.25, 30, 30] bitmap=64x64\n"
      "  VStack [62, 61.12, 241, 30.25] spacing=1\n"
      "    Text [62, 61.12, 110, 15.75] \"Quarterly Reports\" font=13 medium color=#000000D9 "
      "lines=1 truncation=middle\n"
      "    HStack [62, 77.88, 241, 13.5] spacing=4\n"
      "      Text [62, 77.88, 241, 13.5] \"~/Developer/Clients/Northwind/Reporting/Quarterly "
      "Reports/Quarterly Reports.xcodeproj\" font=11 color=#00000080 lines=1 truncation=head\n"
      "  Spacer [313, 76.25, 8, 0]\n"
      "  Text [331, 68.88, 27, 14.75] \"4 KB\" font=12 monospacedDigits color=#00000080\n");
  // Here the texts need only 124, so the spacer grows to 107 and the size still ends at 358, as in
  // the row above.
  EXPECT_EQ(
      ui::dumpSubtree(dump, "HStack [22, 105.12, 336, 30.25] spacing=10"),
      "HStack [22, 105.12, 336, 30.25] spacing=10\n"
      "  Frame [22, 105.25, 30, 30] opacity=1 width=30 height=30\n"
      "    Image [22, 105.25, 30, 30] bitmap=64x64\n"
      "  VStack [62, 105.12, 124, 30.25] spacing=1\n"
      "    Text [62, 105.12, 90, 15.75] \"Module Cache\" font=13 medium color=#000000D9 lines=1 "
      "truncation=middle\n"
      "    HStack [62, 121.88, 124, 13.5] spacing=4\n"
      "      Text [62, 121.88, 124, 13.5] \"Shared by every project\" font=11 color=#00000080 "
      "lines=1 truncation=head\n"
      "  Spacer [196, 120.25, 107, 0]\n"
      "  Text [313, 112.88, 45, 14.75] \"Zero KB\" font=12 monospacedDigits color=#00000080\n");
}

// The same picture, pixel for pixel.
bool samePixels(const ui::Bitmap& a, const ui::Bitmap& b) {
  // PNG is lossless and stores the dimensions, so equal bytes mean equal size and pixels.
  return a.encodePNG() == b.encodePNG();
}

TEST_F(FolderRowLayoutTest, WithoutAFoundIconARowShowsItsDocumentsOrItsKindsIcon) {
  auto& workspace = platform::Platform::current().workspace();
  // Created on disk, unlike the leftovers' documents below, whose paths are only named.
  const std::string project = makeProject("P/Foo/Foo.xcodeproj");
  // The check after the loop picks cases 1 and 5 by index, so inserting or reordering entries
  // changes what it compares.
  const struct {
    const char* what;
    DerivedDataFolder folder;
    platform::Icon expected;
  } cases[] = {
      {"the project document",
       {root() / "Foo-1", project, "Foo", false},
       workspace.iconForFile(project)},
      // A leftover's document is gone: the icon of its kind, not of a missing file.
      {"a leftover project",
       {root() / "Gone-1", (home() / "Gone/Gone.xcodeproj").string(), "Gone", true},
       workspace.iconForContentType("com.apple.xcode.project")},
      {"a leftover workspace",
       {root() / "W-1", (home() / "W/W.xcworkspace").string(), "W", true},
       workspace.iconForContentType("com.apple.dt.document.workspace")},
      {"a leftover of a kind the system does not know",
       {root() / "Odd-1", (home() / "Odd/Odd.oddproj").string(), "Odd", true},
       workspace.iconForContentType("dyn.oddproj")},
      {"a leftover without an extension",
       {root() / "Bare-1", (home() / "Bare/Bare").string(), "Bare", true},
       workspace.iconForContentType("public.data")},
      {"the module cache",
       {root() / "ModuleCache.noindex", std::nullopt, "Module Cache", false},
       workspace.iconForContentType("public.data")},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(samePixels(fallbackIcon(c.folder), ui::iconImage(c.expected))) << c.what;
  // The kinds differ: a project's icon is not plain data's.
  EXPECT_FALSE(samePixels(ui::iconImage(cases[1].expected), ui::iconImage(cases[5].expected)));
}

}  // namespace
}  // namespace strandle
