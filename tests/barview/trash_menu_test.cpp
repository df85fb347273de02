// The Trash tile's menu on the simulated Mac: "Empty Trash" only while the
// Trash holds something (a Trash that cannot be read holds nothing), the
// confirmation, the Finder emptying the Trash when the program may control
// it, and the failure alert when it may not.

#include <filesystem>
#include <fstream>

#include "barview_fixture.h"
#include "model/dock_store.h"
#include "ui/dump_subtree.h"

namespace strandle {
namespace {

std::string deskWithTrash(const std::string& automation) {
  std::string d = desk(72);
  // One file in the Trash besides the Finder's own ".DS_Store".
  const std::string files =
      R"("files": {".Trash/old.txt": {"size": 10}, ".Trash/.DS_Store": {"size": 1}},
    "permissions": {"automation": )" +
      automation + "},";
  return d.insert(d.find('{') + 1, files);
}

class TrashMenuTest : public BarViewTest {
 protected:
  // Right-clicks the Trash, choosing `item` from its menu.
  void choose(const std::string& item) {
    mac().queueMenuAnswer(item);
    ASSERT_TRUE(bar().panel->rightClick(centre("Trash")));
  }
  std::size_t eventsSent() { return mac().dump()["appleEventsSent"].size(); }
};

TEST_F(TrashMenuTest, EmptyTrashAsksThenHasTheFinderEmptyIt) {
  boot(deskWithTrash("true"));
  ASSERT_FALSE(store().isTrashEmpty.get());
  mac().queueAlertAnswer("Empty Trash");
  choose("Empty Trash");
  ASSERT_FALSE(mac().menusShown().empty());
  EXPECT_EQ(mac().menusShown().back(), (std::vector<std::string>{"Open", "-", "Empty Trash"}));
  ASSERT_FALSE(mac().alertsShown().empty());
  EXPECT_EQ(mac().alertsShown().back()["message"],
            "Are you sure you want to permanently erase the items in the Trash?");
  advance(2.1);  // the send, then the next read of the Trash
  EXPECT_EQ(mac().dump()["appleEventsSent"],
            nlohmann::json::parse(R"([["com.apple.finder", "fndr", "empt"]])"));
  EXPECT_TRUE(store().isTrashEmpty.get());
  EXPECT_EQ(mac().alertsShown().size(), 1u);

  // Now empty: the item is there but cannot be chosen.
  choose("Empty Trash");
  EXPECT_EQ(mac().alertsShown().size(), 1u);
}

TEST_F(TrashMenuTest, CancelDoesNothingAndARefusalShowsTheFailure) {
  boot(deskWithTrash("false"));
  mac().queueAlertAnswer("Cancel");
  choose("Empty Trash");
  advance(0.5);
  EXPECT_EQ(mac().alertsShown().size(), 1u);
  EXPECT_EQ(eventsSent(), 0u);

  mac().queueAlertAnswer("Empty Trash");
  choose("Empty Trash");
  advance(0.5);
  ASSERT_EQ(mac().alertsShown().size(), 3u);
  EXPECT_EQ(mac().alertsShown().back()["message"], "Strandle could not empty the Trash.");
  EXPECT_EQ(mac().alertsShown().back()["informative"],
            "Allow Strandle to control Finder in Privacy & Security \u203A Automation.");
  EXPECT_EQ(eventsSent(), 0u);
  EXPECT_FALSE(store().isTrashEmpty.get());
}

// A Trash the program may not read counts as empty, in the model, on the
// tile and in the menu, as an emptied one does. Without the system's full
// picture, a full Trash's tile draws nothing, so the pictures tell apart.
TEST_F(TrashMenuTest, ATrashThatCannotBeReadShowsEmpty) {
  std::string d = deskWithTrash("true");
  d.replace(d.find(R"("version")"), 0, R"("missingImages": ["NSTrashFull"], )");
  boot(d);
  const auto tile = [&] { return ui::dumpSubtree(dump(), R"(label="Trash")"); };
  ASSERT_FALSE(store().isTrashEmpty.get());
  const std::string full = tile();
  const std::string trash = mac().home() + "/.Trash";

  std::filesystem::remove_all(trash);
  std::ofstream(trash) << "no folder to list";
  advance(2.1);  // the next read of the Trash
  EXPECT_TRUE(store().isTrashEmpty.get());
  const std::string unreadable = tile();
  choose("Empty Trash");
  EXPECT_TRUE(mac().alertsShown().empty()) << "the item cannot be chosen";

  std::filesystem::remove(trash);
  std::filesystem::create_directory(trash);
  advance(2.1);
  EXPECT_EQ(unreadable, tile());
  EXPECT_NE(unreadable, full);
}

}  // namespace
}  // namespace strandle
