// The project icon finders: the apps built into a DerivedData folder (Mac
// apps by their icon file, flat apps by their largest listed bitmap), and
// the project's own icon bundles, icon sets and ".icns" files, with the
// orders and bounds that decide which one wins.

#include <variant>

#include "buildfolders/derived_data.h"
#include "buildfolders/derived_data_fixture.h"
#include "image_fixtures.h"

namespace strandle {
namespace {

// Runs the icon search at each of its levels: one app bundle, the built products, the project's
// folder, and the whole search that tries the products before the project. The helpers lay out
// apps and pictures under the fixture's folders, and the tests reduce the answer to a string. A
// Mac app is told by the bundle path its icon came from, and a bitmap by its size, so competing
// pictures mostly get different sizes and the size names the winner. Only the whole search is
// asynchronous and needs the scheduler advanced; the other finders answer directly.
class ProjectIconsTest : public DerivedDataFixture {
 protected:
  // A Mac app with this information and these files in its resources.
  static void makeMacApp(const fs::path& app, platform::PlistDict info,
                         const std::vector<std::string>& resources) {
    fs::create_directories(app / "Contents/Resources");
    platform::writePlistFile((app / "Contents/Info.plist").string(), std::move(info));
    // The content is plain text and no picture, so a test that finds such an icon shows that the
    // file is not decoded.
    for (const auto& r : resources) writeText(app / "Contents/Resources" / r, "icon");
  }
  // A bitmap gives nullopt just as no icon does, so a flat app's picture can't pass for a Mac
  // app's icon.
  static std::optional<std::string> workspaceIconOf(const std::optional<IconImage>& icon) {
    if (!icon || !std::holds_alternative<platform::Icon>(*icon)) return std::nullopt;
    return std::get<platform::Icon>(*icon).source;
  }
  // The point size of a bitmap result ("WxH"), or "none".
  static std::string bitmapSize(const std::optional<IconImage>& icon) {
    // An icon taken from a Mac app also reads as "none" here; use workspaceIconOf for those.
    if (!icon || !std::holds_alternative<ui::Bitmap>(*icon)) return "none";
    const auto size = std::get<ui::Bitmap>(*icon).size();
    return std::to_string(static_cast<int>(size.width)) + "x" +
           std::to_string(static_cast<int>(size.height));
  }
  // An ".icns" container holding one PNG of the given size.
  void writeICNS(const fs::path& path, int side) {
    // The scratch picture lies outside the project's folder, so it can't become a candidate
    // itself. Each call overwrites it.
    const fs::path png = home() / "tmp.png";
    writePNG(png, side, side);
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Lengths in the container are big-endian: 300 becomes the bytes 00 00 01 2C.
    auto be = [](std::uint32_t v) {
      return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // Both lengths count their own 8-byte header: a PNG of 100 bytes makes a member of 108 and a
    // file of 116. The member's type stays the same for every side, so the sizes the tests expect
    // come from the PNG inside.
    const auto member = "ic07" + be(static_cast<std::uint32_t>(bytes.size() + 8)) + bytes;
    writeText(path, "icns" + be(static_cast<std::uint32_t>(member.size() + 8)) + member);
  }

  // The model's icon search, run to its end on the virtual clock.
  std::optional<IconImage> findIcon(const fs::path& folder, const std::string& project) {
    const auto task = base::detached(base::QoS::utility, DerivedData::findIcon(folder, project));
    // The detached task makes progress only while the virtual clock is advanced, so the result may
    // be read only after this step.
    scheduler_.advanceBy(base::Seconds(1));
    EXPECT_TRUE(task.isFinished());
    // EXPECT_TRUE does not stop the test, so an unfinished task must not have its result
    // dereferenced.
    return task.isFinished() ? *task.result() : std::nullopt;
  }

  // Members are initialised in the order they are declared, and products_ is built from folder_,
  // so this one has to stay first.
  fs::path folder_ = root() / "Foo-1";
  fs::path products_ = folder_ / "Build/Products";
  // No test creates this project; its path alone supplies the folder to search and the name "Foo"
  // that candidates are matched with.
  std::string project_ = (home() / "P/Foo/Foo.xcodeproj").string();
};

// The name has no extension; the finder adds ".icns" before it looks in the resources.
const platform::PlistDict kIconFile{{"CFBundleIconFile", "AppIcon"}};

TEST_F(ProjectIconsTest, WithoutBuildProductsTheProjectsOwnIconIsUsed) {
  fs::create_directories(folder_);
  writePNG(home() / "P/Foo/Assets.xcassets/AppIcon.appiconset/i.png", 20, 20);
  // Asked alone, the products finder has no answer, so the 20x20 below can only come from the
  // fallback to the project's folder.
  EXPECT_EQ(DerivedData::builtAppIcon(folder_, project_), std::nullopt);
  EXPECT_EQ(bitmapSize(findIcon(folder_, project_)), "20x20");
}

TEST_F(ProjectIconsTest, TheNewestConfigurationsAppComesFirst) {
  makeMacApp(products_ / "Debug/Foo.app", kIconFile, {"AppIcon.icns"});
  makeMacApp(products_ / "Release/Foo.app", kIconFile, {"AppIcon.icns"});
  // The dates are set after the apps are written, because adding an entry to a folder changes its
  // modification time. The greater number is the later date.
  touch(products_ / "Debug", 1);
  touch(products_ / "Release", 2);
  EXPECT_EQ(workspaceIconOf(DerivedData::builtAppIcon(folder_, project_)),
            (products_ / "Release/Foo.app").string());
}

TEST_F(ProjectIconsTest, TheProjectsNameOutranksTheDate) {
  makeMacApp(products_ / "Debug/Other.app", kIconFile, {"AppIcon.icns"});
  makeMacApp(products_ / "Debug/foo.app", kIconFile, {"AppIcon.icns"});
  makeMacApp(products_ / "Debug/Foo.app", kIconFile, {"AppIcon.icns"});
  // The dates run against the expected order: the exact match is the oldest of the three and still
  // wins. "foo.app" and "Foo.app" are two folders only on a case-sensitive file system.
  touch(products_ / "Debug/Foo.app", 1);
  touch(products_ / "Debug/foo.app", 2);
  touch(products_ / "Debug/Other.app", 3);
  EXPECT_EQ(workspaceIconOf(DerivedData::builtAppIcon(folder_, project_)),
            (products_ / "Debug/Foo.app").string());
}

TEST_F(ProjectIconsTest, AMacAppsIconFileOnlyHasToExist) {
  struct Case {
    const char* what;
    platform::PlistDict info;
    std::vector<std::string> resources;
    bool found;
  };
  // The check for an existing suffix is case-sensitive: "Icon.icns" is looked up as it stands,
  // while "Icon.ICNS" becomes "Icon.ICNS.icns", so a file named "Icon.ICNS" is not found.
  const std::vector<Case> cases = {
      {"icon file", kIconFile, {"AppIcon.icns"}, true},
      {"icon name with Assets.car", {{"CFBundleIconName", "AppIcon"}}, {"Assets.car"}, true},
      {"suffix already there", {{"CFBundleIconFile", "Icon.icns"}}, {"Icon.icns"}, true},
      {"upper-case suffix gets another", {{"CFBundleIconFile", "Icon.ICNS"}}, {"Icon.ICNS"}, false},
      {"upper-case suffix, longer name",
       {{"CFBundleIconFile", "Icon.ICNS"}},
       {"Icon.ICNS.icns"},
       true},
      {"no icon keys", {{"CFBundleName", "Foo"}}, {"AppIcon.icns"}, false},
      {"icon key of another type", {{"CFBundleIconFile", 3}}, {"AppIcon.icns"}, false},
      {"named file missing", kIconFile, {"Other.icns"}, false},
  };
  for (const auto& c : cases) {
    // Each case gets a bundle of its own, so no resource of an earlier case can satisfy a later
    // one.
    const fs::path app = home() / "apps" / (std::string(c.what) + ".app");
    makeMacApp(app, c.info, c.resources);
    EXPECT_EQ(workspaceIconOf(DerivedData::bundleIcon(app)).has_value(), c.found) << c.what;
  }
}

TEST_F(ProjectIconsTest, AnAppWithoutAnIconGivesWayToTheNextCandidate) {
  // The icon file is there but no key names it, so the app with the better name yields nothing and
  // the search moves on.
  makeMacApp(products_ / "Debug/Foo.app", {{"CFBundleName", "Foo"}}, {"AppIcon.icns"});
  makeMacApp(products_ / "Debug/Helper.app", kIconFile, {"AppIcon.icns"});
  EXPECT_EQ(workspaceIconOf(DerivedData::builtAppIcon(folder_, project_)),
            (products_ / "Debug/Helper.app").string());
}

TEST_F(ProjectIconsTest, AFlatAppGivesItsLargestListedBitmapRounded) {
  struct Case {
    const char* what;
    platform::PlistDict info;
    std::vector<std::pair<std::string, int>> bitmaps;
    std::string expected;
  };
  // The list of names sits three levels deep here; the "top-level list" case below has the same
  // key directly in the information.
  const platform::PlistDict listed{
      {"CFBundleIcons",
       platform::PlistDict{
           {"CFBundlePrimaryIcon",
            platform::PlistDict{{"CFBundleIconFiles", platform::PlistArray{"AppIcon60x60"}}}}}}};
  // Listed names are prefixes: "AppIcon60x60" fits the @2x and @3x files, and 180 wins while the
  // larger "Big.png" is not listed. An empty name is a prefix of every file. One entry of another
  // type voids the whole list, and "Icon.png" doesn't fit the "AppIcon" prefix used without a
  // list.
  const std::vector<Case> cases = {
      {"listed variants",
       listed,
       {{"AppIcon60x60@2x.png", 120}, {"AppIcon60x60@3x.png", 180}, {"Big.png", 400}},
       "180x180"},
      {"top-level list",
       {{"CFBundleIconFiles", platform::PlistArray{"Icon"}}},
       {{"Icon-1.png", 30}, {"Other.png", 90}},
       "30x30"},
      {"appicon prefix", {}, {{"AppIcon~ipad.png", 76}, {"appicon.png", 50}}, "76x76"},
      {"nothing that fits", {}, {{"Icon-60.png", 60}}, "none"},
      {"empty name takes every bitmap",
       {{"CFBundleIconFiles", platform::PlistArray{""}}},
       {{"Icon-60.png", 60}, {"Splash.png", 100}},
       "100x100"},
      {"names of another type",
       {{"CFBundleIconFiles", platform::PlistArray{"Icon", 4}}},
       {{"Icon.png", 60}},
       "none"},
  };
  for (const auto& c : cases) {
    const fs::path app = home() / "flat" / (std::string(c.what) + ".app");
    fs::create_directories(app);
    // The information file directly in the app, with no "Contents" folder, is what makes it a flat
    // app.
    platform::writePlistFile((app / "Info.plist").string(), c.info);
    for (const auto& [name, side] : c.bitmaps) writePNG(app / name, side, side);
    EXPECT_EQ(bitmapSize(DerivedData::bundleIcon(app)), c.expected) << c.what;
  }
}

TEST_F(ProjectIconsTest, AnIconBundlesThumbnailComesFirstAndAppIconIsPreferred) {
  fs::create_directories(home() / "P/Foo/A.icon");
  fs::create_directories(home() / "P/Foo/Art/AppIcon.icon");
  fs::create_directories(home() / "P/Foo/B.icon");
  writePNG(home() / "P/Foo/AppIcon.appiconset/i.png", 64, 64);
  std::vector<std::string> asked;
  const auto thumbnails = [&](const fs::path& file) -> std::optional<IconImage> {
    asked.push_back(file.filename().string());
    return ui::Bitmap::create(100, 100);
  };
  EXPECT_EQ(bitmapSize(DerivedData::projectIcon(project_, thumbnails)), "100x100");
  // One request is enough: "A.icon" is passed over for the preferred name, and after a thumbnail
  // no other bundle is asked about.
  EXPECT_EQ(asked, (std::vector<std::string>{"AppIcon.icon"}));

  // Without a thumbnail (the platform has none) the icon set is used.
  EXPECT_EQ(bitmapSize(DerivedData::projectIcon(project_)), "64x64");
}

TEST_F(ProjectIconsTest, AnIconBundleIsShownAsTheSystemsThumbnailOfIt) {
  // A bundle with a solid fill and one layer: a tall teal bar across its middle.
  const fs::path bundle = home() / "P/Foo/AppIcon.icon";
  writeText(bundle / "icon.json", R"({"fill": {"solid": "srgb:1.0,0.8,0.0,1"}})");
  fs::create_directories(bundle / "Assets");
  ui::Bitmap layer = ui::Bitmap::solid({10, 40}, ui::Color::rgb(0, 128 / 255.0, 128 / 255.0));
  ASSERT_TRUE(layer.writePNG((bundle / "Assets/mark.png").string()));
  // This set also measures 64 points, so the size alone can't tell it from the thumbnail; the
  // pixel checks below do.
  writePNG(home() / "P/Foo/Icon.appiconset/i.png", 64, 64);
  fs::create_directories(folder_);

  // The whole search is used here because projectIcon without a thumbnail function ignores icon
  // bundles.
  const auto icon = findIcon(folder_, project_);
  ASSERT_TRUE(icon && std::holds_alternative<ui::Bitmap>(*icon));
  const ui::Bitmap& picture = std::get<ui::Bitmap>(*icon);
  // 64 points at scale 2, unchanged: not rounded by the finder.
  EXPECT_EQ(picture.size().width, 64);
  // 64 points at 2 pixels each make 128, so pixel (64, 64) is the centre, where the layer lies.
  EXPECT_EQ(picture.pixelWidth(), 128);
  EXPECT_EQ(picture.pixel(64, 64), ui::Color::rgb(0, 128 / 255.0, 128 / 255.0));
  EXPECT_EQ(picture.pixel(14, 64),
            ui::Color::rgb(1, 204 / 255.0, 0));  // the fill, left of the layer
  EXPECT_EQ(picture.pixel(1, 1).a, 0);           // outside the rounded square

  // A bundle the system has no thumbnail of (no description) gives way to the icon set.
  fs::remove_all(bundle);
  fs::create_directories(home() / "P/Foo/Empty.icon");
  EXPECT_EQ(bitmapSize(findIcon(folder_, project_)), "64x64");
}

TEST_F(ProjectIconsTest, IconSetsOfJPEGAndHEICBitmapsCount) {
  const fs::path set = home() / "P/Foo/AppIcon.appiconset";
  const auto write = [&](const char* name, const fixtures::Bytes& bytes) {
    writeText(set / name, std::string(bytes.begin(), bytes.end()));
  };
  write("small.png", fixtures::png(20, 20, {255, 0, 0}));
  // The upper-case extension counts too, and 30x30 beats the 20x20 PNG.
  write("photo.JPG", fixtures::jpeg(30, 30, {0, 0, 255}));
  EXPECT_EQ(bitmapSize(DerivedData::projectIcon(project_)), "30x30");
  const auto heic = fixtures::heic(64, 64, {0, 200, 0});
  ASSERT_FALSE(heic.empty()) << "libheif has no HEVC encoder here";
  write("large.heic", heic);
  const auto icon = DerivedData::projectIcon(project_);
  ASSERT_EQ(bitmapSize(icon), "64x64");
  const ui::Color middle = std::get<ui::Bitmap>(*icon).pixel(32, 32);
  // HEIC is lossy, so the colour is compared with a tolerance: 200/255 is about 0.784, and 0.754
  // to 0.814 passes.
  EXPECT_NEAR(middle.g, 200 / 255.0, 0.03);
  EXPECT_LT(middle.r, 0.05);
}

TEST_F(ProjectIconsTest, WithoutAppIconTheFirstIconBundleInWalkOrderIsThumbnailed) {
  fs::create_directories(home() / "P/Foo/B.icon");
  fs::create_directories(home() / "P/Foo/A/Z.icon");
  std::vector<std::string> asked;
  DerivedData::projectIcon(project_, [&](const fs::path& file) -> std::optional<IconImage> {
    asked.push_back(file.filename().string());
    return std::nullopt;
  });
  // "A/Z.icon" comes before "B.icon" because the walk enters folder A before it reaches B. A
  // refused thumbnail does not lead to a second request.
  EXPECT_EQ(asked, (std::vector<std::string>{"Z.icon"}));
}

TEST_F(ProjectIconsTest, TheWalkEndsAtTheFourthIconSet) {
  const fs::path p = home() / "P/Foo";
  // The sides grow from 10 to 50, so 40x40 shows that the fourth set was still read and the fifth
  // was not.
  for (int i = 1; i <= 5; ++i)
    writePNG(p / ("S" + std::to_string(i)) / "Icon.appiconset/i.png", 10 * i, 10 * i);
  writeICNS(p / "T/Foo.icns", 16);  // walked after the fourth set
  EXPECT_EQ(bitmapSize(DerivedData::projectIcon(project_)), "40x40");

  // Without bitmaps in the sets the walk still ended: the ".icns" is unseen.
  for (int i = 1; i <= 5; ++i) fs::remove(p / ("S" + std::to_string(i)) / "Icon.appiconset/i.png");
  // The emptied sets still count towards the four.
  EXPECT_EQ(DerivedData::projectIcon(project_), std::nullopt);
}

TEST_F(ProjectIconsTest, AnIconSetSevenLevelsDownIsNotFound) {
  const fs::path p = home() / "P/Foo";
  writePNG(p / "1/2/3/4/5/6/Deep.appiconset/i.png", 10, 10);
  EXPECT_EQ(DerivedData::projectIcon(project_), std::nullopt);
  // This set is on the sixth level and is found. The deeper one stays on disk, and 12 against 10
  // tells them apart.
  writePNG(p / "1/2/3/4/5/Six.appiconset/i.png", 12, 12);
  EXPECT_EQ(bitmapSize(DerivedData::projectIcon(project_)), "12x12");
}

TEST_F(ProjectIconsTest, OfEqualAreasTheEarliestBitmapWins) {
  const fs::path p = home() / "P/Foo/AppIcon.appiconset";
  writePNG(p / "a.png", 40, 10);
  writePNG(p / "b.png", 20, 20);
  writeText(p / "c.png", "not an image");
  // Both pictures have an area of 400, so a later one must be strictly larger to win. The
  // unreadable file at the front is skipped.
  const auto image = DerivedData::largestImage({p / "c.png", p / "a.png", p / "b.png"});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size().width, 40);
}

TEST_F(ProjectIconsTest, TheProjectsOwnIcnsFileComesFirstUnrounded) {
  const fs::path p = home() / "P/Foo";
  writeICNS(p / "A/Other.icns", 24);
  // "A/Other.icns" is walked first, yet the file named after the project is taken.
  writeICNS(p / "B/Foo.icns", 48);
  EXPECT_EQ(bitmapSize(DerivedData::projectIcon(project_)), "48x48");
  // With its own file unreadable, the project falls back to the other one.
  writeText(p / "B/Foo.icns", "broken");
  EXPECT_EQ(bitmapSize(DerivedData::projectIcon(project_)), "24x24");
}

TEST_F(ProjectIconsTest, ARoundedIconIsASquareOfTheShorterSide) {
  const auto wide = ui::Bitmap::solid({1024, 512}, ui::Color{1, 0, 0, 1});
  const ui::Bitmap rounded = DerivedData::roundedIcon(wide);
  EXPECT_EQ(rounded.size().width, 512);
  EXPECT_EQ(rounded.size().height, 512);
  EXPECT_EQ(rounded.pixel(0, 0).a, 0);        // a cut corner
  EXPECT_EQ(rounded.pixel(256, 256).r, 1.0);  // the picture, squeezed in
  // The shorter side is 0, which leaves no square to draw, so the bitmap comes back unchanged.
  const auto empty = ui::Bitmap::create(0, 10);
  EXPECT_EQ(DerivedData::roundedIcon(empty), empty);
}

}  // namespace
}  // namespace strandle
