// Bounces and badges of the system Dock in the model, on the virtual clock:
// which bounces count as asking for attention, how long attention lasts,
// the front app ending it, the log line, and the badges republished only
// when they change.

#include "model_fixture.h"

namespace strandle {
namespace {

constexpr const char* kAttentionDesk = R"({
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600]}]},
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
     "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500]}]},
    {"bundle": "com.apple.Notes", "name": "Notes", "path": "/Applications/Notes.app",
     "windows": [{"title": "List", "frame": [300, 200, 600, 500]}]},
    {"bundle": "com.example.Editor", "name": "Editor", "path": "/Applications/Editor.app",
     "running": false, "windows": [{"title": "Untitled", "frame": [300, 200, 600, 500]}]}
  ]})";

class AttentionTest : public ModelTest {
 protected:
  void SetUp() override {
    boot(kAttentionDesk);
    start();
    mac().activate("com.apple.Safari");
  }
  void dock(const std::string& what, nlohmann::json fields) {
    fields["do"] = what;
    mac().perform(sim::TimelineAction{0, what, fields, "test"});
  }
  void bounce(const std::string& bundle, bool on) {
    dock("dockBounce", {{"bundle", bundle}, {"on", on}});
  }
  std::set<std::string> attention() { return *store().attentionIDs; }
};

TEST_F(AttentionTest, ABackgroundAppBouncingAsksForAttentionUntilItStops) {
  advance(base::Seconds(6));  // launched more than 5 s ago
  bounce("com.apple.mail", true);
  bounce("com.apple.Notes", true);
  advance(base::Seconds(0.3));
  EXPECT_EQ(attention(), (std::set<std::string>{"com.apple.Notes", "com.apple.mail"}));
  advance(base::Seconds(3));  // still bouncing: it stays
  EXPECT_EQ(attention().size(), 2u);

  bounce("com.apple.mail", false);
  bounce("com.apple.Notes", false);
  advance(base::Seconds(1.2));
  EXPECT_EQ(attention().size(), 2u);  // held for up to 1.4 s after the last sighting
  advance(base::Seconds(0.5));
  EXPECT_TRUE(attention().empty());
  EXPECT_EQ(
      lines("DockStore"),
      (std::vector<std::string>{"attention: [com.apple.Notes, com.apple.mail]", "attention: []"}));
}

TEST_F(AttentionTest, LaunchBouncesAndTheFrontAppNeverCount) {
  mac().launch("com.example.Editor");
  advance(base::Seconds(1));
  mac().activate("com.apple.Safari");
  bounce("com.example.Editor", true);  // within 5 s of its launch
  advance(base::Seconds(3));
  EXPECT_TRUE(attention().empty());

  store().launchingIDs.set({"com.example.Editor"});  // a launch the bar started
  advance(base::Seconds(3));
  EXPECT_TRUE(attention().empty());

  store().launchingIDs.set({});
  advance(base::Seconds(0.3));
  EXPECT_EQ(attention(), (std::set<std::string>{"com.example.Editor"}));
  // Coming to the front ends it at once, and a bouncing front app does not
  // ask again.
  mac().activate("com.example.Editor");
  advance(base::Seconds(0.01));
  EXPECT_TRUE(attention().empty());
  advance(base::Seconds(2));
  EXPECT_TRUE(attention().empty());
}

TEST_F(AttentionTest, BadgesArePublishedOnlyWhenTheyChange) {
  int published = 0;
  const auto counting = store().badges.observe([&] { ++published; });
  dock("dockBadge", {{"bundle", "com.apple.mail"}, {"text", "3"}});
  advance(base::Seconds(2.1));
  EXPECT_EQ(*store().badges, (std::map<std::string, std::string>{{"com.apple.mail", "3"}}));
  EXPECT_EQ(published, 1);
  advance(base::Seconds(4));  // the same labels
  EXPECT_EQ(published, 1);
  dock("dockBadge", {{"bundle", "com.apple.mail"}, {"text", "4"}});
  advance(base::Seconds(2));
  EXPECT_EQ(store().badges->at("com.apple.mail"), "4");
  EXPECT_EQ(published, 2);
}

}  // namespace
}  // namespace strandle
