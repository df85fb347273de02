// A desk on which the program holds every open file a Mac app may have: 260
// favourite folders, each watched with a descriptor of its own. The runner's
// outputs, the preferences that the Mac's own service writes and the
// system's fonts do not come out of the program's share, so the run still
// ends whole and its texts are set in their fonts.

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "main/open_file_limit.h"
#include "scenarios/scenario_fixture.h"
#include "ui/dump_subtree.h"
#include "ui/outside_app_file_limit.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

// Tiles of four folders each, as many as the favourites hold folders.
constexpr int kFolders = 260;
constexpr int kFoldersATile = 4;

class EveryDescriptorTakenTest : public ScenarioRunTest {
 protected:
  // A home whose stored favourites are its Downloads folder, then `folders`
  // folders.
  std::string homeWithFavouriteFolders(const std::string& name, int folders) {
    const std::string home = path(name);
    fs::create_directories(home + "/Downloads");
    std::string shelf = R"([{"id":"D","items":[{"folder":{"_0":{"url":"file://)" + home +
                        R"(/Downloads/","arrangement":1,"layout":2}}}]})";
    for (int tile = 0; tile < folders / kFoldersATile; ++tile) {
      shelf += ",{";
      shelf += R"("id":"T)" + std::to_string(tile) + R"(","items":[)";
      for (int n = 0; n < kFoldersATile; ++n) {
        const std::string folder = home + "/Folders/f" + std::to_string(tile * kFoldersATile + n);
        fs::create_directories(folder);
        shelf += n ? "," : "";
        shelf +=
            R"({"folder":{"_0":{"url":"file://)" + folder + R"(/","arrangement":1,"layout":2}}})";
      }
      shelf += "]}";
    }
    shelf += "]";
    fs::create_directories(home + "/Library/Preferences");
    platform::PlistDict defaults;
    defaults["shelf"] = platform::PlistData(shelf.begin(), shelf.end());
    EXPECT_TRUE(platform::writePlistFile(home + "/Library/Preferences/com.tarnell.Morvane.plist",
                                         platform::PlistValue(std::move(defaults))));
    return home;
  }

  // The stored favourites as the dump lists them: each tile's folder paths.
  nlohmann::json storedFavourites(const std::string& home) const {
    const auto shelf = preference(home, "com.tarnell.Morvane", "shelf");
    if (!shelf || !shelf->isData()) return nullptr;
    const auto tiles = nlohmann::json::parse(shelf->data()->begin(), shelf->data()->end());
    nlohmann::json paths = nlohmann::json::array();
    for (const auto& tile : tiles) {
      nlohmann::json items = nlohmann::json::array();
      for (const auto& item : tile["items"]) {
        std::string url = item["folder"]["_0"]["url"];
        items.push_back(url.substr(std::string("file://").size(), url.size() - 8));
      }
      paths.push_back(items);
    }
    return paths;
  }
};

// The header of the Downloads stack as the desk opens it: the folder's name
// (semibold), the sort order (medium) and their symbols, each as wide as its
// font sets it ("Downloads" 69 points, a symbol as wide as its size); a face
// that did not load would set them as wider empty boxes.
constexpr const char* kStackHeader = R"(HStack [14, 14, 476, 30] spacing=8
  Overlay [14, 14, 128, 30] label="Open Downloads in Finder" help="Open in Finder"
    Background [14, 14, 128, 30]
      Material [14, 14, 128, 30] Capsule regular
      Background [14, 14, 128, 30]
        Capsule [14, 14, 128, 30] continuous fill=#00000000
        Frame [14, 14, 128, 30] height=30
          Padding [14, 19, 128, 20] top=0 leading=7 bottom=0 trailing=11
            HStack [21, 19, 110, 20] spacing=6
              Frame [21, 19, 20, 20] width=20 height=20
                Image [21, 19, 20, 20] bitmap=64x64
              Text [47, 21.12, 69, 15.75] "Downloads" font=13 semibold color=#000000D9 lines=1
              Symbol [122, 24.5, 9, 9] "arrow.up.forward" font=9 bold
  Spacer [150, 29, 168, 0]
  Overlay [326, 14, 84, 30] label="Sort By Name"
    Background [326, 14, 84, 30]
      Material [326, 14, 84, 30] Capsule regular
      Background [326, 14, 84, 30]
        Capsule [326, 14, 84, 30] continuous fill=#00000000
        Frame [326, 14, 84, 30] height=30
          Padding [326, 21.62, 84, 14.75] top=0 leading=11 bottom=0 trailing=11
            HStack [337, 21.62, 62, 14.75] spacing=5
              Symbol [337, 24, 10, 10] "arrow.up.arrow.down" font=10 semibold
              Text [352, 21.62, 34, 14.75] "Name" font=12 medium color=#000000D9
              Symbol [391, 25, 8, 8] "chevron.down" font=8 bold
  Background [418, 14, 72, 30]
    Material [418, 14, 72, 30] Capsule regular
    Padding [418, 14, 72, 30] 2
      HStack [420, 16, 68, 26] spacing=0
        Background [420, 16, 34, 26] label="View as Grid" help="Grid"
          Capsule [420, 16, 34, 26] shadow=#0000001F/1.5 continuous fill=#FFFFFFE6
          Frame [420, 16, 34, 26] width=34 height=26
            Symbol [431, 23, 12, 12] "square.grid.2x2" font=12 semibold
        Frame [454, 16, 34, 26] label="View as List" help="List" width=34 height=26
          Symbol [465, 23, 12, 12] "list.bullet" font=12 semibold
)";

TEST_F(EveryDescriptorTakenTest, TheRunEndsWholeWithItsSettingsStoredAndItsTextsInTheirFonts) {
  // The sanitizers check an object's dynamic type through a pipe the first
  // time they meet the type; the same desk run first past the app's limit,
  // with the same outputs, lets them meet the desk's types before the run
  // that leaves none.
  {
    const ui::OutsideAppFileLimit room;
    const std::string rehearsal = homeWithFavouriteFolders("rehearsal", kFolders);
    ASSERT_EQ(run({"--scenario", scenario("every_descriptor_taken.json"), "--home", rehearsal,
                   "--dump", path("rehearsal.json"), "--log", path("rehearsal.log"), "--snapshots",
                   path("rehearsal-shots"), "--layouts", path("rehearsal-layouts")})
                  .status,
              kExitCompleted);
  }

  const std::string home = homeWithFavouriteFolders("home", kFolders);
  const nlohmann::json before = storedFavourites(home);
  const auto o = run({"--scenario", scenario("every_descriptor_taken.json"), "--home", home,
                      "--dump", path("state.json"), "--log", path("run.log"), "--snapshots",
                      path("shots"), "--layouts", path("layouts")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;

  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  std::error_code ec;
  EXPECT_GT(fs::file_size(path("run.log"), ec), 0u) << ec.message();
  EXPECT_GT(fs::file_size(path("shots") + "/display-1.png", ec), 0u) << ec.message();

  // The favourite dragged while the program held every descriptor: the
  // stored favourites are the ones the bar shows.
  const auto& shown = dump["bars"][0]["sections"]["favorites"];
  std::size_t folders = 0;
  for (const auto& tile : shown) folders += tile.size();
  EXPECT_EQ(folders, static_cast<std::size_t>(kFolders) + 1);
  EXPECT_NE(shown, before);
  EXPECT_EQ(storedFavourites(home), shown);

  // The program's own limit is the Mac's again once the outputs are written.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, kMacOpenFileLimit);

  // The stack opened while the program held every descriptor, and opened
  // again by a program whose favourites are gone but for the desk's first
  // tile: the text system keeps the fonts it loaded for the process, as it
  // kept them for the run.
  const std::string removed = homeWithFavouriteFolders("removed", kFoldersATile);
  const auto again = run({"--scenario", scenario("every_descriptor_taken.json"), "--home", removed,
                          "--layouts", path("layouts-removed")});
  ASSERT_EQ(again.status, kExitCompleted) << again.err;
  for (const char* layouts : {"layouts", "layouts-removed"}) {
    SCOPED_TRACE(layouts);
    std::ostringstream stack;
    stack << std::ifstream(path(layouts) + "/stack-1.txt").rdbuf();
    EXPECT_EQ(ui::dumpSubtree(stack.str(), "HStack [14, 14, 476, 30]"), kStackHeader);
  }
}

}  // namespace
}  // namespace strandle
