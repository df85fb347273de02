// A drag that outlives the windows it passes over: a screen change closes
// the window under a resting drag (and the one it came from) and makes new
// ones in their place. The closed window hears the drag leave, the drag
// goes on over the new window and its drop lands there, and the source,
// whose window went, still hears the end.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "ui/drag_session.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace ui {
namespace {

// A source that notes the end of its drags.
class SourceView : public HostingView {
 public:
  SourceView(View view, std::vector<std::string>& log) : HostingView(std::move(view)), log_(log) {}
  void draggingSessionEnded(DraggingSession&, base::Point, unsigned operation) override {
    log_.push_back("ended " + std::to_string(operation));
  }

 private:
  std::vector<std::string>& log_;
};

class DragSessionTest : public testing::Test {
 protected:
  // A 100 × 50 window at `origin` (screen coordinates) hosting `host`, ordered in.
  static std::unique_ptr<Window> windowAt(base::Point origin, std::shared_ptr<HostingView> host) {
    auto window = std::make_unique<Window>("test");
    window->setFrame({origin.x, origin.y, 100, 50});
    window->setContentView(std::move(host));
    window->orderFrontRegardless();
    return window;
  }
  // A window at `origin` whose whole content takes file drops, noting them
  // under `name`.
  std::unique_ptr<Window> target(const std::string& name, base::Point origin) {
    DropDelegate delegate;
    delegate.dropEntered = [this, name](const DropInfo&) { log_.push_back(name + " entered"); };
    delegate.dropExited = [this, name](const DropInfo&) { log_.push_back(name + " exited"); };
    delegate.performDrop = [this, name](const DropInfo&) {
      log_.push_back(name + " dropped");
      return true;
    };
    return windowAt(
        origin, std::make_shared<HostingView>(
                    ColorView(Color::red()).frame(100, 50).onDrop({"public.file-url"}, delegate)));
  }
  // A window at (0, 0) whose whole content offers a file to drag.
  std::unique_ptr<Window> source() {
    return windowAt({0, 0},
                    std::make_shared<SourceView>(ColorView(Color::blue()).frame(100, 50).onDrag([] {
                      return DragItem{{{"public.file-url", "file:///tmp/a"}}};
                    }),
                                                 log_));
  }

  base::Scheduler scheduler_;
  std::vector<std::string> log_;
};

TEST_F(DragSessionTest, AWindowClosedUnderTheDragHearsItLeaveAndTheDropLandsOnItsSuccessor) {
  auto from = source();
  auto drag = DragSession::beginFrom(*from, {50, 25});
  ASSERT_TRUE(drag);
  auto first = target("first", {0, 200});
  drag->moveTo({50, 225}, first.get());
  // The screen change: the window under the drag closes and goes, another comes.
  first->close();
  first.reset();
  auto second = target("second", {0, 200});
  drag->moveTo({40, 225}, second.get());
  EXPECT_EQ(drag->drop({40, 225}, second.get()), DragOperation::copy);
  EXPECT_EQ(log_, (std::vector<std::string>{"first entered", "first exited", "second entered",
                                            "second dropped", "ended 1"}));
}

TEST_F(DragSessionTest, AWindowFreedUnderTheDragWithoutClosingIsForgotten) {
  auto from = source();
  auto drag = DragSession::beginFrom(*from, {50, 25});
  ASSERT_TRUE(drag);
  auto first = target("first", {0, 200});
  drag->moveTo({50, 225}, first.get());
  first.reset();
  drag->moveTo({50, 100}, nullptr);
  EXPECT_EQ(drag->drop({50, 100}, nullptr), DragOperation::none);
  EXPECT_EQ(log_, (std::vector<std::string>{"first entered", "ended 0"}));
}

TEST_F(DragSessionTest, TheSourceWhoseWindowWentStillAllowsTheDropAndHearsTheEnd) {
  auto from = source();
  auto drag = DragSession::beginFrom(*from, {50, 25});
  ASSERT_TRUE(drag);
  // The source's window closes and goes, with its content.
  from->close();
  from.reset();
  auto onto = target("onto", {0, 200});
  drag->moveTo({50, 225}, onto.get());
  EXPECT_EQ(drag->drop({50, 225}, onto.get()), DragOperation::copy);
  EXPECT_EQ(log_, (std::vector<std::string>{"onto entered", "onto dropped", "ended 1"}));
  // The source heard the end: the drag keeps it no longer.
  EXPECT_FALSE(drag->source());
}

}  // namespace
}  // namespace ui
