// A file's tags set from its menu in a stack. The dots: a click on a dot
// toggles that colour's tag on the file, a click beside the dots changes
// nothing, and each menu shows the tags the file has when it opens. The
// Tags… dialog: a desk reads the token field's tokens in the dump and edits
// them in its answer, and a name with a comma stays one tag; a file with
// hundreds of tags opens it at the size of any other, its field as the
// program sized it. The copy of the home a run leaves keeps the tags.

#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include "binary_string_list.h"
#include "platform/extended_attributes.h"
#include "platform/plist.h"
#include "scenarios/scenario_fixture.h"
#include "ui/bitmap.h"

namespace strandle {
namespace {

// The file's tags as the Finder stores them (name, line feed, colour), in
// the attribute of that name (the file system may put it in a namespace).
std::vector<std::string> storedTags(const std::string& path) {
  const std::string kAttribute = "com.apple.metadata:_kMDItemUserTags";
  std::string names(4096, '\0');
  const ssize_t listed = listxattr(path.c_str(), names.data(), names.size());
  std::string attribute;
  for (std::size_t at = 0; listed > 0 && at < static_cast<std::size_t>(listed);) {
    const std::string name = names.c_str() + at;
    if (name.ends_with(kAttribute)) attribute = name;
    at += name.size() + 1;
  }
  if (attribute.empty()) return {};
  const ssize_t size = getxattr(path.c_str(), attribute.c_str(), nullptr, 0);
  if (size <= 0) return {};
  platform::PlistData bytes(static_cast<std::size_t>(size));
  getxattr(path.c_str(), attribute.c_str(), bytes.data(), bytes.size());
  const auto plist = platform::decodePlist(bytes);
  std::vector<std::string> tags;
  if (plist && plist->isArray())
    for (const auto& tag : *plist->array())
      if (tag.isString()) tags.push_back(*tag.string());
  return tags;
}

TEST_F(ScenarioRunTest, ClicksOnAFilesTagDotsToggleItsColourTags) {
  const auto o = run({"--scenario", scenario("tag_dots.json"), "--home", path("home"), "--dump",
                      path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];

  // Red on, blue on, a click beside the dots, red off again.
  EXPECT_EQ(storedTags(path("home") + "/Downloads/report.txt"),
            (std::vector<std::string>{"Blue\n4"}));
  const auto& menus = dump["menuItemsShown"];
  ASSERT_EQ(menus.size(), 4u) << menus;
  for (const auto& menu : menus) {
    const auto dots = std::find_if(menu.begin(), menu.end(), [](const nlohmann::json& item) {
      return item.value("view", "") == "TagDotsView";
    });
    EXPECT_NE(dots, menu.end()) << menu;
  }
}

// A run that writes its default outputs copies the home as it was left, a
// file's tags with it.
TEST_F(ScenarioRunTest, TheHomeCopiedAtTheEndKeepsTheTags) {
  Outcome o;
  {
    const InFolder in(folder_);
    o = run({"--scenario", scenario("tag_dots.json")});
  }
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  EXPECT_EQ(o.err.find("could not be copied"), std::string::npos) << o.err;
  EXPECT_EQ(storedTags(path("strandle-out/home/Downloads/report.txt")),
            (std::vector<std::string>{"Blue\n4"}));
}

TEST_F(ScenarioRunTest, ADeskReadsAndEditsTheTagsDialogsTokens) {
  const auto o = run({"--scenario", scenario("tags_dialog.json"), "--home", path("home"), "--dump",
                      path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];

  // Set to one name with a comma, Done unchanged, a name added, the first
  // removed, then Cancel after clearing the field.
  EXPECT_EQ(storedTags(path("home") + "/Downloads/report.txt"),
            (std::vector<std::string>{"Urgent"}));
  nlohmann::json shown = nlohmann::json::array();
  for (const auto& alert : dump["alertsShown"])
    shown.push_back({alert["tokens"], alert["response"]});
  EXPECT_EQ(shown, nlohmann::json::parse(R"([[[], 1000], [["Smith, John"], 1000],
      [["Smith, John"], 1000], [["Smith, John", "Urgent"], 1000], [["Urgent"], 1001]])"));
}

// 800 tags of 40 characters (one name shared in the list, as the Mac may
// store it): the dialog's token field keeps the program's 300 x 24 points,
// its tokens beyond it out of sight, and its picture is written at the size
// of the same dialog for a file with one tag.
TEST_F(ScenarioRunTest, TheTagsDialogOfAFileWithHundredsOfTagsKeepsItsSize) {
  const std::string downloads = path("home") + "/Downloads";
  std::filesystem::create_directories(downloads);
  const auto tag = [&](const std::string& name, const std::vector<std::uint8_t>& list) {
    std::ofstream(downloads + "/" + name) << name;
    const std::string attribute =
        platform::linuxAttributeName("com.apple.metadata:_kMDItemUserTags");
    ASSERT_EQ(
        setxattr((downloads + "/" + name).c_str(), attribute.c_str(), list.data(), list.size(), 0),
        0);
  };
  const std::string forty(40, 'q');
  tag("crowded.txt", testing_support::sharedReferences({800}, forty));
  tag("single.txt", testing_support::stringList({"Work"}));

  const auto o = run({"--scenario", scenario("crowded_tags_dialog.json"), "--home", path("home"),
                      "--dump", path("state.json"), "--snapshots", path("pictures")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  const auto& shown = dump["alertsShown"];
  ASSERT_EQ(shown.size(), 3u) << shown;
  EXPECT_EQ(shown[0]["tokens"].size(), 800u);
  for (const int i : {0, 1}) {
    EXPECT_EQ(shown[i].value("fieldFrame", nlohmann::json()), nlohmann::json({0, 0, 300, 24})) << i;
    EXPECT_EQ(shown[i].value("firstResponder", ""), "field") << i;
  }
  EXPECT_EQ(shown[2].value("fieldFrame", nlohmann::json()), nlohmann::json({0, 0, 280, 24}));
  EXPECT_EQ(shown[2].value("firstResponder", ""), "field");

  const auto crowded = ui::Bitmap::readPNG(path("pictures") + "/alert-1.png");
  const auto single = ui::Bitmap::readPNG(path("pictures") + "/alert-2.png");
  ASSERT_TRUE(crowded && single);
  EXPECT_EQ(crowded->pixelWidth(), single->pixelWidth());
  EXPECT_EQ(crowded->pixelHeight(), single->pixelHeight());
}

}  // namespace
}  // namespace strandle
