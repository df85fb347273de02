// Objects of the main thread whose last reference goes away on another
// thread: the tips controller, a bar's favourites drag, and the floating
// panel of a tool panel's owner. Each is destroyed on the main thread, after
// the release, never where the reference went.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/observable.h"
#include "files/favorites_drag.h"
#include "off_main_thread.h"
#include "panelkit/floating_panel.h"
#include "panelkit/panel_toggle.h"
#include "panelkit/tip_controller.h"
#include "program_fixture.h"
#include "ui/view.h"

namespace strandle {
namespace {

class MainThreadReleaseTest : public ProgramTest {
 protected:
  void SetUp() override { boot("{}"); }
};

// A tool panel's owner as the tools hold theirs: a toggle whose panel is
// made on first use.
struct ToolPanelOwner {
  base::Observable<bool> isOpen{false};
  std::optional<base::Date> closedByClick;
  base::Rect anchor{};
  PanelToggle toggle{
      {isOpen, closedByClick, anchor},
      {.make = [] { return std::make_unique<FloatingPanel>("tool", ui::View()); }, .close = [] {}}};
};

TEST_F(MainThreadReleaseTest, AnOwnerReleasedOffTheMainThreadIsDestroyedOnIt) {
  const struct {
    const char* name;
    // The destructor's own check.
    const char* deinit;
    // Makes the object as the program does; gives the last reference.
    std::function<std::shared_ptr<void>()> make;
  } rows[] = {
      {"TipController", "TipController.deinit", [] { return TipController::make(); }},
      {"FavoritesDrag", "FavoritesDrag.deinit", [] { return FavoritesDrag::make(); }},
      {"FloatingPanelOfAToolPanel", "FloatingPanel.deinit",
       [] {
         auto owner = std::make_shared<ToolPanelOwner>();
         owner->toggle.panel();
         return std::static_pointer_cast<void>(owner);
       }},
  };
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto said = [&] {
      return testing_support::offMainThreadReports(mac_->logEntries(), row.deinit);
    };
    const auto before = said();
    std::shared_ptr<void> last = row.make();
    scheduler_.runAs(worker, [&] { last.reset(); });
    advance(0.1);
    EXPECT_EQ(said(), before);
  }
}

}  // namespace
}  // namespace strandle
