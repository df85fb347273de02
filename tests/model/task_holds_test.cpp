// The model's window read and its Dock bounce and badge reads hold the model
// until their results are applied: dropped by everyone else while a read is
// under way, it still hears the read's answer, and goes once the task is
// done.

#include <functional>
#include <string>

#include "model_fixture.h"
#include "sim/scenario.h"

namespace strandle {
namespace {

constexpr const char* kDockDesk = R"({
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600]}]},
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
     "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500]}]}
  ]})";

class TaskHoldsTest : public ModelTest {
 protected:
  void dock(const std::string& what, nlohmann::json fields) {
    fields["do"] = what;
    mac().perform(sim::TimelineAction{0, what, fields, "test"});
  }
};

TEST_F(TaskHoldsTest, AReadUnderWayKeepsTheModelUntilItsAnswerIsApplied) {
  struct Row {
    const char* name;
    // Readies the desk so that the read changes what `watch` observes.
    std::function<void()> ready;
    std::function<base::Subscription(DockStore&, std::function<void()>)> watch;
    std::function<void(DockStore&)> read;
  };
  const Row rows[] = {
      {"a window read with a rebuild", [] {},
       [](DockStore& s, std::function<void()> heard) {
         return s.windowAppGroups.observe(std::move(heard));
       },
       [](DockStore& s) { s.requestWindowRead(true); }},
      {"a poll of the Dock's bounces",
       [this] {
         mac().activate("com.apple.Safari");
         advance(base::Seconds(6));  // Mail launched more than 5 s ago
         dock("dockBounce", {{"bundle", "com.apple.mail"}, {"on", true}});
       },
       [](DockStore& s, std::function<void()> heard) {
         return s.attentionIDs.observe(std::move(heard));
       },
       [](DockStore& s) { s.pollBounces(); }},
      {"a read of the Dock's badges",
       [this] {
         dock("dockBadge", {{"bundle", "com.apple.mail"}, {"text", "3"}});
       },
       [](DockStore& s, std::function<void()> heard) { return s.badges.observe(std::move(heard)); },
       [](DockStore& s) { s.readBadges(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    boot(kDockDesk);
    start();
    advance(base::Seconds(0.01));  // the reads of the start are done
    row.ready();
    int heard = 0;
    const base::Subscription watching = row.watch(store(), [&] { ++heard; });
    const base::WeakPtr<DockStore> model = store().weak();
    row.read(store());
    store_.reset();  // the task is now the model's only holder
    EXPECT_TRUE(model);
    advance(base::Seconds(1));  // the Dock answers its Accessibility reads in its own time
    EXPECT_GT(heard, 0);
    EXPECT_FALSE(model);  // let go once the answer was applied
  }
}

}  // namespace
}  // namespace strandle
