// The entry points and closures of the bars, the permissions window, the
// switch log, the pointer watcher and the tools row are the main thread's:
// run anywhere else, each says so once in the log and goes on.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/permissions_window.h"
#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "barview/bar_services.h"
#include "barview/bar_view.h"
#include "barview/symbol_button.h"
#include "base/scheduler.h"
#include "off_main_thread.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "program_fixture.h"
#include "system/space_switch_log.h"

namespace strandle {
namespace {

// Two displays, so that the pointer watcher keeps its monitors.
constexpr const char* kTwoDisplays = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
               {"id": 2, "frame": [1512, 0, 1920, 1080]}],
  "pointer": [700, 500]
})";

class MainThreadChecksTest : public ProgramTest {};

TEST_F(MainThreadChecksTest, EachEntryPointReportsOnceWhenItRunsOffTheMainThread) {
  boot(kTwoDisplays);
  BarController& bars = controller().bars();
  ASSERT_EQ(bars.bars.size(), 2u);
  const platform::Screen screen = platform::Platform::current().screens().screens().front();
  const BarView view(controller().store(), controller().barServices(),
                     bars.bars.front().panel->frame(), std::nullopt, bars.bars.front().bouncer);
  struct Row {
    const char* name;
    std::function<void()> run;
  };
  const Row rows[] = {
      {"BarController.makeBar",
       [&] { bars.makeBar(screen, bars.barFrame(screen.frame), std::nullopt); }},
      {"BarController.moveBar", [&] { bars.moveBar(bars.bars.front(), screen, std::nullopt); }},
      {"BarController.keepBarsInOwnSpace", [&] { bars.keepBarsInOwnSpace(); }},
      {"BarController.dockWarning", [&] { bars.dockWarning(); }},
      {"BarController.label", [&] { bars.label(screen.frame); }},
      {"BarController.barStates", [&] { bars.barStates(); }},
      {"PermissionsView.body", [] { PermissionsView{}.body(); }},
      {"SpaceSwitchLog.frameDrawn", [] { SpaceSwitchLog::shared().frameDrawn(); }},
      {"PointerWatcher.globalMonitor",
       [&] {
         mac().movePointer({800, 500});
       }},
      {"PointerWatcher.localMonitor",
       [&] {
         // A drag that a window of the program took goes to its local monitors.
         mac().setPressedButtons(1);
         mac().movePointer({810, 500}, 0);
         mac().setPressedButtons(0);
       }},
      {"BarView.toolCell", [&] { view.toolCell(BarTool::screenshot); }},
      {"BarView.toolButton", [&] { view.toolButton(BarTool::widgets); }},
      {"BarView.keepAwakeButton", [&] { view.keepAwakeButton(); }},
      {"BarView.settingsButton", [&] { view.settingsButton(); }},
      {"BarView.recordToolsFrame",
       [&] {
         view.recordToolsFrame({10, 10, 60, 60});
       }},
      {"BarView.screenshotMenu", [&] { view.screenshotMenu(); }},
      {"SymbolButton.body",
       [] {
         SymbolButton button;
         button.symbol = "hammer";
         button.side = 31;
         button.body();
       }},
  };
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto said = [&] {
      return testing_support::offMainThreadReports(mac().logEntries(), row.name);
    };
    // Counted from here: an earlier row may have run this one's code too.
    const auto before = said();
    row.run();  // on the main thread: nothing to say
    EXPECT_EQ(said(), before);
    scheduler_.runAs(worker, row.run);
    EXPECT_EQ(said(), before + 1);
    advance(0.1);  // what the call queued for the main thread runs there
  }
}

}  // namespace
}  // namespace strandle
