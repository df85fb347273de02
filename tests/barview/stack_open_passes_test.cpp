// What opening a folder's stack costs the bar: the open mark belongs to the
// folder's tile in the favourites row, which reads the open stack in a scope
// of its own, so opening and closing a stack is a pass over that row alone,
// never one over the whole bar.

#include "barview/barview_fixture.h"
#include "stacks/stack_controller.h"
#include "ui/hosting_view.h"

namespace strandle {
namespace {

// How the dump shows the lit tile of the open stack.
constexpr const char* kLitStack = "fill=#0000001F";

TEST_F(BarViewTest, OpeningAndClosingAStackIsAPassOverTheFavouritesRowAlone) {
  boot(desk(72));
  ui::HostingView& host = *bar().hosting;
  const std::string downloads = mac().home() + "/Downloads";
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "close");
    host.layoutSubtreeIfNeeded();
    const auto passes = host.passCount(), scoped = host.scopedPassCount();
    controller().stacks().toggle(
        {FileURL::fromPath(downloads, true), StackArrangement::name, StackLayout::grid},
        {600, 0, 60, 60});
    advance(0.5);
    host.layoutSubtreeIfNeeded();
    ASSERT_EQ(controller().stacks().model.stack.get().has_value(), open);
    EXPECT_EQ(host.passCount() - passes, 0u);
    EXPECT_EQ(host.scopedPassCount() - scoped, 1u);
    EXPECT_EQ(line(dump(true), kLitStack) != "", open) << dump(true);
  }
  // Open again: a pass over the whole bar agrees with the scoped one.
  controller().stacks().toggle(
      {FileURL::fromPath(downloads, true), StackArrangement::name, StackLayout::grid},
      {600, 0, 60, 60});
  advance(0.5);
  const std::string scopedDump = dump(true);
  host.invalidate();
  advance(0.05);
  EXPECT_EQ(dump(true), scopedDump);
}

}  // namespace
}  // namespace strandle
