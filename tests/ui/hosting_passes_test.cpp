// How often a hosting view evaluates its body: once per change, whatever
// asks for the result first (the posted update, a draw, a click, a look-up).

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/scheduler.h"
#include "ui/animation.h"
#include "ui/custom_layout.h"
#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// A root view given another id is a new view: its state starts anew, as a
// child's does; given the same id again it keeps its state.
TEST(RootIdentityTest, ARootWithAnotherIdStartsItsStateAnew) {
  base::Scheduler scheduler;
  Window window{"test"};
  const auto root = [](int id, int initial) {
    return WithState<int>(initial,
                          [](State<int> value) {
                            return ColorView(Color::gray())
                                .frame(40, 20)
                                .accessibilityLabel("value " + std::to_string(*value));
                          })
        .id(id);
  };
  auto host = std::make_shared<HostingView>(root(1, 10));
  window.setFrame({0, 0, 100, 50});
  window.setContentView(host);
  window.orderFrontRegardless();
  scheduler.advanceBy(0s);
  const auto shows = [&](const std::string& label) {
    host->layoutSubtreeIfNeeded();
    AccessibleElement e;
    return host->findAccessibleContent(label, e);
  };
  EXPECT_TRUE(shows("value 10"));
  host->setRootView(root(1, 20));
  EXPECT_TRUE(shows("value 10"));
  host->setRootView(root(2, 30));
  EXPECT_TRUE(shows("value 30"));
}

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

// A new size alone lays out the tree already resolved: no body is
// evaluated, and every view stands where a whole pass would put it.
TEST_F(HostingPassesTest, ANewSizeAloneLaysTheResolvedTreeOutAgainWithoutEvaluatingTheBody) {
  window_.setFrame({0, 0, 120, 50});
  renderWindow(window_);
  EXPECT_EQ(bodies_, 0);
  EXPECT_EQ(host_->relayoutCount(), 1u);
  AccessibleElement tile;
  ASSERT_TRUE(host_->findAccessibleContent("tile", tile));
  EXPECT_EQ(tile.screenFrame, base::Rect(40, 15, 40, 20));
  const std::string laidOut = host_->layoutDump();
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(host_->layoutDump(), laidOut);
}

// Views that read their geometry see the new size of a size-only layout: a
// geometry reader builds its content for its new place, a geometry callback
// hears the new frame, the state it sets shows in the pass that follows,
// and then the tree settles.
TEST(SizeOnlyLayoutTest, ViewsThatReadTheirGeometrySeeTheNewSize) {
  base::Scheduler scheduler;
  int bodies = 0;
  std::vector<double> readerWidths;
  auto host = std::make_shared<HostingView>([&] {
    ++bodies;
    return VStack(
        {.spacing = 0},
        {GeometryReader([&](GeometryProxy g) {
           readerWidths.push_back(g.size.width);
           return ColorView(Color::red()).frame(g.size.width / 4, 10).accessibilityLabel("quarter");
         }).frame(std::nullopt, 10),
         WithState<double>(0, [](State<double> measured) {
           return ColorView(Color::blue())
               .frame(*measured / 2, 10)
               .accessibilityLabel("half")
               .frame(FrameSpec{.maxWidth = infinity, .alignment = Alignment::leading()})
               .onGeometryChange([measured](base::Rect r) { measured.set(r.width()); });
         })});
  });
  auto frameOf = [&](const char* label) {
    AccessibleElement e;
    EXPECT_TRUE(host->findAccessibleContent(label, e)) << label;
    return e.screenFrame;
  };
  host->setFrame({0, 0, 100, 20});
  host->update();
  scheduler.advanceBy(0s);
  EXPECT_EQ(frameOf("half"), base::Rect(0, 10, 50, 10));

  host->setFrame({0, 0, 200, 20});
  host->layoutSubtreeIfNeeded();
  EXPECT_EQ(host->relayoutCount(), 1u);
  EXPECT_EQ(readerWidths.back(), 200);
  EXPECT_EQ(frameOf("quarter"), base::Rect(0, 0, 50, 10));
  scheduler.advanceBy(0s);
  EXPECT_EQ(frameOf("half"), base::Rect(0, 10, 100, 10));
  EXPECT_EQ(bodies, 1);

  const auto passes = host->passCount() + host->scopedPassCount() + host->relayoutCount();
  scheduler.advanceBy(1s);
  EXPECT_EQ(host->passCount() + host->scopedPassCount() + host->relayoutCount(), passes);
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

// A view that changes size inside a row whose own size holds: the row is
// laid out again; the list beside it is neither measured nor placed again.
TEST_F(ScopedPassesTest, ASizeChangeLaysOutOnlyUpToTheNodeWhoseSizeHolds) {
  int measured = 0, placed = 0;
  const Layout list{
      .name = "List",
      .sizeThatFits =
          [&measured](ProposedSize p, LayoutSubviews&) {
            ++measured;
            return base::Size{p.width.value_or(10), 30};
          },
      .placeSubviews = [&placed](base::Rect, ProposedSize, LayoutSubviews&) { ++placed; }};
  host_ = std::make_shared<HostingView>([this, list] {
    return VStack({.spacing = 0}, {HStack({.spacing = 0}, {tile("A"), Spacer()}).frame(100, 20),
                                   CustomLayout(list, {})});
  });
  window_.setFrame({0, 0, 100, 50});
  window_.setContentView(host_);
  window_.orderFrontRegardless();
  scheduler_.advanceBy(0s);
  ASSERT_GT(measured, 0);
  measured = placed = 0;

  states_["A"].update([](Tile& t) { t.width = 40; });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(frameOf("A").width(), 40);
  EXPECT_EQ(measured, 0);
  EXPECT_EQ(placed, 0);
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

namespace ui {
namespace {

// Nodes made again where nodes of the same look stood keep the sizes those
// measured, and only those: whatever measuring reads changed, the node and
// the nodes around it measure again, and the layout is the one a new
// hosting view makes.
class KeptSizesTest : public testing::Test {
 protected:
  struct Look {
    std::string text = "Label";
    double fontSize = 13;
    double width = 30;
    double padding = 4;
    double spacing = 2;
    Color color = Color::black();
  };

  static View content(const Look& look) {
    return VStack({.spacing = look.spacing},
                  {Text(look.text).font(Font::system(look.fontSize)).foregroundColor(look.color),
                   ColorView(look.color).frame(look.width, 10)})
        .padding(look.padding);
  }

  void show(std::shared_ptr<HostingView> host, Window& window) {
    window.setFrame({0, 0, 200, 100});
    window.setContentView(std::move(host));
    window.orderFrontRegardless();
    scheduler_.advanceBy(0s);
  }

  static const Node* find(const Node& n, const std::string& kind) {
    if (n.element->kind() == kind) return &n;
    for (const Node& c : n.children)
      if (const Node* f = find(c, kind)) return f;
    return nullptr;
  }

  base::Scheduler scheduler_;
};

TEST_F(KeptSizesTest, AScopeBuiltAgainKeepsOnlyTheSizesNothingChanged) {
  struct Case {
    const char* name;
    void (*change)(Look&);
    bool textKept, scopeKept;
  };
  const Case cases[] = {
      {"colour", [](Look& l) { l.color = Color::red(); }, true, true},
      {"nothing", [](Look&) {}, true, true},
      {"text", [](Look& l) { l.text = "A longer label"; }, false, false},
      {"font", [](Look& l) { l.fontSize = 20; }, false, false},
      {"width", [](Look& l) { l.width = 90; }, true, false},
      {"padding", [](Look& l) { l.padding = 9; }, true, false},
      {"spacing", [](Look& l) { l.spacing = 7; }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State<Look> state;
    auto host = std::make_shared<HostingView>([&] {
      return HStack({.spacing = 0}, {WithState<Look>({},
                                                     [&](State<Look> s) {
                                                       state = s;
                                                       return content(*s);
                                                     }),
                                     ColorView(Color::gray()).frame(20, 20)});
    });
    Window window{"test"};
    show(host, window);
    const auto passes = host->passCount();
    state.update(c.change);
    scheduler_.advanceBy(0s);
    ASSERT_EQ(host->passCount(), passes);  // a scoped pass
    const Node* scope = find(*host->rootNode(), "State");
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(find(*scope, "Text")->sizesKept, c.textKept);
    EXPECT_EQ(scope->sizesKept, c.scopeKept);

    Look changed;
    c.change(changed);
    auto fresh = std::make_shared<HostingView>([&] {
      return HStack({.spacing = 0},
                    {WithState<Look>({}, [&](State<Look>) { return content(changed); }),
                     ColorView(Color::gray()).frame(20, 20)});
    });
    Window other{"fresh"};
    show(fresh, other);
    EXPECT_EQ(host->layoutDump(), fresh->layoutDump());
  }
}

// A whole pass compares what measuring reads from above too: a font set
// around a view that is built again unchanged measures its text again.
TEST_F(KeptSizesTest, AFontChangedAroundAViewMeasuresItAgain) {
  double size = 13;
  auto host = std::make_shared<HostingView>(
      [&] { return Text("Label").frame(std::nullopt, 30).font(Font::system(size)); });
  Window window{"test"};
  show(host, window);
  const Node* text = find(*host->rootNode(), "Text");
  const double narrow = text->frame.width();
  host->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(find(*host->rootNode(), "Text")->sizesKept);
  size = 26;
  host->invalidate();
  scheduler_.advanceBy(0s);
  text = find(*host->rootNode(), "Text");
  EXPECT_FALSE(text->sizesKept);
  EXPECT_GT(text->frame.width(), narrow);
}

// A native view that counts how often its window looks at the tracking areas again.
class CountingView : public NativeView {
 public:
  explicit CountingView(int& updates) : updates_(updates) {}
  void updateTrackingAreas() override { ++updates_; }

 private:
  int& updates_;
};

// The window looks at its tracking areas again after a pass only when the
// pass moved, added or removed something tracked: a pass that only
// recoloured leaves the pointer's hovers alone.
TEST_F(KeptSizesTest, OnlyAPassThatMovesATrackedViewUpdatesTheWindowsTracking) {
  int updates = 0;
  std::vector<std::string> hovers;
  State<Look> state;
  auto host = std::make_shared<HostingView>([&] {
    return WithState<Look>({}, [&](State<Look> s) {
      state = s;
      return HStack(
          {.spacing = 0},
          {ColorView(s->color).frame(s->width, 20),
           ColorView(Color::gray())
               .frame(20, 20)
               .onHover([&](bool in) { hovers.push_back(in ? "in" : "out"); })
               .overlay(Representable([&] { return std::make_shared<CountingView>(updates); }))});
    });
  });
  Window window{"test"};
  show(host, window);
  window.mouseMoved({115, 50});
  ASSERT_EQ(hovers, (std::vector<std::string>{"in"}));
  const int before = updates;
  ASSERT_GT(before, 0);

  state.update([](Look& l) { l.color = Color::red(); });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(updates, before);

  // The tracked view moves from under the resting pointer: it learns at once.
  state.update([](Look& l) { l.width = 60; });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(updates, before + 1);
  EXPECT_EQ(hovers, (std::vector<std::string>{"in", "out"}));
}

}  // namespace
}  // namespace ui
