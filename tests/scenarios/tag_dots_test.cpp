// A file's tags set from its menu in a stack. The dots: a click on a dot
// toggles that colour's tag on the file, a click beside the dots changes
// nothing, and each menu shows the tags the file has when it opens. The
// Tags… dialog: a desk reads the token field's tokens in the dump and edits
// them in its answer, and a name with a comma stays one tag. The copy of
// the home a run leaves keeps the tags.

#include <sys/xattr.h>

#include "platform/plist.h"
#include "scenarios/scenario_fixture.h"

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

}  // namespace
}  // namespace strandle
