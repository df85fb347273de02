// The DerivedData model on a simulated Mac: where the folder is, what a scan
// lists and in which order, sizes, deleting one folder and all leftovers,
// the automatic clean-up setting, reloads that replace each other, and the
// rule that no deletion ever leaves the DerivedData folder.

#include "buildfolders/derived_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>

#include "base/dispatch.h"
#include "buildfolders/derived_data_fixture.h"
#include "buildfolders/folder_walk.h"
#include "platform/preferences.h"
#include "ui/animation.h"

namespace strandle {
namespace {

using DerivedDataTest = DerivedDataFixture;

std::vector<std::string> names(const std::vector<DerivedDataFolder>& folders) {
  std::vector<std::string> out;
  for (const auto& f : folders) out.push_back(f.name);
  return out;
}

TEST_F(DerivedDataTest, LocationFollowsTheBuildToolsCustomSetting) {
  const std::string h = home().string();
  const std::string standard = h + "/Library/Developer/Xcode/DerivedData";
  const fs::path elsewhere = home() / "Fast/DD";
  fs::create_directories(home() / "Builds/DD");
  fs::create_directories(elsewhere);
  const std::vector<std::pair<std::optional<platform::PlistValue>, std::string>> cases = {
      {std::nullopt, standard},
      {platform::PlistValue("~/Builds/DD"), h + "/Builds/DD"},
      {platform::PlistValue("~/Builds/DD/"), h + "/Builds/DD"},
      {platform::PlistValue(elsewhere.string()), elsewhere.string()},
      {platform::PlistValue(std::int64_t{3}), standard},
  };
  for (const auto& [value, expected] : cases) {
    mac_.preferences().setAppValue("IDECustomDerivedDataLocation", value, "com.apple.dt.Xcode");
    EXPECT_EQ(DerivedData::location(), fs::path(expected));
  }
}

// Every folder directly inside the DerivedData folder may be deleted, so a
// location that holds the user's own files is refused, and no other folder
// takes its place.
TEST_F(DerivedDataTest, AnUnsafeCustomLocationIsRefusedWithoutAStandIn) {
  const std::string h = home().string();
  fs::create_directories(root());
  fs::create_directories(home() / "Builds/DD");
  fs::create_directory_symlink(home(), home() / "Builds/HomeLink");
  const std::vector<std::string> unsafe = {
      "~",
      "~/",
      h,
      h + "/Builds/..",
      home().parent_path().string(),  // holds the home folder
      h + "/Builds/HomeLink",         // a link to the home folder
      "/",
      "Builds/DD",  // relative: would depend on the working directory
      "./DD",
      "",
      h + "/Missing/DD",  // an unplugged disk
      "~other/DD",
  };
  for (const std::string& value : unsafe) {
    mac_.preferences().setAppValue("IDECustomDerivedDataLocation", platform::PlistValue(value),
                                   "com.apple.dt.Xcode");
    EXPECT_EQ(DerivedData::safeLocation(), std::nullopt) << value;
  }
  // A volume root: another device than the folder above it.
  if (fs::is_directory("/proc")) {
    EXPECT_TRUE(DerivedData::unsafeLocationReason("/proc", home()).has_value());
  }
}

// The standard folder gets the same test once its links are resolved.
TEST_F(DerivedDataTest, AStandardLocationThatLinksToTheUsersFoldersIsRefused) {
  fs::create_directories(root().parent_path());
  for (const fs::path& target : {home(), home().parent_path(), fs::path("/")}) {
    fs::remove(root());
    fs::create_directory_symlink(target, root());
    EXPECT_EQ(DerivedData::safeLocation(), std::nullopt) << target;
  }
  fs::remove(root());
  fs::create_directories(home() / "Elsewhere/DD");
  fs::create_directory_symlink(home() / "Elsewhere/DD", root());
  EXPECT_EQ(DerivedData::safeLocation(), root());
}

TEST_F(DerivedDataTest, WithAnUnsafeOrMissingLocationTheCleanUpListsAndDeletesNothing) {
  // A folder of the user's that looks like a leftover: an info file
  // pointing to a missing project, and a document.
  const std::string h = home().string();
  const fs::path mine = home() / "Notes";
  fs::create_directories(mine);
  platform::writePlistFile((mine / "info.plist").string(),
                           platform::PlistDict{{"WorkspacePath", "/nowhere/Gone.xcodeproj"}});
  writeText(mine / "diary.txt", "mine");
  const fs::path standardLeftover = makeFolder("Gone-1", h + "/P/Gone.xcodeproj");
  platform::UserDefaults::standard().set("xcodeCleansLeftovers", true);

  const auto loadsNothing = [&](const std::string& why) {
    DerivedData model;
    model.reload();
    settle();
    EXPECT_TRUE(model.folders()->empty()) << why;
    EXPECT_TRUE(fs::exists(mine / "diary.txt")) << why;
  };
  for (const std::string& value : {std::string("~"), std::string("~/"), h, h + "/Unplugged/DD"}) {
    mac_.preferences().setAppValue("IDECustomDerivedDataLocation", platform::PlistValue(value),
                                   "com.apple.dt.Xcode");
    loadsNothing(value);
    EXPECT_TRUE(fs::exists(standardLeftover)) << "no stand-in for " << value;
  }

  // The standard folder itself a link to the home folder.
  mac_.preferences().setAppValue("IDECustomDerivedDataLocation", std::nullopt,
                                 "com.apple.dt.Xcode");
  const fs::path moved = home() / "OldDD";
  fs::rename(root(), moved);
  fs::create_directory_symlink(home(), root());
  loadsNothing("standard folder linked to home");
  EXPECT_TRUE(fs::exists(moved / "Gone-1"));
}

TEST_F(DerivedDataTest, ScanListsProjectsAndLeftoversWithTheModuleCacheLast) {
  const std::string present = makeProject("Projects/Foo/Foo.xcodeproj");
  makeFolder("Foo-abc", present);
  makeFolder("Gone-def", home().string() + "/Projects/Gone/Gone.xcworkspace");
  fs::create_directories(root() / "ModuleCache.noindex");

  const auto folders = DerivedData::scan();
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], (DerivedDataFolder{root() / "Foo-abc", present, "Foo", false}));
  EXPECT_EQ(folders[1].name, "Gone");
  EXPECT_TRUE(folders[1].isLeftover);
  EXPECT_EQ(folders[2], (DerivedDataFolder{root() / "ModuleCache.noindex", std::nullopt,
                                           "Module Cache", false}));
}

TEST_F(DerivedDataTest, EntriesThatAreNoDerivedDataFolderAreLeftOut) {
  const std::string project = makeProject("P/Kept.xcodeproj");
  makeFolder("Kept-1", project);
  makeFolder(".Hidden-1", project);
  writeText(root() / "plain-file", "not a folder");
  fs::create_directories(root() / "modulecache.noindex");  // other letter case, no info.plist
  fs::create_directories(root() / "NoPlist-1");
  writeText(root() / "Broken-1/info.plist", "<plist><dict><key>");
  platform::writePlistFile((root() / "Array-1/info.plist").string(),
                           platform::PlistArray{"WorkspacePath"});
  fs::create_directories(root() / "NotString-1");
  platform::writePlistFile((root() / "NotString-1/info.plist").string(),
                           platform::PlistDict{{"WorkspacePath", 7}});
  // A link to a folder elsewhere is not a folder of DerivedData.
  const fs::path outside = makeFolder("../Elsewhere-1", project);
  fs::create_directory_symlink(outside, root() / "Link-1");

  EXPECT_EQ(names(DerivedData::scan()), (std::vector<std::string>{"Kept"}));
}

TEST_F(DerivedDataTest, NamesSortAsTheFileManagerSortsThem) {
  const std::string p = home().string() + "/P/";
  makeFolder("b-1", p + "App.xcworkspace");
  makeFolder("a-1", p + "app.xcodeproj");
  makeFolder("c-1", p + "Item 10.xcodeproj");
  makeFolder("d-1", p + "Item 2.xcodeproj");
  makeFolder("e-1", p + "Zeta.xcodeproj");
  // Case folds for every letter, not only ASCII ones.
  makeFolder("f-1", p + "\u00C1pfel.xcodeproj");
  makeFolder("g-1", p + "\u00E4rger.xcodeproj");
  // Equal names keep the listing's order (name order of the folders here).
  EXPECT_EQ(names(DerivedData::scan()),
            (std::vector<std::string>{"\u00C1pfel", "app", "App", "\u00E4rger", "Item 2", "Item 10",
                                      "Zeta"}));
}

TEST_F(DerivedDataTest, AMissingRootLoadsAnEmptyList) {
  DerivedData model;
  model.reload();
  EXPECT_TRUE(model.isLoading().get());
  settle();
  EXPECT_TRUE(model.folders()->empty());
  EXPECT_FALSE(model.isLoading().get());
  EXPECT_EQ(model.totalSize(), 0);
}

TEST_F(DerivedDataTest, ALoadListsTheFoldersThenMeasuresEachOne) {
  const fs::path foo = makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  writeFile(foo / "Build/Intermediates/a.o", 8192);
  writeFile(foo / "Index/.hidden-store", 4096);
  const fs::path cache = root() / "ModuleCache.noindex";
  writeFile(cache / "x.pcm", 4096 * 3);
  const std::int64_t plist = DerivedData::folderSize(foo) - 8192 - 4096;

  DerivedData model;
  model.reload();
  settle();
  ASSERT_EQ(model.folders()->size(), 2u);
  EXPECT_EQ(model.sizes()->at(foo), 8192 + 4096 + plist);
  EXPECT_EQ(model.sizes()->at(cache), 4096 * 3);
  EXPECT_EQ(model.totalSize(), 8192 + 4096 + plist + 4096 * 3);
  EXPECT_EQ(DerivedData::folderSize(root() / "absent"), 0);
}

TEST_F(DerivedDataTest, DeletingAFolderTakesItOutAtOnceAndOffTheDisk) {
  const fs::path foo = makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  const fs::path bar = makeFolder("Bar-1", makeProject("P/Bar.xcodeproj"));
  DerivedData model;
  model.reload();
  settle();

  std::optional<ui::Animation> animation;
  auto watch = model.folders().observe([&](const auto&) { animation = ui::currentAnimation(); });
  model.deleteFolders({model.folders()->back()});  // Foo
  EXPECT_EQ(names(model.folders().get()), (std::vector<std::string>{"Bar"}));
  EXPECT_EQ(animation, ui::Animation::spring(0.22, 0.85, 0));
  EXPECT_FALSE(model.sizes()->count(foo));
  EXPECT_TRUE(fs::exists(foo));  // the disk work runs in the background
  settle();
  EXPECT_FALSE(fs::exists(foo));
  EXPECT_TRUE(fs::exists(bar));
}

TEST_F(DerivedDataTest, DeletingEveryFolderKeepsTheIcons) {
  const std::string project = makeProject("P/Foo/Foo.xcodeproj");
  writePNG(home() / "P/Foo/Assets.xcassets/AppIcon.appiconset/icon.png", 32, 32);
  makeFolder("Foo-1", project);
  fs::create_directories(root() / "ModuleCache.noindex");
  DerivedData model;
  model.reload();
  settle();
  ASSERT_EQ(model.icons()->size(), 1u);

  model.deleteFolders(model.folders().get());
  EXPECT_TRUE(model.folders()->empty());
  EXPECT_TRUE(model.sizes()->empty());
  EXPECT_EQ(model.icons()->size(), 1u);
  settle();
  EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(DerivedDataTest, TheCleanUpSettingIsStoredAndDeletesLeftoversWhenOn) {
  makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  const fs::path gone = makeFolder("Gone-1", home().string() + "/P/Gone.xcodeproj");
  DerivedData model;
  EXPECT_FALSE(model.cleansLeftovers().get());
  model.reload();
  settle();

  model.setCleansLeftovers(false);
  EXPECT_EQ(platform::UserDefaults::standard().boolean("xcodeCleansLeftovers"), false);
  EXPECT_EQ(model.folders()->size(), 2u);

  model.setCleansLeftovers(true);
  EXPECT_EQ(platform::UserDefaults::standard().boolean("xcodeCleansLeftovers"), true);
  EXPECT_EQ(names(model.folders().get()), (std::vector<std::string>{"Foo"}));
  settle();
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(DerivedData().cleansLeftovers().get());  // read back by the next model
}

// The switch deletes the leftovers listed now; before the first load there
// are none, and that load deletes those it finds.
TEST_F(DerivedDataTest, TurningTheCleanUpOnBeforeAnyLoadLeavesTheLeftoversToTheFirstLoad) {
  makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  const fs::path gone = makeFolder("Gone-1", home().string() + "/P/Gone.xcodeproj");
  DerivedData model;
  const base::Date never = model.loadDate();
  model.setCleansLeftovers(true);
  settle();
  EXPECT_EQ(platform::UserDefaults::standard().boolean("xcodeCleansLeftovers"), true);
  EXPECT_EQ(model.loadDate(), never);
  EXPECT_FALSE(model.isLoading().get());
  EXPECT_TRUE(model.folders()->empty());
  EXPECT_TRUE(fs::exists(gone));

  model.reload();
  settle();
  EXPECT_EQ(names(model.folders().get()), (std::vector<std::string>{"Foo"}));
  EXPECT_FALSE(fs::exists(gone));
}

TEST_F(DerivedDataTest, ALoadWithTheCleanUpOnDeletesLeftoversBeforeMeasuringThem) {
  const fs::path gone = makeFolder("Gone-1", home().string() + "/P/Gone.xcodeproj");
  writeFile(gone / "Build/big", 1 << 16);
  makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  platform::UserDefaults::standard().set("xcodeCleansLeftovers", true);
  DerivedData model;
  model.setCleansLeftovers(true);  // nothing is listed yet: deletes nothing, loads nothing
  std::set<fs::path> measured;
  auto watch = model.sizes().observe([&](const DerivedData::Sizes& sizes) {
    for (const auto& [url, size] : sizes) measured.insert(url);
  });
  model.reload();
  settle();
  EXPECT_EQ(names(model.folders().get()), (std::vector<std::string>{"Foo"}));
  EXPECT_FALSE(measured.count(gone));
  EXPECT_FALSE(fs::exists(gone));
}

TEST_F(DerivedDataTest, AFolderDeletedWhileMeasuredNeverGetsASize) {
  const fs::path a = makeFolder("A-1", makeProject("P/A.xcodeproj"));
  const fs::path b = makeFolder("B-1", makeProject("P/B.xcodeproj"));
  DerivedData model;
  std::set<fs::path> measured;
  auto watch = model.sizes().observe([&](const DerivedData::Sizes& sizes) {
    for (const auto& [url, size] : sizes) measured.insert(url);
  });
  model.reload();
  // Step through the load until A's size is in; B's measurement is next.
  for (int i = 0; i < 100 && !model.sizes()->count(a); ++i) scheduler_.runDue();
  ASSERT_TRUE(model.sizes()->count(a));
  scheduler_.runDue();  // B's measurement starts
  model.deleteFolders({model.folders()->back()});
  settle();
  EXPECT_FALSE(measured.count(b));
  EXPECT_EQ(model.sizes()->size(), 1u);
}

TEST_F(DerivedDataTest, OnlyTheLastOfTwoReloadsIsApplied) {
  makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  const fs::path other = home() / "Other";
  const std::string project = makeProject("P/Bar.xcodeproj");
  fs::create_directories(other / "Bar-1");
  platform::writePlistFile((other / "Bar-1/info.plist").string(),
                           platform::PlistDict{{"WorkspacePath", project}});

  DerivedData model;
  std::vector<std::vector<std::string>> applied;
  auto watch = model.folders().observe([&](const auto& f) { applied.push_back(names(f)); });
  model.reload();
  mac_.preferences().setAppValue("IDECustomDerivedDataLocation",
                                 platform::PlistValue(other.string()), "com.apple.dt.Xcode");
  model.reload();
  EXPECT_TRUE(model.isLoading().get());
  settle();
  EXPECT_EQ(applied, (std::vector<std::vector<std::string>>{{"Bar"}}));
  EXPECT_FALSE(model.isLoading().get());
}

TEST_F(DerivedDataTest, SizesOfFoldersThatLeftTheListAreDroppedAtTheNextLoad) {
  const fs::path foo = makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  const fs::path bar = makeFolder("Bar-1", makeProject("P/Bar.xcodeproj"));
  DerivedData model;
  model.reload();
  settle();
  fs::remove_all(bar);
  model.reload();
  settle();
  EXPECT_EQ(model.sizes()->size(), 1u);
  EXPECT_TRUE(model.sizes()->count(foo));
}

TEST_F(DerivedDataTest, DeletionNeverReachesOutsideTheDerivedDataFolder) {
  const std::string project = makeProject("P/Foo.xcodeproj");
  const fs::path inside = makeFolder("Foo-1", project);
  const fs::path precious = home() / "Documents/Precious";
  writeText(precious / "thesis.txt", "years of work");
  fs::create_directory_symlink(precious, root() / "Link-1");
  fs::create_directories(root() / "Sub/Deeper");

  struct Case {
    fs::path url;
    bool deletable;
  };
  const std::vector<Case> cases = {
      {inside, true},
      {fs::path(inside.string() + "/"), true},
      {root() / "Link-1", false},  // a link leads anywhere
      {root() / "..", false},      // the folder above
      {root() / "../../Documents/Precious", false},
      {root() / "Sub/Deeper", false},  // not directly inside
      {root() / ".", false},
      {root(), false},  // the folder itself
      {precious, false},
      {root() / "plain", false},  // nothing there
  };
  for (const auto& c : cases)
    EXPECT_EQ(DerivedData::isDeletable(c.url, root()), c.deletable) << c.url;

  // Handed such folders, the model deletes none of them.
  DerivedData model;
  model.reload();
  settle();
  std::vector<DerivedDataFolder> doomed;
  for (const auto& c : cases) doomed.push_back({c.url, project, "x", true});
  model.deleteFolders(doomed);
  settle();
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(precious / "thesis.txt"));
  EXPECT_TRUE(fs::is_symlink(root() / "Link-1"));
  EXPECT_TRUE(fs::exists(root() / "Sub/Deeper"));
}

// A remover that deletes nothing: the disk refused every folder.
std::vector<DerivedData::URL> refusingRemover(const std::vector<DerivedData::URL>& urls,
                                              const DerivedData::URL&) {
  return urls;
}

TEST_F(DerivedDataTest, AFolderThatCouldNotBeDeletedIsListedAgain) {
  const fs::path foo = makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  makeFolder("Bar-1", makeProject("P/Bar.xcodeproj"));
  DerivedData model(refusingRemover);
  model.reload();
  settle();
  model.deleteFolders({model.folders()->front()});
  EXPECT_EQ(names(model.folders().get()), (std::vector<std::string>{"Foo"}));
  settle();
  EXPECT_EQ(names(model.folders().get()), (std::vector<std::string>{"Bar", "Foo"}));
  EXPECT_EQ(model.sizes()->count(foo), 1u);
  EXPECT_FALSE(model.isLoading().get());
}

TEST_F(DerivedDataTest, ALeftoverThatCouldNotBeDeletedIsListedWithoutEndlessRetries) {
  const fs::path gone = makeFolder("Gone-1", home().string() + "/P/Gone.xcodeproj");
  platform::UserDefaults::standard().set("xcodeCleansLeftovers", true);
  int attempts = 0;
  DerivedData model([&](const std::vector<DerivedData::URL>& urls, const DerivedData::URL&) {
    ++attempts;
    return urls;
  });
  model.reload();
  for (int i = 0; i < 5; ++i) settle();
  EXPECT_EQ(attempts, 1);
  ASSERT_EQ(model.folders()->size(), 1u);
  EXPECT_TRUE(model.folders()->front().isLeftover);
  EXPECT_TRUE(fs::exists(gone));
}

TEST_F(DerivedDataTest, AFolderMeasuresTheBlocksOfItsFilesWithoutFollowingLinks) {
  const fs::path folder = root() / "App-1";
  std::int64_t expected = 0;
  for (int d = 0; d < 12; ++d)
    for (int f = 0; f < 9; ++f) {
      const fs::path file = folder / ("D" + std::to_string(d)) / "deeper" / std::to_string(f);
      writeFile(file, static_cast<std::size_t>(d * 1000 + f * 37));
    }
  writeFile(home() / "big", 1 << 20);
  fs::create_symlink(home() / "big", folder / "link");
  fs::create_directory_symlink(home(), folder / "homelink");
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    if (!S_ISDIR(info.st_mode)) expected += static_cast<std::int64_t>(info.st_blocks) * 512;
  }
  EXPECT_EQ(DerivedData::folderSize(folder), expected);
  EXPECT_LT(expected, 1 << 20);
  EXPECT_EQ(DerivedData::folderSize(folder / "link"), 0);
  EXPECT_EQ(DerivedData::folderSize(root() / "missing"), 0);
}

// The bytes below `folder` as lstat counts them, folders and links' targets left out.
std::int64_t blocksBelow(const fs::path& folder) {
  std::int64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    if (!S_ISDIR(info.st_mode)) total += static_cast<std::int64_t>(info.st_blocks) * 512;
  }
  return total;
}

// Measuring folder after folder starts no thread per folder: a folder
// without sub-folders is read by the measuring thread alone, and the few
// helpers that a deep folder calls in stay for the next ones.
TEST_F(DerivedDataTest, AWalkerSetMeasuresFolderAfterFolderWithTheSameFewThreads) {
  const fs::path flat = root() / "Flat-1";
  writeFile(flat / "info.plist", 300);
  std::vector<fs::path> deep;
  for (int p = 0; p < 6; ++p) {
    deep.push_back(root() / ("Deep-" + std::to_string(p)));
    for (int d = 0; d < 8; ++d)
      for (int f = 0; f < 5; ++f)
        writeFile(deep.back() / ("Build/T" + std::to_string(d)) / "o" / std::to_string(f),
                  static_cast<std::size_t>(p * 700 + d * 300 + f * 41));
  }

  FolderWalkers walkers(3);
  EXPECT_EQ(walkers.measure(flat), blocksBelow(flat));
  EXPECT_EQ(walkers.threadCount(), 0u);
  for (const fs::path& folder : deep) {
    EXPECT_EQ(walkers.measure(folder), blocksBelow(folder)) << folder;
    EXPECT_EQ(measureFolder(folder), blocksBelow(folder)) << folder;
  }
  EXPECT_EQ(walkers.threadCount(), 3u);
  EXPECT_EQ(walkers.measure(root() / "missing"), 0);
  EXPECT_EQ(walkers.measure(flat / "info.plist"), 0);
}

// Listing, measuring and deleting run off the main thread on the model's
// lanes: a load of many folders makes no logical thread per folder.
TEST_F(DerivedDataTest, TheFileWorkRunsOnItsLanesWhateverTheNumberOfFolders) {
  for (int i = 0; i < 30; ++i) {
    const std::string name = "App" + std::to_string(i);
    makeFolder(name + "-1", i % 2 ? makeProject("P/" + name + ".xcodeproj")
                                  : home().string() + "/Gone/" + name + ".xcodeproj");
  }
  std::vector<std::string> removedOn;
  DerivedData model([&](const std::vector<DerivedData::URL>& urls, const DerivedData::URL& root) {
    removedOn.push_back(base::Scheduler::current().currentThreadName());
    return DerivedData::removeFolders(urls, root);
  });
  const base::ThreadId before = scheduler_.createThread("probe", base::ThreadKind::worker);
  model.reload();
  for (int i = 0; i < 20 && model.sizes()->size() < 30; ++i) settle();
  ASSERT_EQ(model.sizes()->size(), 30u);
  model.cleanLeftovers();
  settle();
  const base::ThreadId after = scheduler_.createThread("probe", base::ThreadKind::worker);
  EXPECT_EQ(after - before, 1u);
  EXPECT_EQ(removedOn, (std::vector<std::string>{"com.tarnell.Morvane.DerivedData.deletion"}));
  EXPECT_EQ(model.folders()->size(), 15u);
}

// The size pass, the icon pass and deletions run side by side: while the
// walker is held in the middle of one folder, that folder's icon arrives and
// the user's deletion of another folder goes through.
TEST_F(DerivedDataTest, AnIconArrivesAndADeletionCompletesWhileAFolderIsMeasured) {
  const std::string project = makeProject("P/App/App.xcodeproj");
  writePNG(home() / "P/App/Assets.xcassets/AppIcon.appiconset/icon.png", 32, 32);
  const fs::path app = makeFolder("App-1", project);
  const fs::path old = makeFolder("Old-1", makeProject("P/Old.xcodeproj"));
  base::DispatchSemaphore letGo;
  bool isHeld = false;
  DerivedData model(&DerivedData::removeFolders, [&](const DerivedData::URL& folder) {
    if (folder == app) {
      isHeld = true;
      letGo.wait();
      isHeld = false;
    }
    return DerivedData::folderSize(folder);
  });

  struct Seen {
    bool isHeld;
    bool hasIcon;
    bool isOldOnDisk;
  };
  std::optional<Seen> seen;
  model.reload();
  const base::ThreadId main = scheduler_.mainThread();
  scheduler_.post(
      main, [&] { model.deleteFolders({model.folders()->back()}); }, base::Seconds(0.1));
  scheduler_.post(
      main,
      [&] {
        seen = Seen{isHeld, model.icons()->count(app) == 1, fs::exists(old)};
        letGo.signal();
      },
      base::Seconds(0.5));
  scheduler_.advanceBy(base::Seconds(1));

  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->isHeld);
  EXPECT_TRUE(seen->hasIcon);
  EXPECT_FALSE(seen->isOldOnDisk);
  // Let go, the held folder's size arrives; the deleted one never gets one.
  EXPECT_EQ(names(model.folders().get()), (std::vector<std::string>{"App"}));
  EXPECT_EQ(model.sizes()->at(app), blocksBelow(app));
  EXPECT_EQ(model.sizes()->size(), 1u);
}

// A folder deeper than a path may be long is measured to its last file and
// deleted whole; a link inside it goes as a link, what it leads to stays.
TEST_F(DerivedDataTest, AFolderTooDeepForAPathIsMeasuredAndDeletedWhole) {
  const fs::path precious = home() / "Documents/Precious";
  writeText(precious / "thesis.txt", "years of work");
  const fs::path deep = makeFolder("Deep-1", makeProject("P/Deep.xcodeproj"));
  const std::int64_t plist = blocksBelow(deep);
  const std::int64_t files = makeDeepTree(deep, 60, 20, 100'000, precious);
  ASSERT_GE(files, 20 * 100'000);

  DerivedData model;
  model.reload();
  settle();
  EXPECT_EQ(model.sizes()->at(deep), plist + files);

  model.deleteFolders(model.folders().get());
  settle();
  EXPECT_FALSE(fs::exists(fs::symlink_status(deep)));
  EXPECT_EQ(names(model.folders().get()), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(precious / "thesis.txt"));
}

// A size that arrives changes its own entry: the other entries stay where
// they are, and a size measured again unchanged tells nobody.
TEST_F(DerivedDataTest, AnArrivingSizeChangesItsEntryAlone) {
  const fs::path foo = makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  const fs::path bar = makeFolder("Bar-1", makeProject("P/Bar.xcodeproj"));
  DerivedData model;
  model.reload();
  settle();
  ASSERT_EQ(model.sizes()->size(), 2u);
  const std::int64_t* kept = &model.sizes()->at(bar);
  int told = 0;
  auto watch = model.sizes().observe([&](const auto&) { ++told; });

  writeFile(foo / "Build/a.o", 8192);
  model.reload();
  settle();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(&model.sizes()->at(bar), kept);
  EXPECT_EQ(model.sizes()->at(foo), blocksBelow(foo));
  EXPECT_EQ(model.totalSize(), blocksBelow(foo) + blocksBelow(bar));

  // Whoever changes the map, the total follows it.
  model.sizes().set({{bar, 5}});
  EXPECT_EQ(model.totalSize(), 5);
  model.deleteFolders({model.folders()->front()});  // Bar
  EXPECT_EQ(model.totalSize(), 0);
}

TEST_F(DerivedDataTest, NothingIsDeletedBeforeAListWasRead) {
  const fs::path foo = makeFolder("Foo-1", home().string() + "/P/Gone.xcodeproj");
  DerivedData model;
  model.deleteFolders({{foo, "x", "Foo", true}});
  settle();
  EXPECT_TRUE(fs::exists(foo));
}

TEST_F(DerivedDataTest, IconsAreSearchedOnceAndNeverForLeftoversOrTheModuleCache) {
  const std::string project = makeProject("P/Foo/Foo.xcodeproj");
  const fs::path set = home() / "P/Foo/Assets.xcassets/AppIcon.appiconset";
  writePNG(set / "icon.png", 40, 40);
  const fs::path foo = makeFolder("Foo-1", project);
  makeFolder("Gone-1", home().string() + "/P/Gone/Gone.xcodeproj");
  writePNG(home() / "P/Gone/AppIcon.appiconset/icon.png", 40, 40);  // never looked at
  fs::create_directories(root() / "ModuleCache.noindex");

  DerivedData model;
  model.reload();
  settle();
  ASSERT_EQ(model.icons()->size(), 1u);
  const IconImage first = model.icons()->at(foo);

  // The cache keeps the first icon even when the project's icon changes.
  writePNG(set / "icon.png", 80, 80);
  model.reload();
  settle();
  EXPECT_EQ(model.icons()->at(foo), first);
}

}  // namespace
}  // namespace strandle
