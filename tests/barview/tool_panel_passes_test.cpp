// What opening a tool panel costs the bar: the open look belongs to the tool's
// button in the tools row, which reads the panels' open states in a scope of
// its own, so opening and closing a panel is a pass over that row alone, never
// one over the whole bar. The same holds for the keep-awake modes and an
// available update, which mark their buttons alone.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "barview/barview_fixture.h"
#include "buildfolders/xcode_panel.h"
#include "clipboard/clipboard_controller.h"
#include "settings/settings_controller.h"
#include "stores/updater.h"
#include "tools/keep_awake_panel.h"
#include "tools/widget_controller.h"
#include "ui/hosting_view.h"

namespace strandle {
namespace {

// How the dump shows a lit tool button (the open look) at this bar height.
constexpr const char* kLitTool = "r=7.75 continuous fill=#0000001F";

// Passes over the whole bar and scoped ones that `change` caused, once the
// bar is brought up to date.
struct Passes {
  std::uint64_t whole, scoped;
};
Passes passesFor(ui::HostingView& host, const std::function<void()>& change) {
  host.layoutSubtreeIfNeeded();
  const auto whole = host.passCount(), scoped = host.scopedPassCount();
  change();
  host.layoutSubtreeIfNeeded();
  return {host.passCount() - whole, host.scopedPassCount() - scoped};
}

struct PanelCase {
  std::string name;
  std::function<void(AppController&, base::Rect)> toggle;
  std::function<bool(AppController&)> isOpen;
};

TEST_F(BarViewTest, OpeningAndClosingAToolPanelIsAPassOverTheToolsRowAlone) {
  const std::vector<PanelCase> cases = {
      {"widgets", [](AppController& a, base::Rect r) { a.widgets().toggle(r); },
       [](AppController& a) { return a.widgets().model.isOpen.get(); }},
      {"clipboard", [](AppController& a, base::Rect r) { a.clipboard().toggle(r); },
       [](AppController& a) { return a.clipboard().isOpen.get(); }},
      {"build folders", [](AppController& a, base::Rect r) { a.xcodePanel().toggle(r); },
       [](AppController& a) { return a.xcodePanel().isOpen.get(); }},
      {"keep awake", [](AppController& a, base::Rect r) { a.keepAwakePanel().toggle(r); },
       [](AppController& a) { return a.keepAwakePanel().isOpen.get(); }},
      {"settings", [](AppController& a, base::Rect r) { a.settings().toggle(r); },
       [](AppController& a) { return a.settings().isOpen.get(); }},
  };
  boot(desk(
      72, "15.4",
      R"(, "tools": ["widgets", "clipboard", "screenshot", "xcode", "keepAwake", "settings"])"));
  ui::HostingView& host = *bar().hosting;
  const base::Rect anchor{1400, 0, 31, 72};
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool open : {true, false}) {
      SCOPED_TRACE(open ? "open" : "close");
      const Passes passes = passesFor(host, [&] {
        c.toggle(controller(), anchor);
        advance(0.5);
      });
      ASSERT_EQ(c.isOpen(controller()), open);
      EXPECT_EQ(passes.whole, 0u);
      EXPECT_EQ(passes.scoped, 1u);
      EXPECT_EQ(line(dump(true), kLitTool) != "", open) << dump(true);
    }
    // Open again: a pass over the whole bar agrees with the scoped one.
    c.toggle(controller(), anchor);
    advance(0.5);
    const std::string scopedDump = dump(true);
    host.invalidate();
    advance(0.05);
    EXPECT_EQ(dump(true), scopedDump);
    c.toggle(controller(), anchor);
    advance(0.5);
  }
}

struct MarkCase {
  std::string name;
  std::function<void(AppController&, bool on)> set;
};

TEST_F(BarViewTest, AKeepAwakeModeOrAnUpdateComingAndGoingIsAPassOverTheToolsRowAlone) {
  const std::vector<MarkCase> cases = {
      {"idle mode",
       [](AppController& a, bool on) {
         on ? a.keepAwakePanel().keepAwake().startIdle(30)
            : a.keepAwakePanel().keepAwake().stopIdle();
       }},
      {"lid mode",
       [](AppController& a, bool on) {
         on ? a.keepAwakePanel().keepAwake().startLid(30)
            : a.keepAwakePanel().keepAwake().stopLid();
       }},
      {"update",
       [](AppController& a, bool on) {
         a.updater().availableVersion().set(on ? std::optional<std::string>("2.0") : std::nullopt);
       }},
  };
  // With the grant the lid mode needs to switch system sleep off.
  boot(R"({"sudoersGrant": true,)" +
       desk(72, "15.4", R"(, "tools": ["keepAwake", "settings"])").substr(1));
  ui::HostingView& host = *bar().hosting;
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.layoutSubtreeIfNeeded();
    const std::string unmarked = dump(true);
    for (const bool on : {true, false}) {
      SCOPED_TRACE(on ? "on" : "off");
      const Passes passes = passesFor(host, [&] {
        c.set(controller(), on);
        advance(0.5);
      });
      EXPECT_EQ(passes.whole, 0u);
      EXPECT_GE(passes.scoped, 1u);
      const std::string scopedDump = dump(true);
      EXPECT_EQ(scopedDump != unmarked, on);
      // A pass over the whole bar agrees with the scoped one.
      host.invalidate();
      advance(0.05);
      EXPECT_EQ(dump(true), scopedDump);
    }
  }
}

}  // namespace
}  // namespace strandle
