// Tasks that hold their owner strongly: the tips' delay, a flight's
// landing, a revealed bar's pending hide and the clipboard history's
// debounced save. The owner's last outside reference goes while the task
// waits; the owner stays until the task has done its work, and then goes.
// (The model's reads, which need a model of their own, are in the model's
// tests.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bar/bar_controller.h"
#include "barview/bar_services.h"
#include "base/main_thread_release.h"
#include "clipboard/clipboard_history.h"
#include "flights/icon_bouncer.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "panelkit/tip_controller.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "program_fixture.h"
#include "system/thumbnail_service.h"

namespace strandle {
namespace {

class TaskHoldsTest : public ProgramTest {
 protected:
  void SetUp() override { boot(kOneDisplay); }

  static constexpr const char* kOneDisplay = R"({
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
    "pointer": [700, 500]
  })";

  bool loggedSwitchLine(const std::string& ending) const {
    for (const auto& e : mac_->logEntries())
      if (e.category == "SpaceSwitch" && e.message.ends_with(ending)) return true;
    return false;
  }
};

TEST_F(TaskHoldsTest, ATaskThatHoldsItsOwnerStrongKeepsItUntilItsEffectHappened) {
  const auto tipsShown = [] {
    return platform::UserDefaults::standard().integer("tipsShown").value_or(0);
  };
  const platform::Icon icon{0xFF3366CC, "/Applications/Mail.app", nullptr};
  std::weak_ptr<FlightPanel> landed;
  std::string historyFile;
  const struct {
    const char* name;
    // Makes the owner as the program does, starts its task and runs up to
    // the task's wait; gives the owner.
    std::function<std::shared_ptr<void>()> start;
    // How long the task still waits.
    double wait;
    // The task's work, seen once it is done.
    std::function<bool()> happened;
  } rows[] = {
      {"TipControllerDelay",
       [&] {
         auto tips = TipController::make();
         tips->pointerEntered(BarTip::pinnedApps, {400, 8, 48, 48});
         return std::static_pointer_cast<void>(tips);
       },
       TipController::kDelay + 0.01,
       [&, before = tipsShown()] { return tipsShown() == before + 1; }},
      {"IconBouncerLanding",
       [&] {
         auto bouncer = std::make_shared<IconBouncer>();
         bouncer->fly("pinned:mail", icon, {0, 0, 48, 48}, {200, 0, 48, 48});
         advance(0.51);  // landed: the panel is handed back 0.05 s later
         EXPECT_TRUE(bouncer->airborne->empty());
         EXPECT_EQ(bouncer->flights.size(), 1u);
         landed = bouncer->flights.at("pinned:mail");
         return std::static_pointer_cast<void>(bouncer);
       },
       // The flight's entry removed: its panel is gone with it.
       IconBouncer::kHandBack + 0.01, [&] { return landed.expired(); }},
      {"BarControllerPendingHide",
       [&] {
         // A bar controller of its own, with its bar covered, revealed at
         // the bottom edge and left: the hide waits a quarter of a second.
         auto own = base::makeMainThreadShared<BarController>(controller().store(),
                                                              controller().barServices());
         own->height = 72;
         own->isShown = true;
         own->rebuild();
         EXPECT_EQ(own->bars.size(), 1u);
         own->fullScreen.spaces.push_back(own->bars.front().screen);
         own->updateVisibility();
         own->updateEdgeMonitor();
         advance(0.5);
         mac().movePointer({700, 0});
         advance(0.3);
         EXPECT_EQ(own->revealed.size(), 1u);
         mac().movePointer({700, 300});
         EXPECT_TRUE(own->pendingHide.has_value());
         return std::static_pointer_cast<void>(own);
       },
       0.3, [&] { return loggedSwitchLine("display 1 pointer left the revealed bar; hide"); }},
      {"ClipboardHistorySave",
       [&] {
         auto history = ClipboardHistory::make();
         historyFile = history->folder() + "/" + ClipboardHistory::kFileName;
         std::filesystem::remove(historyFile);
         history->clear();  // schedules a save
         return std::static_pointer_cast<void>(history);
       },
       ClipboardHistory::kSaveDelay.count() + 0.01,
       [&] {
         std::ifstream in(historyFile);
         const std::string text((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
         return text == "[]";
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::shared_ptr<void> owner = row.start();
    const std::weak_ptr<void> watched = owner;
    owner.reset();  // the last reference outside the task
    EXPECT_FALSE(watched.expired());
    advance(row.wait);
    EXPECT_TRUE(row.happened());
    EXPECT_TRUE(watched.expired());
  }
}

// The controller keeps no reference of its own to the window animator and
// the picture service it made: the model holds the animator, and the
// animator the service, so a model held past the controller still flies and
// takes pictures with them.
class ControllerHoldsTest : public ProgramTest {};

TEST_F(ControllerHoldsTest, TheModelKeepsItsAnimatorAndTheAnimatorItsPicturesPastTheController) {
  boot(R"({
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
    "apps": [{"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
              "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500]}]}]
  })");
  const std::shared_ptr<DockStore> model = controller().store().shared_from_this();
  const std::uint32_t inbox = *mac_->findWindow("com.apple.mail", "Inbox");
  scheduler_.abandonWaits();
  app_.reset();
  WindowAnimator& animator = model->animator();
  animator.thumbnails().forget(inbox);
  base::runOnMain(animator.thumbnails().image(inbox, false));
  advance(0.5);
  EXPECT_TRUE(animator.thumbnails().cachedImage(inbox, 1.0));
}

}  // namespace
}  // namespace strandle
