/*
 * Checks the pictures the simulated Mac gives for apps, files, folders, packages and the program
 * itself. Pictures are compared in two ways: by the pixels of their middle, to see whether the
 * drawn marks differ, and by pointer, to see whether one drawn picture is handed out again. App
 * icons are asked for both from the Mac directly and through the workspace, which must agree. The
 * tests on files create real ones under the temporary directory and clear their folder before and
 * after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "sim/program_icon.h"
#include "sim_fixture.h"

namespace sim {
namespace {

// All four apps share one colour, so only the mark can tell them apart. Mail and Music name no
// symbol and share the initial M; the other two each name a symbol.
constexpr const char* kAppIconsDesk = R"({
  "apps": [
    {"bundle": "com.apple.mail", "name": "Mail", "icon": "#4A90D9"},
    {"bundle": "com.apple.Music", "name": "Music", "icon": "#4A90D9"},
    {"bundle": "com.example.Tunes", "name": "Tunes", "icon": "#4A90D9", "iconSymbol": "music.note"},
    {"bundle": "com.example.Mark", "name": "Mark", "icon": "#4A90D9", "iconSymbol": "star.fill"}
  ]
})";

// The pixels of the icon's middle, where the mark is drawn.
std::vector<std::uint32_t> middle(const platform::Image& image) {
  // Takes the middle half of each side, row by row: for a 128 pixel icon, x and y run from 32 to
  // 95, giving 64 × 64 = 4096 pixels. The clear corners stay outside.
  std::vector<std::uint32_t> out;
  for (int y = image.height / 4; y < image.height * 3 / 4; ++y)
    for (int x = image.width / 4; x < image.width * 3 / 4; ++x)
      out.push_back(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
  return out;
}

class AppIconsTest : public SimTest {};

TEST_F(AppIconsTest, IconsOfOneColourCarryTheirOwnMarks) {
  load(kAppIconsDesk);
  const auto mail = mac_->appIcon("com.apple.mail");
  const auto music = mac_->appIcon("com.apple.Music");
  const auto tunes = mac_->appIcon("com.example.Tunes");
  const auto mark = mac_->appIcon("com.example.Mark");
  ASSERT_TRUE(mail && music && tunes && mark);
  EXPECT_EQ(mail->width, 128);
  EXPECT_EQ(mail->height, 128);
  // A mark on the tile: its middle is not all the tile's colour.
  const auto m = middle(*mail);
  // The count of pixels equal to the first one reaches the full size only when the area is a
  // single flat colour.
  EXPECT_NE(std::count(m.begin(), m.end(), m.front()), static_cast<long>(m.size()));
  // The same colour, told apart by the mark (letters of one initial alike).
  EXPECT_EQ(middle(*mail), middle(*music));
  EXPECT_NE(middle(*mail), middle(*tunes));
  EXPECT_NE(middle(*tunes), middle(*mark));
  // Corners stay clear: the rounded square, not a filled square.
  EXPECT_EQ(mail->pixels.front() >> 24, 0u);
}

TEST_F(AppIconsTest, WorkspaceHandsOutTheSamePictureUntilTheLookChanges) {
  load(kAppIconsDesk);
  const auto first = mac_->appIcon("com.example.Tunes");
  // Images are compared by pointer here, so this demands the very same picture and not just an
  // equal one.
  EXPECT_EQ(mac_->appIcon("com.example.Tunes"), first);
  // A bundle the scenario does not have gives null, not a default picture.
  EXPECT_EQ(mac_->appIcon("com.example.Nothing"), nullptr);
  const auto path =
      platform::Platform::current().workspace().urlForApplication("com.example.Tunes");
  ASSERT_TRUE(path);
  const auto icon = platform::Platform::current().workspace().iconForFile(*path);
  // The scenario's #4A90D9 with a full alpha byte, FF, in front.
  EXPECT_EQ(icon.argb, 0xFF4A90D9u);
  EXPECT_EQ(icon.image, first);
  // A third way to the icon, through the running application, must also lead to the same picture.
  for (const auto& app : platform::Platform::current().workspace().runningApplications())
    if (app->bundleIdentifier() == std::optional<std::string>("com.example.Tunes")) {
      EXPECT_EQ(app->icon()->image, first);
    }
}

TEST_F(AppIconsTest, UnknownSymbolIsAScenarioError) {
  try {
    // Parsing alone must fail, before any Mac is made from the scenario.
    Scenario::parse(R"({"apps": [{"bundle": "a.b", "iconSymbol": "no.such.symbol"}]})");
    FAIL() << "loaded";
  } catch (const ScenarioError& e) {
    // The message leads with the path to the bad value, index included, so the author of a
    // scenario can find it.
    EXPECT_STREQ(e.what(), "apps[0].iconSymbol: unknown symbol \"no.such.symbol\"");
  }
}

// Files and folders show their kind's picture, drawn once: a folder (marked
// when it is a well-known one) or a page marked with the file's extension.
TEST_F(AppIconsTest, FilesAndFoldersShowTheirKindsPicture) {
  load(kAppIconsDesk);
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "kind_icons";
  // Removes what an interrupted earlier run may have left.
  fs::remove_all(root);
  for (const char* folder : {"Projects", "Other", "Downloads"})
    fs::create_directories(root / folder);
  // Two files share an extension and README has none, for the comparisons of kinds below.
  for (const char* file : {"notes.txt", "more.txt", "README"}) std::ofstream(root / file) << "x";
  auto& workspace = platform::Platform::current().workspace();
  auto icon = [&](const char* name) { return workspace.iconForFile((root / name).string()); };

  for (const char* name : {"Projects", "Downloads", "notes.txt", "README"}) {
    SCOPED_TRACE(name);
    const platform::Icon first = icon(name);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->width, 128);
    EXPECT_EQ(icon(name).image, first.image) << "the same picture on every ask";
    // The picture is shared between files of a kind, but the source remains the path that was
    // asked for.
    EXPECT_EQ(first.source, (root / name).string());
    const auto m = middle(*first.image);
    EXPECT_NE(std::count(m.begin(), m.end(), m.front()), static_cast<long>(m.size()))
        << "a drawing, not a flat square";
  }
  // Two ordinary folders share one picture, which is also the one given for the folder content
  // type. Downloads gets its own because of its name, even here under the temporary directory.
  EXPECT_EQ(icon("Projects").image, icon("Other").image);
  EXPECT_EQ(icon("Projects").image, workspace.iconForContentType("public.folder").image);
  EXPECT_NE(icon("Downloads").image, icon("Projects").image);
  EXPECT_EQ(icon("notes.txt").image, icon("more.txt").image);
  EXPECT_EQ(icon("notes.txt").image, workspace.iconForContentType("public.plain-text").image);
  // Without an extension there is no mark to put on the page, so the picture differs from that of
  // a .txt file.
  EXPECT_NE(icon("notes.txt").image, icon("README").image);
  fs::remove_all(root);
}

// A project is a package: there or removed, it shows its kind's picture,
// neither a folder nor a page; its kind is named as the Finder names it.
TEST_F(AppIconsTest, APackageShowsAsOneFileOfItsKind) {
  load(kAppIconsDesk);
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "package_icons";
  fs::remove_all(root);
  // On disk the package is a directory, so its extension has to win over the folder picture.
  fs::create_directories(root / "Foo.xcodeproj");
  fs::create_directories(root / "Folder");
  // Only the last extension counts: this is a text file although .xcodeproj appears in its name.
  std::ofstream(root / "notes.xcodeproj.txt") << "x";
  auto& workspace = platform::Platform::current().workspace();
  auto icon = [&](const char* name) { return workspace.iconForFile((root / name).string()); };
  const platform::Icon kind = workspace.iconForContentType("com.apple.xcode.project");

  EXPECT_EQ(icon("Foo.xcodeproj").image, kind.image);
  // Never created, so the kind can only come from the name.
  EXPECT_EQ(icon("Gone.xcodeproj").image, kind.image);
  EXPECT_EQ(icon("Foo.xcodeproj").source, (root / "Foo.xcodeproj").string());
  EXPECT_NE(kind.image, icon("Folder").image);
  EXPECT_NE(kind.image, workspace.iconForContentType("public.data").image);
  EXPECT_NE(kind.image, icon("notes.xcodeproj.txt").image);

  // Collects each entry's name and type description as strings of its own while the directory is
  // being listed.
  struct Kinds : platform::DirectoryVisitor {
    std::vector<std::pair<std::string, std::string>> seen;
    void visit(platform::FileResources& r) override {
      seen.emplace_back(r.name, r.localizedTypeDescription);
    }
  } kinds;
  platform::ResourceKeys keys;
  keys.localizedTypeDescription = true;
  ASSERT_TRUE(
      platform::Platform::current().fileSystem().contentsOfDirectory(root.string(), keys, kinds));
  // Sorted so that the comparison does not depend on the order in which the directory is listed.
  std::sort(kinds.seen.begin(), kinds.seen.end());
  EXPECT_EQ(kinds.seen, (std::vector<std::pair<std::string, std::string>>{
                            {"Folder", "Folder"},
                            {"Foo.xcodeproj", "Xcode Project"},
                            {"notes.xcodeproj.txt", "Plain Text Document"}}));
  fs::remove_all(root);
}

// The program's own icon comes in every size a Mac app ships, so a large
// mark (About's, 56 points at 2×) is drawn from a picture large enough.
TEST_F(AppIconsTest, TheProgramsIconShipsEverySizeOfAMacApp) {
  load(kAppIconsDesk);
  const platform::Icon icon =
      platform::Platform::current().workspace().iconForFile(kProgramBundlePath);
  std::vector<int> sides;
  for (const auto& image : icon.representations) {
    ASSERT_TRUE(image);
    // Every picture is square, so its width alone stands for its size in the list below.
    EXPECT_EQ(image->width, image->height);
    sides.push_back(image->width);
  }
  std::sort(sides.begin(), sides.end());
  // The whole list is compared, so a missing, extra or repeated size fails. A mark of 56 points at
  // 2× needs 112 pixels.
  EXPECT_EQ(sides, (std::vector<int>{16, 32, 64, 128, 256, 512, 1024}));
  ASSERT_TRUE(icon.image);
  // The main image keeps the 128 pixels of the other icons; the larger sizes are found only among
  // the representations.
  EXPECT_EQ(icon.image->width, 128);
}

}  // namespace
}  // namespace sim
