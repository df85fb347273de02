// How often a hosting view evaluates its body: once per change, whatever
// asks for the result first (the posted update, a draw, a click, a look-up).

#include <gtest/gtest.h>

#include <map>

#include "base/scheduler.h"
#include "ui/animation.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

class HostingPassesTest : public testing::Test {
 protected:
  HostingPassesTest() {
    host_ = std::make_shared<HostingView>([this] {
      ++bodies_;
      return ColorView(Color::gray()).frame(40, 20).accessibilityLabel("tile").onTapGesture([] {});
    });
    window_.setFrame({0, 0, 100, 50});
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    scheduler_.advanceBy(0s);
    renderWindow(window_);
    bodies_ = 0;
  }

  base::Scheduler scheduler_;
  Window window_{"test"};
  std::shared_ptr<HostingView> host_;
  int bodies_ = 0;
};

TEST_F(HostingPassesTest, AnInvalidationIsEvaluatedOnceFromThePostedUpdateToTheDraw) {
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(bodies_, 1);
  renderWindow(window_);
  AccessibleElement found;
  EXPECT_TRUE(window_.contentView()->findAccessibleContent("tile", found));
  window_.click({50, 25}, true);
  EXPECT_EQ(bodies_, 1);
}

TEST_F(HostingPassesTest, ADrawBeforeThePostedUpdateTakesThePassItself) {
  host_->invalidate();
  renderWindow(window_);
  EXPECT_EQ(bodies_, 1);
  scheduler_.advanceBy(0s);
  renderWindow(window_);
  EXPECT_EQ(bodies_, 1);
}

TEST_F(HostingPassesTest, NothingChangedNothingEvaluated) {
  renderWindow(window_);
  scheduler_.advanceBy(1s);
  renderWindow(window_);
  EXPECT_EQ(bodies_, 0);
}

TEST_F(HostingPassesTest, ANewSizeLaysOutAgain) {
  window_.setFrame({0, 0, 120, 50});
  renderWindow(window_);
  EXPECT_EQ(bodies_, 1);
  AccessibleElement tile;
  ASSERT_TRUE(host_->findAccessibleContent("tile", tile));
  EXPECT_EQ(tile.screenFrame, base::Rect(40, 15, 40, 20));
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// A row of two tiles, each with state of its own, in a hosting view whose
// body counts its evaluations.
class ScopedPassesTest : public testing::Test {
 protected:
  struct Tile {
    double width = 20;
    bool shown = true;
  };

  View tile(const std::string& name) {
    return WithState<Tile>({},
                           [this, name](State<Tile> state) {
                             states_[name] = state;
                             ++tileBodies_[name];
                             return If(state->shown,
                                       ColorView(Color::gray())
                                           .frame(state->width, 20)
                                           .onHover([this, name](bool in) {
                                             hovers_.push_back(name + (in ? " in" : " out"));
                                           })
                                           .onDisappear([this, name] { gone_.push_back(name); }));
                           })
        .accessibilityLabel(name);
  }

  void show() {
    host_ = std::make_shared<HostingView>([this] {
      ++bodies_;
      return HStack({.spacing = 0}, {tile("A"), tile("B")});
    });
    window_.setFrame({0, 0, 100, 50});
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    scheduler_.advanceBy(0s);
    bodies_ = 0;
    tileBodies_.clear();
  }
  base::Rect frameOf(const char* label) {
    AccessibleElement e;
    EXPECT_TRUE(host_->findAccessibleContent(label, e));
    return e.screenFrame;
  }

  base::Scheduler scheduler_;
  Window window_{"test"};
  std::shared_ptr<HostingView> host_;
  std::map<std::string, State<Tile>> states_;
  std::map<std::string, int> tileBodies_;
  std::vector<std::string> hovers_, gone_;
  int bodies_ = 0;
};

TEST_F(ScopedPassesTest, AStateChangeEvaluatesOnlyItsOwnView) {
  show();
  const auto passes = host_->passCount();
  states_["A"].update([](Tile& t) { t.width = 20; });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(bodies_, 0);
  EXPECT_EQ(tileBodies_, (std::map<std::string, int>{{"A", 1}}));
  EXPECT_EQ(host_->passCount(), passes);
  EXPECT_EQ(frameOf("B"), base::Rect(50, 15, 20, 20));
}

TEST_F(ScopedPassesTest, AViewThatChangesSizeMovesItsNeighbours) {
  show();
  states_["A"].update([](Tile& t) { t.width = 40; });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(bodies_, 0);
  EXPECT_EQ(frameOf("A"), base::Rect(20, 15, 40, 20));
  EXPECT_EQ(frameOf("B"), base::Rect(60, 15, 20, 20));
  // The same layout as a pass over the whole tree makes.
  const std::string scoped = host_->layoutDump();
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(host_->layoutDump(), scoped);
}

TEST_F(ScopedPassesTest, HoversAndDisappearancesFollowAScopedPass) {
  show();
  window_.mouseMoved({35, 25});
  EXPECT_EQ(hovers_, (std::vector<std::string>{"A in"}));
  states_["A"].update([](Tile& t) { t.shown = false; });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(gone_, (std::vector<std::string>{"A"}));
  EXPECT_EQ(host_->trackingAreas().size(), 1u);
  // B keeps its tracking area where it now stands.
  window_.mouseMoved({55, 25});
  EXPECT_EQ(hovers_.back(), "B in");
}

// Two views with native views of their own change in the same turn: the
// scoped pass keeps every native view (a replaced hover tracker would leave
// and enter again), and the pass stays scoped.
TEST_F(ScopedPassesTest, NativeViewsKeepTheirIdentityThroughAScopedPassOfSeveralViews) {
  int made = 0;
  host_ = std::make_shared<HostingView>([&] {
    auto tracked = [&](const std::string& name) {
      return WithState<Tile>({}, [&, name](State<Tile> state) {
        states_[name] = state;
        return ColorView(Color::gray()).frame(state->width, 20).overlay(Representable([&] {
          ++made;
          return std::make_shared<NativeView>();
        }));
      });
    };
    return HStack({.spacing = 0}, {tracked("A"), tracked("B")});
  });
  window_.setFrame({0, 0, 100, 50});
  window_.setContentView(host_);
  window_.orderFrontRegardless();
  scheduler_.advanceBy(0s);
  const auto before = host_->subviews();
  ASSERT_EQ(before.size(), 2u);
  const auto passes = host_->passCount();
  states_["A"].update([](Tile& t) { t.width = 20; });
  states_["B"].update([](Tile& t) { t.width = 20; });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(host_->passCount(), passes);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(host_->subviews(), before);
}

// Views built again in a scoped pass take their old nodes' slots: the state
// of a view inside the scope, its hover tracking and the animation the pass
// starts all go on.
TEST_F(ScopedPassesTest, ViewsBuiltAgainInAScopeKeepTheirSlots) {
  State<Tile> outer;
  State<int> inner;
  host_ = std::make_shared<HostingView>([&] {
    return HStack(
        {.spacing = 0}, {WithState<Tile>({}, [&](State<Tile> state) {
          outer = state;
          return HStack(
              {.spacing = 0},
              {ColorView(Color::gray()).frame(state->width, 20).onHover([this](bool in) {
                 hovers_.push_back(in ? "in" : "out");
               }),
               WithState<int>(0, [&](State<int> count) {
                 inner = count;
                 return ColorView(Color::gray()).frame(10 + *count, 20).accessibilityLabel("inner");
               })});
        })});
  });
  window_.setFrame({0, 0, 100, 50});
  window_.setContentView(host_);
  window_.orderFrontRegardless();
  scheduler_.advanceBy(0s);
  inner.set(10);
  scheduler_.advanceBy(0s);
  window_.mouseMoved({40, 25});
  ASSERT_EQ(hovers_, (std::vector<std::string>{"in"}));
  const auto passes = host_->passCount();
  const std::uint64_t area = host_->trackingAreas().at(0).id;

  withAnimation(Animation::linear(1), [&] { outer.update([](Tile& t) { t.width = 40; }); });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(host_->passCount(), passes);
  EXPECT_EQ(*inner, 10);
  EXPECT_EQ(frameOf("inner"), base::Rect(60, 15, 20, 20));
  ASSERT_EQ(host_->trackingAreas().size(), 1u);
  EXPECT_EQ(host_->trackingAreas()[0].id, area);
  EXPECT_EQ(hovers_, (std::vector<std::string>{"in"}));
  scheduler_.advanceBy(0.5s);
  EXPECT_NE(host_->layoutDump(true), host_->layoutDump());
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(host_->layoutDump(true), host_->layoutDump());
}

TEST_F(ScopedPassesTest, AModelChangeStillEvaluatesTheWholeBody) {
  show();
  states_["A"].update([](Tile& t) { t.width = 30; });
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(bodies_, 1);
  EXPECT_EQ(frameOf("A"), base::Rect(25, 15, 30, 20));
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// Kept views: a whole pass keeps the subtree of a view whose inputs did not
// change, and builds it again when they did or when state inside it changed.
class KeptViewsTest : public testing::Test {
 protected:
  struct Tile {
    double width = 20;
  };

  View tile(const std::string& name, double width) {
    return Memo<double>(width, [this, name](const double& w) {
      ++built_[name];
      return WithState<Tile>({},
                             [this, name, w](State<Tile> state) {
                               states_[name] = state;
                               return ColorView(Color::gray()).frame(w + state->width, 20);
                             })
          .accessibilityLabel(name);
    });
  }

  void show() {
    host_ = std::make_shared<HostingView>([this] {
      return HStack({.spacing = 0}, {tile("A", widthA_), tile("B", 0)});
    });
    window_.setFrame({0, 0, 100, 50});
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    scheduler_.advanceBy(0s);
    built_.clear();
  }
  base::Rect frameOf(const char* label) {
    AccessibleElement e;
    EXPECT_TRUE(host_->findAccessibleContent(label, e));
    return e.screenFrame;
  }

  base::Scheduler scheduler_;
  Window window_{"test"};
  std::shared_ptr<HostingView> host_;
  std::map<std::string, State<Tile>> states_;
  std::map<std::string, int> built_;
  double widthA_ = 0;
};

TEST_F(KeptViewsTest, OnlyTheViewWhoseInputsChangedIsBuiltAgain) {
  show();
  const std::string before = host_->layoutDump();
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(built_.empty());
  EXPECT_EQ(host_->layoutDump(), before);

  widthA_ = 20;
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(built_, (std::map<std::string, int>{{"A", 1}}));
  EXPECT_EQ(frameOf("A"), base::Rect(20, 15, 40, 20));
  EXPECT_EQ(frameOf("B"), base::Rect(60, 15, 20, 20));
}

TEST_F(KeptViewsTest, StateChangedInsideAKeptViewIsNotLostToAWholePass) {
  show();
  states_["B"].update([](Tile& t) { t.width = 40; });
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(frameOf("A"), base::Rect(20, 15, 20, 20));
  EXPECT_EQ(frameOf("B"), base::Rect(40, 15, 40, 20));
  // The view holding the changed state is built again; the other is kept.
  EXPECT_EQ(built_, (std::map<std::string, int>{{"B", 1}}));
}

}  // namespace
}  // namespace ui
