// The program's own windows as the window server lists them: it records what
// it needs of them on the main thread, when they are ordered or changed, and
// its window-list readers on other threads never call into the program.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

// A window of the program that notes every read of its state and the thread it ran on.
class CountingWindow : public platform::OwnWindow {
 public:
  platform::OwnWindowState ownWindowState() const override {
    ++reads;
    if (!base::Scheduler::current().isMainThread()) ++readsOffMain;
    return state;
  }
  platform::OwnWindowState state;
  mutable int reads = 0;
  mutable int readsOffMain = 0;
};

class OwnWindowsTest : public SimTest {
 protected:
  // The program's windows in the on-screen list, as a reader on another thread sees them.
  std::vector<base::Rect> listedOffMain() {
    std::vector<base::Rect> out;
    auto& s = base::Scheduler::current();
    const auto reader = s.createThread("window reads", base::ThreadKind::worker);
    s.runAs(reader, [&] {
      const auto list = platform::Platform::current().windowServer().copyWindowInfo(
          platform::windowlist::kOptionOnScreenOnly, 0);
      for (const auto& e : *list)
        if (*e.find(platform::windowkey::kOwnerName)->string() == "Strandle")
          out.push_back(*platform::rectFromDictionary(*e.find(platform::windowkey::kBounds)));
    });
    s.endThread(reader);
    return out;
  }
};

TEST_F(OwnWindowsTest, ListsWhatWasRecordedOnTheMainThreadWithoutAskingTheProgram) {
  load("{}");
  CountingWindow window;
  window.state.kind = "bar";
  window.state.frame = {0, 0, 600, 70};
  window.state.level = 22;
  window.state.visible = true;
  auto& registry = platform::Platform::current().ownWindows();
  const int number = registry.addOwnWindow(&window);
  registry.orderOwnWindow(number, platform::WindowOrdering::above);
  window.state.frame = {0, 10, 600, 70};
  registry.ownWindowChanged(number);
  const int readsOnMain = window.reads;

  // Global coordinates: top-left origin on the 982-point-high main display.
  EXPECT_EQ(listedOffMain(), (std::vector<base::Rect>{{0, 902, 600, 70}}));
  EXPECT_EQ(listedOffMain().size(), 1u);
  EXPECT_EQ(window.reads, readsOnMain);
  EXPECT_EQ(window.readsOffMain, 0);

  registry.orderOwnWindow(number, platform::WindowOrdering::out);
  window.state.visible = false;
  EXPECT_TRUE(listedOffMain().empty());
  registry.removeOwnWindow(number);
}

}  // namespace
}  // namespace sim
