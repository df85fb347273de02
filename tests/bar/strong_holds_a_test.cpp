// The pending hide of a revealed bar holds its bar controller: dropped by
// everyone else while the hide waits, the controller still hides the bar a
// quarter of a second after the pointer left it, and goes once the hide is
// done.

#include <memory>

#include "bar_fixture.h"
#include "barview/bar_services.h"
#include "base/main_thread_release.h"
#include "model/dock_store.h"

namespace strandle {
namespace {

constexpr const char* kOneDisplay = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
  "pointer": [700, 500]
})";

TEST_F(BarTest, APendingHideKeepsItsControllerUntilTheBarIsHidden) {
  boot(kOneDisplay);
  // A bar controller of its own, held here alone, with its bar covered.
  auto own =
      base::makeMainThreadShared<BarController>(controller().store(), controller().barServices());
  own->height = 72;
  own->isShown = true;
  own->rebuild();
  ASSERT_EQ(own->bars.size(), 1u);
  own->fullScreen.spaces.push_back(own->bars.front().screen);
  own->updateVisibility();
  own->updateEdgeMonitor();
  advance(0.5);
  mac().movePointer({700, 0});  // revealed at the bottom edge
  advance(0.3);
  ASSERT_EQ(own->revealed.size(), 1u);
  mac().movePointer({700, 300});  // out of the bar: the hide waits
  ASSERT_TRUE(own->pendingHide.has_value());

  const std::weak_ptr<BarController> held = own;
  const auto from = mark();
  own.reset();
  EXPECT_FALSE(held.expired());
  advance(0.3);
  EXPECT_TRUE(logged("bar: display 1 pointer left the revealed bar; hide", from));
  EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace strandle
