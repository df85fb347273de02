// A desk on which the program holds every open file a Mac app may have: 260
// favourite folders, each watched with a descriptor of its own. The runner's
// outputs and the preferences that the Mac's own service writes do not come
// out of the program's share, so the run still ends whole.

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "main/open_file_limit.h"
#include "scenarios/scenario_fixture.h"
#include "sim/outside_app_file_limit.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

// Tiles of four folders each, as many as the favourites hold folders.
constexpr int kFolders = 260;
constexpr int kFoldersATile = 4;

class EveryDescriptorTakenTest : public ScenarioRunTest {
 protected:
  // A home whose stored favourites name `folders` folders.
  std::string homeWithFavouriteFolders(const std::string& name, int folders) {
    const std::string home = path(name);
    std::string shelf = "[";
    for (int tile = 0; tile < folders / kFoldersATile; ++tile) {
      shelf += tile ? ",{" : "{";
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

TEST_F(EveryDescriptorTakenTest, TheRunEndsWithItsOutputsAndItsSettingsStored) {
  // The sanitizers check an object's dynamic type through a pipe the first
  // time they meet the type; the same desk run first past the app's limit
  // lets them meet the desk's types before the run that leaves none.
  {
    const sim::OutsideAppFileLimit room;
    const std::string rehearsal = homeWithFavouriteFolders("rehearsal", kFolders);
    ASSERT_EQ(run({"--scenario", scenario("every_descriptor_taken.json"), "--home", rehearsal,
                   "--dump", path("rehearsal.json")})
                  .status,
              kExitCompleted);
  }

  const std::string home = homeWithFavouriteFolders("home", kFolders);
  const nlohmann::json before = storedFavourites(home);
  const auto o =
      run({"--scenario", scenario("every_descriptor_taken.json"), "--home", home, "--dump",
           path("state.json"), "--log", path("run.log"), "--snapshots", path("shots")});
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
  EXPECT_EQ(folders, static_cast<std::size_t>(kFolders));
  EXPECT_NE(shown, before);
  EXPECT_EQ(storedFavourites(home), shown);

  // The program's own limit is the Mac's again once the outputs are written.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, kMacOpenFileLimit);
}

}  // namespace
}  // namespace strandle
