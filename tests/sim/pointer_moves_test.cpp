// Pointer moves as the monitors see them: a moved event while no button is
// held, else a dragged event of the lowest button held, never both; a drag
// that began in the program's window reaches its local monitors.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

using platform::EventType;

class PointerMovesTest : public SimTest {};

struct Seen {
  EventType type;
  bool global;
  std::optional<int> window;
  bool operator==(const Seen&) const = default;
};

TEST_F(PointerMovesTest, APointerMoveIsAMovedOrADraggedEventByTheButtonsHeld) {
  const struct Case {
    const char* name;
    std::uint32_t buttons;
    std::optional<int> pressedIn;
    Seen seen;
  } cases[] = {
      {"NoButton", 0, std::nullopt, {EventType::mouseMoved, true, std::nullopt}},
      {"Left", 1, std::nullopt, {EventType::leftMouseDragged, true, std::nullopt}},
      {"Right", 2, std::nullopt, {EventType::rightMouseDragged, true, std::nullopt}},
      {"Other", 4, std::nullopt, {EventType::otherMouseDragged, true, std::nullopt}},
      {"LeftBeforeRight", 3, std::nullopt, {EventType::leftMouseDragged, true, std::nullopt}},
      {"RightBeforeOther", 6, std::nullopt, {EventType::rightMouseDragged, true, std::nullopt}},
      {"PressedInTheProgram", 1, 7, {EventType::leftMouseDragged, false, 7}},
      // A move with no button held is no drag, whatever window took a press.
      {"NoButtonAfterAPress", 0, 7, {EventType::mouseMoved, true, std::nullopt}},
  };
  load("{}");
  auto& events = platform::Platform::current().events();
  std::vector<Seen> seen;
  platform::EventMask mask = 0;
  for (EventType t : {EventType::mouseMoved, EventType::leftMouseDragged,
                      EventType::rightMouseDragged, EventType::otherMouseDragged})
    mask |= platform::eventMask(t);
  const auto global = events.addGlobalMonitor(mask, [&](const platform::Event& e) {
    seen.push_back({e.type, true, e.windowNumber});
  });
  const auto local = events.addLocalMonitor(mask, [&](const platform::Event& e) {
    seen.push_back({e.type, false, e.windowNumber});
    return e;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    mac_->setPressedButtons(c.buttons);
    mac_->movePointer({300, 300}, c.pressedIn);
    EXPECT_EQ(events.pressedMouseButtons(), c.buttons);
    EXPECT_EQ(seen, std::vector<Seen>{c.seen});
  }
}

}  // namespace
}  // namespace sim
