#pragma once
// The one application controller. It builds and owns every controller,
// model and watcher of the program, connects their callbacks once launching
// has finished, and switches between the two modes: the bar mode, where the
// program's bars are shown and the system Dock is kept as a small strip
// under them with the user's settings saved first, and the system-Dock mode,
// where the bars are hidden, the saved settings are put back and a status
// item offers to return. Everything runs on the main thread, and the
// controller and what it owns of the main thread's are released there, also
// when their last reference goes away elsewhere.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/main_thread_release.h"
#include "base/task.h"
#include "base/weak.h"
#include "stores/bar_look.h"
#include "stores/bar_mode.h"

namespace platform {
class StatusItem;
}

namespace strandle {

class BarController;
struct BarServices;
class BarPointer;
class ClipboardController;
class DockStore;
class FullScreenWatcher;
class KeepAwakePanel;
class PermissionsWindow;
class PointerWatcher;
class PreviewController;
class SettingsController;
class StackController;
class ThumbnailService;
class TipController;
class Updater;
class WidgetController;
class WindowAnimator;
class XcodePanel;

class AppController {
 public:
  // Builds the object graph, in a fixed order.
  AppController();
  ~AppController();
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  // Connects the callbacks, enters the saved mode, checks the permissions
  // and starts the updater. Called once, when launching has finished.
  void start();
  // Enters the bar mode.
  void useMorvane();
  // Enters the system-Dock mode.
  void useSystemDock();
  // (Re)starts fitting the system Dock's tile size to the strip under the bars.
  void fitDock();
  void setStyle(BarStyle style);
  void setGlass(GlassKind kind);
  // The termination steps.
  void terminate();

  BarMode mode() const { return mode_; }
  // Made on first use, then kept.
  SettingsController& settings();
  BarController& bars();
  // Whether the bar controller has been made yet.
  bool hasBars() const { return bars_ != nullptr; }
  // Present exactly in the system-Dock mode.
  const std::shared_ptr<platform::StatusItem>& statusItem() const { return statusItem_; }
  // The running or last Dock fitting.
  const std::optional<base::TaskHandle<void>>& fitting() const { return fitting_; }

  DockStore& store() { return *store_; }
  const BarServices& barServices() const { return *barServices_; }
  TipController& tips() { return *tips_; }
  PreviewController& previews() { return *previews_; }
  StackController& stacks() { return *stacks_; }
  WidgetController& widgets() { return *widgets_; }
  ClipboardController& clipboard() { return *clipboard_; }
  KeepAwakePanel& keepAwakePanel() { return *keepAwakePanel_; }
  XcodePanel& xcodePanel() { return *xcodePanel_; }
  PermissionsWindow& permissions() { return *permissions_; }
  Updater& updater() { return *updater_; }
  BarLook& look() { return *look_; }
  PointerWatcher& pointer() { return *pointer_; }
  BarPointer& barPointer() { return *barPointer_; }
  FullScreenWatcher& fullScreenWatcher() { return *fullScreenWatcher_; }

 private:
  void installStatusItem();

  // Made in the constructor in this order; the thumbnail service and the
  // window animator come after the watchers and go to the model (and the
  // service to the previews), which hold them.
  std::shared_ptr<TipController> tips_;
  std::unique_ptr<WidgetController> widgets_;
  std::unique_ptr<ClipboardController> clipboard_;
  std::unique_ptr<KeepAwakePanel> keepAwakePanel_;
  std::unique_ptr<XcodePanel> xcodePanel_;
  base::MainThreadUnique<PermissionsWindow> permissions_;
  std::unique_ptr<Updater> updater_;
  std::unique_ptr<BarLook> look_;
  std::unique_ptr<SettingsController> settings_;
  std::unique_ptr<PointerWatcher> pointer_;
  // Shared: a pending settle of the pointer's speed holds it too.
  std::shared_ptr<BarPointer> barPointer_;
  std::unique_ptr<FullScreenWatcher> fullScreenWatcher_;
  BarMode mode_ = BarMode::morvane;
  // Shared with a revealed bar's pending hide, which holds it until it ends.
  std::shared_ptr<BarController> bars_;
  std::shared_ptr<platform::StatusItem> statusItem_;
  std::optional<base::TaskHandle<void>> fitting_;
  // Set when the termination steps begin: from then on nothing takes the
  // Dock or fits it again.
  bool terminating_ = false;
  // Shared with the model's own tasks, which hold it until they are done.
  std::shared_ptr<DockStore> store_;
  std::unique_ptr<PreviewController> previews_;
  // Shared with the file commands' work, which holds it until it is done.
  std::shared_ptr<StackController> stacks_;
  // What the bars use of all the above; they hold references into it.
  std::unique_ptr<BarServices> barServices_;

  base::WeakPtrFactory<AppController> weakFactory_{this};
};

}  // namespace strandle
