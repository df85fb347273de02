// The Trash tile's menu on the simulated Mac: "Empty Trash" only while the
// Trash holds something, the confirmation, the Finder emptying the Trash
// when the program may control it, and the failure alert when it may not.

#include "barview_fixture.h"
#include "model/dock_store.h"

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

}  // namespace
}  // namespace strandle
