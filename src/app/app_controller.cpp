#include "app/app_controller.h"

#include <algorithm>

#include "app/dock_fitting.h"
#include "app/dock_restore.h"
#include "app/login_item.h"
#include "app/permissions_window.h"
#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "barview/bar_pointer.h"
#include "barview/bar_services.h"
#include "base/main_thread.h"
#include "buildfolders/xcode_panel.h"
#include "clipboard/clipboard_controller.h"
#include "dock/dock_preferences.h"
#include "dock/dock_profile.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "panelkit/menu_action.h"
#include "panelkit/tip_controller.h"
#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "platform/status_bar.h"
#include "previews/preview_controller.h"
#include "settings/settings_controller.h"
#include "stacks/stack_controller.h"
#include "stores/bar_settings.h"
#include "stores/updater.h"
#include "system/full_screen_watcher.h"
#include "system/pointer_watcher.h"
#include "system/thumbnail_service.h"
#include "tools/keep_awake_panel.h"
#include "tools/widget_controller.h"

namespace strandle {

namespace {

// The strip the Dock keeps under the bars: the bar height capped at 36 pt,
// which is 36 pt for every height the settings offer.
double dockStripTarget() {
  return std::min(BarSettings::barHeight().value_or(BarSettings::kDefaultBarHeight), 36.0);
}

// Runs the fitting and stores its result unless it was cancelled. Holds
// nothing of the controller.
base::Task<void> fitAndStore(double target) {
  const float size = co_await fitDockTiles(target);
  if (!base::isCancelled()) BarSettings::setSyncedTileSize(size);
}

}  // namespace

AppController::AppController() {
  expectMainThread("AppController.init");
  tips_ = TipController::make();
  widgets_ = std::make_unique<WidgetController>();
  clipboard_ = std::make_unique<ClipboardController>();
  keepAwakePanel_ = std::make_unique<KeepAwakePanel>();
  xcodePanel_ = std::make_unique<XcodePanel>();
  permissions_ = base::makeMainThreadUnique<PermissionsWindow>();
  updater_ = std::make_unique<Updater>();
  look_ = std::make_unique<BarLook>();
  pointer_ = std::make_unique<PointerWatcher>();
  barPointer_ = BarPointer::make();
  fullScreenWatcher_ = std::make_unique<FullScreenWatcher>();
  mode_ = BarSettings::isSystemDockMode() ? BarMode::systemDock : BarMode::morvane;
  {
    // Reached from here on through the model and the previews, which hold
    // them: the controller keeps neither.
    auto thumbnails = base::makeMainThreadShared<ThumbnailService>();
    store_ = DockStore::make(std::make_shared<WindowAnimator>(thumbnails));
    previews_ = std::make_unique<PreviewController>(*store_, std::move(thumbnails), *tips_);
  }
  stacks_ = StackController::make(store_);
  // The settings window stays unmade until a bar or a click asks for it.
  const SettingsAccess settings{
      [this]() -> base::Observable<bool>& { return this->settings().isOpen; },
      [this](base::Rect anchor) { this->settings().toggle(anchor); },
      [this]() { this->settings().close(); }};
  barServices_ = std::make_unique<BarServices>(BarServices{
      *look_, *pointer_, *barPointer_, *previews_, *stacks_, *tips_, *widgets_, *clipboard_,
      *keepAwakePanel_, *xcodePanel_, *updater_, *fullScreenWatcher_, settings});
}

AppController::~AppController() {
  // The bars go first: a tile that the pointer rests on reports its leave to
  // the previews and the model as its bar is torn down. A pending hide may
  // hold the bar controller past this point: its bars are closed here, while
  // all they call exists, and the hide is called off, with the program.
  if (bars_) {
    if (bars_->pendingHide) bars_->pendingHide->cancel();
    bars_->pendingHide.reset();
    bars_->hideAll();
  }
  bars_.reset();
}

SettingsController& AppController::settings() {
  if (!settings_) {
    // Every call holds the controller weakly: the settings may be asked
    // while the shell is being torn down.
    const base::WeakPtr<AppController> weak = weakFactory_.weak();
    auto call = [weak](auto f) {
      return [weak, f](auto... args) {
        if (AppController* app = weak.get()) f(*app, args...);
      };
    };
    SettingsServices::Bars bars{
        [weak] { return weak.get() ? weak.get()->bars().height : BarSettings::kDefaultBarHeight; },
        call([](AppController& app, double h) { app.bars().height = h; }),
        [weak] { return weak.get() && weak.get()->bars().isShown; },
        call([](AppController& app, bool shown) { app.bars().isShown = shown; }),
        call([](AppController& app) { app.bars().applyLook(); }),
        call([](AppController& app) { app.bars().rebuild(); })};
    settings_ = std::make_unique<SettingsController>(SettingsServices{
        *store_, *look_, *tips_, *updater_, *keepAwakePanel_, *clipboard_, *xcodePanel_,
        call([](AppController& app) { app.useSystemDock(); }),
        call([](AppController& app, BarStyle style) { app.setStyle(style); }),
        call([](AppController& app, GlassKind kind) { app.setGlass(kind); }),
        call([](AppController& app) { app.fitDock(); }), [] { LoginItem::toggle(); },
        std::move(bars),
        // Added for the panes.
        [](const std::string& anchor) { PermissionsWindow::openPrivacyPane(anchor); }});
  }
  return *settings_;
}

BarController& AppController::bars() {
  if (!bars_) bars_ = base::makeMainThreadShared<BarController>(*store_, *barServices_);
  return *bars_;
}

void AppController::start() {
  expectMainThread("AppController.start");
  const base::WeakPtr<AppController> weak = weakFactory_.weak();

  barPointer_->barFrames = [weak]() -> std::vector<base::Rect> {
    if (AppController* app = weak.get()) return app->store().barFrames;
    return {};
  };
  barPointer_->onMoveNear = base::weakCallback(weak, [](AppController& app, base::Point location) {
    app.previews().prepareNearPointer(location);
  });
  // The window cards stand just below the bar they were hovered on.
  previews_->barWindows = [weak]() -> std::vector<const ui::Window*> {
    std::vector<const ui::Window*> windows;
    if (AppController* app = weak.get(); app && app->hasBars())
      for (const auto& bar : app->bars().bars) windows.push_back(bar.panel.get());
    return windows;
  };
  pointer_->onDisplayChange = base::weakCallback(weak, [](AppController& app) {
    BarController& bars = app.bars();
    if (!bars.isShown) return;
    bars.updateVisibility();
    bars.updateEdgeMonitor();
  });
  store_->onFullScreenChange =
      base::weakCallback(weak, [](AppController& app, const FullScreenState& state) {
        app.bars().fullScreenChanged(state);
      });
  fullScreenWatcher_->barHeight = [weak]() -> std::optional<double> {
    const AppController* app = weak.get();
    if (!app || app->mode() == BarMode::systemDock) return std::nullopt;
    return BarSettings::barHeight().value_or(BarSettings::kDefaultBarHeight);
  };
  fullScreenWatcher_->onResize =
      base::weakCallback(weak, [](AppController& app, const base::Rect& frame, bool fills) {
        if (fills)
          app.bars().frontWindowFills(frame);
        else
          app.bars().frontWindowShrinks(frame);
      });

  // The model read the windows once when it was made, before the report was
  // connected: hand the bars what that read saw, so a bar built on a screen
  // that shows a full-screen Space goes down at once.
  if (!(store_->fullScreen == FullScreenState{})) bars().fullScreenChanged(store_->fullScreen);

  // A profile lost with the preferences comes back from its copy first.
  BarSettings::recoverSavedDockProfile();
  if (mode_ == BarMode::systemDock)
    useSystemDock();
  else
    useMorvane();

  auto& mac = platform::Platform::current();
  if (!mac.accessibility().isProcessTrusted() || !store_->animator().thumbnails().canCapture())
    permissions_->show();
  updater_->start();
}

void AppController::useMorvane() {
  expectMainThread("AppController.useMorvane");
  // A choice that arrives with the quit (the status item's "Use Strandle"
  // just before it is carried out) would take the Dock again after it was
  // given back.
  if (terminating_) return;
  mode_ = BarMode::morvane;
  BarSettings::setMode(BarMode::morvane);

  // The Dock is changed only once the user's settings are safely kept: a
  // profile that could not be stored leaves the Dock as it is, so that
  // nothing of the user's is lost when it is given back.
  bool dockHeld = false;
  if (const auto current = DockProfile::current()) {
    if (!BarSettings::savedDockProfile()) BarSettings::setSavedDockProfile(*current);
    dockHeld = BarSettings::savedDockProfile().has_value();
    if (dockHeld) {
      const double m = dockStripTarget();
      DockProfile small = *current;
      small.autoHide = false;
      small.orientation = DockProfile::kBottom;
      small.magnification = false;
      small.tileSize = dockTileScale(m - 20);
      DockProfile::apply(small);
    }
  }

  if (statusItem_) platform::Platform::current().statusBar().removeStatusItem(statusItem_);
  statusItem_.reset();

  BarController& bars = this->bars();
  bars.height = BarSettings::barHeight().value_or(BarSettings::kDefaultBarHeight);
  bars.isShown = true;
  bars.rebuild();

  if (dockHeld && DockProfile::hasTileSizeFunctions()) fitDock();
}

void AppController::useSystemDock() {
  expectMainThread("AppController.useSystemDock");
  mode_ = BarMode::systemDock;
  BarSettings::setMode(BarMode::systemDock);
  bars().hideAll();
  if (fitting_) fitting_->cancel();
  giveDockBack();
  installStatusItem();
}

void AppController::fitDock() {
  expectMainThread("AppController.fitDock");
  if (fitting_) fitting_->cancel();
  // Once the Dock is being given back, nothing may shrink it again.
  if (terminating_) return;
  fitting_ =
      base::startTask(fitAndStore(dockStripTarget()), base::Scheduler::current().mainThread());
}

void AppController::installStatusItem() {
  if (statusItem_) return;
  auto& mac = platform::Platform::current();
  statusItem_ = mac.statusBar().statusItem(platform::kSquareStatusItemLength);
  if (!statusItem_) return;
  statusItem_->setSymbol("dock.rectangle", "Strandle");
  auto menu = std::make_shared<platform::Menu>();
  const base::WeakPtr<AppController> weak = weakFactory_.weak();
  menu->items.push_back(MenuAction::item("Use Strandle", [weak] {
    if (AppController* app = weak.get()) app->useMorvane();
  }));
  menu->items.push_back(platform::MenuItem::separator());
  menu->items.push_back(MenuAction::item(
      "Quit Strandle", [] { platform::Platform::current().application().terminate(); }));
  statusItem_->setMenu(std::move(menu));
}

void AppController::setStyle(BarStyle style) {
  look_->style.set(style);
  bars().applyLook();
}

void AppController::setGlass(GlassKind kind) {
  look_->glass.set(kind);
  bars().applyLook();
}

void AppController::terminate() {
  expectMainThread("AppController.terminate");
  terminating_ = true;
  // The Dock gets its settings back before the pending pins restart it: a
  // restarting Dock takes none.
  // The fitting is cancelled first: it checks before each write, so nothing
  // of it touches the Dock once the settings are back.
  if (mode_ == BarMode::morvane) {
    if (fitting_) fitting_->cancel();
    giveDockBack();
  }
  if (store_->pinnedWrite && !store_->pinnedWrite->isFinished()) {
    store_->pinnedWrite->cancel();
    store_->pinnedWrite.reset();
    DockPreferences::setPinnedApps(store_->pinnedIDs);
  }
  // A copy made just before quitting is still waiting for its save.
  clipboard_->history().saveNow();
  keepAwakePanel_->keepAwake().stopIdle();
  keepAwakePanel_->keepAwake().stopLid();
  // Sleep must be on again before the process ends.
  keepAwakePanel_->keepAwake().finishRequests();
}

}  // namespace strandle
