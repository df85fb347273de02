#pragma once
// The simulated Mac: a small, whole Mac behind the platform layer, built from
// a scenario. It answers as a real one would, failures included: apps that
// answer Accessibility slowly or never, private functions that are missing,
// a Dock that takes a moment to move its strip and restarts on signal 15.
// A base::Scheduler must be installed before it is made; everything it does
// later happens on that scheduler's main thread and clock.
//
// The runner makes one from a Scenario, installs it (platform::ScopedPlatform),
// schedules the timeline with `scheduleTimeline`, runs the program and at the
// end reads `dump()`. Actions the Mac cannot carry out itself (quit, clicks on
// the program's views, the status menu) go to the runner's hook.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "base/observable.h"
#include "platform/all.h"
#include "sim/file_icons_and_downloads.h"
#include "sim/kept_log.h"
#include "sim/scenario.h"
#include "sim/state.h"
#include "ui/ink.h"

namespace sim {

class SimWindowServer;
class SimSpaces;
class SimAccessibility;
class SimDock;
class SimPreferences;
class SimWorkspace;
class SimScreens;
class SimEvents;
class SimStatusBar;
class SimMenus;
class SimAlerts;
class SimPasteboards;
class SimProcesses;
class SimFileSystem;
class SimPermissions;
class SimSystemInfo;
class SimApplication;
class SimLogStore;
class SimLoginItems;
class SimUserNotifications;
class SimScreenCapture;
class SimUpdateFramework;
class SimDesktopPictures;
class SimColorPanel;
class SimQuickLookPanel;
class SimPower;
class SimAppleEvents;
class SimDistributedNotifications;
class SimScreenSaver;

struct Options {
  // The home folder to run on; empty: a new temporary folder, removed at the end.
  std::string home;
  // The log store keeps every entry (a run that writes its whole log), not
  // only the latest SimulatedMac::kLogEntriesKept.
  bool keepsWholeLog = false;
};

class SimulatedMac : public platform::Platform {
 public:
  // The entries the log store keeps, the latest (the export reads them back;
  // a busy hour logs some 2,500).
  static constexpr std::size_t kLogEntriesKept = 1000;

  explicit SimulatedMac(const Scenario& scenario, Options options = {});
  ~SimulatedMac() override;
  SimulatedMac(const SimulatedMac&) = delete;
  SimulatedMac& operator=(const SimulatedMac&) = delete;

  // --- platform::Platform ---
  platform::WindowServer& windowServer() override;
  platform::Spaces& spaces() override;
  platform::Accessibility& accessibility() override;
  platform::SymbolTable& symbols() override { return symbols_; }
  platform::DockService& dock() override;
  platform::Preferences& preferences() override;
  platform::Workspace& workspace() override;
  platform::Screens& screens() override;
  platform::Events& events() override;
  platform::StatusBar& statusBar() override;
  platform::Menus& menus() override;
  platform::Alerts& alerts() override;
  platform::Pasteboards& pasteboards() override;
  platform::Processes& processes() override;
  platform::FileSystem& fileSystem() override;
  platform::Permissions& permissions() override;
  platform::SystemInfo& systemInfo() override;
  platform::OwnWindowRegistry& ownWindows() override;
  platform::Application& application() override;
  platform::LogStore& logStore() override;
  platform::LoginItems& loginItems() override;
  platform::UserNotifications& userNotifications() override;
  platform::QuickLook& quickLook() override;
  platform::FileEvents& fileEvents() override;
  platform::FileProgressCenter& fileProgressCenter() override;
  platform::ScreenCapture* screenCapture() override;
  platform::UpdateFramework* updateFramework() override;
  platform::DesktopPictures* desktopPictures() override;
  platform::ColorPanel* colorPanel() override;
  platform::PowerManagement& power() override;
  platform::DistributedNotificationCenter& distributedNotifications() override;
  platform::AppleEvents& appleEvents() override;

  // --- The runner ---
  // Posts every timeline action at its time on the installed scheduler.
  void scheduleTimeline();
  // Actions not yet carried out are dropped (the program quit).
  void stopTimeline() { timelineStopped_ = true; }
  // Actions the Mac cannot perform itself ("quit", "click", "statusMenu", ...).
  // Without a hook they are logged as skipped.
  using ActionHook = std::function<void(const TimelineAction&)>;
  void setActionHook(ActionHook hook) { hook_ = std::move(hook); }
  // Carries out one action now (what the timeline does at its time). Throws
  // ScenarioError when the action names something that does not exist.
  void perform(const TimelineAction& action);
  // The state dump's keys that the Mac knows.
  nlohmann::json dump() const;
  std::string home() const { return home_; }
  // A scenario's path: absolute as it is, else under the home folder.
  std::string homePath(const std::string& path) const;
  // The log store's entries, oldest first: the latest kLogEntriesKept unless
  // the options keep every one.
  const std::deque<base::LogEntry>& logEntries() const;

  // --- Driving the Mac (the timeline, tests) ---
  std::int32_t launch(const std::string& bundle);
  void terminate(const std::string& bundle, bool force = false);
  void setHidden(const std::string& bundle, bool hidden);
  void activate(const std::string& bundle);
  // A drag and drop the user did, for the dump's "drags".
  void recordDrag(nlohmann::json drag) { drags_.push_back(std::move(drag)); }
  // The user clicks the program's icon in the Dock (or opens it again in the
  // Finder) while it runs: it becomes active and its delegate hears it.
  void reopen();
  std::uint32_t openWindow(const std::string& bundle, const ScenarioWindow& window);
  void closeWindow(std::uint32_t number);
  void setMinimized(std::uint32_t number, bool minimized);
  void moveWindow(std::uint32_t number, std::optional<base::Rect> frame,
                  std::optional<std::uint64_t> space);
  void setFullScreen(std::uint32_t number, bool on);
  // Makes `space` current on its display (after the slide, when `slide`).
  void switchToSpace(std::uint64_t space, bool slide = false);
  // The pointer moves. With no button held the monitors hear a mouse-moved
  // event; with one held, a dragged event of the lowest button held (left,
  // then right, then other), which goes to the program when its window
  // `pressedIn` took the press and to the global monitors otherwise.
  void movePointer(base::Point screenPoint, std::optional<int> pressedIn = std::nullopt);
  // The mouse buttons held down (NSEvent.pressedMouseButtons bits), as a drag holds them.
  void setPressedButtons(std::uint32_t buttons) { pressedButtons_ = buttons; }
  std::uint32_t pressedButtons() const { return pressedButtons_; }
  // The modifier keys the user holds down (platform::modifier bits): what
  // NSEvent.modifierFlags says, what every click and key carries, and which
  // alternates a menu shows.
  void holdModifiers(std::uint64_t flags) { heldModifiers_ = flags; }
  std::uint64_t heldModifiers() const { return heldModifiers_; }
  void connectDisplay(const ScenarioDisplay& display);
  void disconnectDisplay(std::uint32_t id);
  void setPermission(std::optional<bool> accessibility, std::optional<bool> screenRecording,
                     std::optional<platform::AutomationConsent> automation);
  void setDock(const nlohmann::json& fields, const std::string& place);
  void removePrivateFunction(const std::string& name) { symbols_.remove(name); }
  // The Dock slides its tiles out of view (down) or back over `duration`
  // seconds, starting from where they are drawn now (dock_slides.cpp).
  void slideDock(bool down, double duration = kDockSlideDuration);
  static constexpr double kDockSlideDuration = 0.3;
  // How long the pointer rests at another display's bottom edge before the Dock moves there.
  static constexpr double kDockMoveDwell = 0.35;
  // A trackpad Space swipe (swipes.cpp): the gesture's samples reach the
  // event taps over `duration`; when the fingers lift, the display slides to
  // the neighbouring Space if the swipe carried far or fast enough, or as
  // `switches` says (the system may decide otherwise than the program expects).
  struct Swipe {
    std::uint32_t display = 0;  // 0: the display under the pointer
    int direction = 1;          // +1 towards the Space on the right, -1 to the left
    double progress = 1.0;      // how far the fingers went, along the direction
    double velocity = 0;        // at the end, points per second along the direction
    bool cancelled = false;
    std::optional<bool> switches;
    double duration = 0.25;
    int steps = 6;
  };
  void swipe(const Swipe& swipe);
  // The system turns the event taps off (a slow tap), telling each.
  void disableEventTaps(std::uint32_t notice);
  // A process that is no app (swipes.cpp … processes): its pid; `endProcess` ends it.
  std::int32_t startProcess(const std::string& executablePath);
  void endProcess(std::int32_t pid);
  void queueMenuAnswer(std::string title);
  // A click in the next menu on the first item view of kind `view`: the
  // pointer moves onto it at `at` (the view's points, y up), presses and
  // releases there; the menu then closes without a chosen item.
  struct MenuViewClick {
    std::string view;
    base::Point at;
  };
  void queueMenuClick(MenuViewClick click);
  // The next alert: a button's title; on an alert with a text field, an
  // answer that is no button is the text typed before the default button.
  void queueAlertAnswer(std::string button);
  // The next alert, answered in steps: the text typed into its text field
  // (replacing its text), its token field's tokens replaced, then some of
  // them deleted (every token of each name) and new ones typed after the
  // last, then a button pressed (none: the default one). A step the alert
  // cannot take (no such button, no such field, no such token) fails the
  // action that queued it, named by `place`, and the alert is answered as
  // without an answer.
  struct AlertAnswer {
    std::optional<std::string> button = {};
    std::optional<std::string> text = {};
    std::optional<std::vector<std::string>> tokens = {};
    std::vector<std::string> removeTokens = {};
    std::vector<std::string> addTokens = {};
    std::string place = {};
  };
  void queueAlertAnswer(AlertAnswer answer);
  void queueOpenPanelAnswer(std::vector<std::string> paths);
  void setChildExitStatus(const std::string& executable, int status);
  // The system's "disablesleep" as the last pmset child that finished set
  // it; none before one has.
  std::optional<bool> sleepDisabled() const { return sleepDisabled_; }
  // The system's screen saver (power_actions.cpp).
  SimScreenSaver& screenSaver();

  // --- Window pictures (window_pictures.cpp) ---
  // A window's picture as the window server draws it: its body in the app's
  // colour, a title bar with the title, at `pixelWidth` × `pixelHeight`. As
  // on a Mac, a capture copies what the window server already composited:
  // each window keeps its last picture, drawn anew only when what it is
  // drawn from changed (title, size, the app's colour, new content, the
  // pixel size asked for); until then every capture hands out that same
  // picture.
  platform::ImageRef windowPicture(std::uint32_t number, int pixelWidth, int pixelHeight);
  // The backing scale of the display that holds most of the window.
  double windowScale(std::uint32_t number) const;
  // The app draws new content into the window (the timeline's
  // "redrawWindow"): its next picture is composited anew.
  void redrawWindow(std::uint32_t number);
  // The colour a window's body is drawn in: its app's.
  std::uint32_t windowColour(const WindowState& window) const;

  // --- App icons (app_icons.cpp) ---
  // The app's icon as the workspace hands it out: a rounded square in its
  // colour with its mark (the scenario's "iconSymbol", else the name's
  // initial), 64 points at 2x. The same picture until the look changes; null
  // for an unknown app.
  platform::ImageRef appIcon(const std::string& bundle) const;

  // --- The Dock's tiles (dock_tiles.cpp) ---
  struct DockTile {
    std::uint64_t token = 0;  // the tile's element within the Dock's process
    std::string bundle;       // empty for the Trash
    base::Rect frame;         // global display coordinates, lifted while bouncing
  };
  // The tiles the Dock shows now: its pinned apps, the running apps that are
  // not pinned, then the Trash, left to right in its tile list.
  std::vector<DockTile> dockTiles() const;

  // --- Desktop widgets and the system's context menus (widgets.cpp) ---
  static constexpr const char* kWidgetProcess = "com.apple.notificationcenterui";
  // A widget's window level: below every app window, above the desktop.
  static constexpr int kWidgetLayer = -2147483603;
  static constexpr double kMenuDelay = 0.1;  // a context menu opens after this
  const std::vector<WidgetState>& widgets() const { return widgets_; }
  const WidgetState* widget(std::uint32_t number) const;
  const std::optional<SystemMenuState>& systemMenu() const { return systemMenu_; }
  // How often the Finder's Edit Widgets item was chosen.
  int editWidgetsStarts() const { return editWidgetsStarts_; }
  // A widget's picture: its face in its colour with its name.
  platform::ImageRef widgetPicture(std::uint32_t number, int pixelWidth, int pixelHeight) const;
  // The widget process's pid (0 when it does not run).
  std::int32_t widgetPid() const;
  // --- Files: Quick Look, vnode sources, downloads (file_icons_and_downloads.cpp) ---
  SimQuickLook& simQuickLook() { return *quickLook_; }
  const SimQuickLook& simQuickLook() const { return *quickLook_; }
  // The Quick Look panel, shown or not.
  const SimQuickLookPanel& quickLookPanel() const { return *quickLookPanel_; }
  SimFileEvents& simFileEvents() { return *fileEvents_; }
  SimFileProgress& simFileProgress() { return *fileProgress_; }
  // The timeline's "download"; false for any other action.
  bool performDownload(const TimelineAction& a);

  // --- Reading the state ---
  // The display the Dock is on now (dock_displays.cpp).
  const DisplayState& dockDisplay() const;
  const std::vector<DisplayState>& displays() const { return displays_; }
  const std::map<std::uint32_t, WindowState>& windows() const { return windows_; }
  const std::map<std::string, AppState>& apps() const { return apps_; }
  const DockState& dockState() const { return dock_; }
  const SystemState& system() const { return system_; }
  const std::vector<std::string>& timelineErrors() const { return timelineErrors_; }
  const std::vector<std::vector<std::string>>& menusShown() const { return menusShown_; }
  // Every menu shown, as the user saw it (alternates by the modifiers held):
  // each item's title ("-" a separator), whether it was enabled, its submenu.
  const std::vector<nlohmann::json>& menuItemsShown() const { return menuItemsShown_; }
  // Where each menu shown stood: its top-left corner, screen coordinates.
  const std::vector<base::Point>& menuLocations() const { return menuLocations_; }
  // The picture of every menu and submenu the user saw, in order, each as it
  // looked last (with the pointer over a view that was clicked).
  const std::vector<platform::ImageRef>& menuPictures() const { return menuPictures_; }
  // For each of those pictures, what the views of its items draw to be read
  // or told apart, measured against what lies beneath it (ui/ink.h); frames
  // in points from the picture's top left.
  const std::vector<std::vector<ui::InkSample>>& menuInk() const { return menuInk_; }
  const std::vector<nlohmann::json>& alertsShown() const { return alertsShown_; }
  // The picture of every alert the program ran, in order, as the user last
  // saw it: with what the answer typed, before its button was pressed.
  const std::vector<platform::ImageRef>& alertPictures() const { return alertPictures_; }
  // The window level an alert or open panel runs at when the program sets
  // none (NSModalPanelWindowLevel).
  static constexpr int kModalPanelLevel = 8;
  // The window number of one of the system's panels shown for the program
  // (the open, save or Quick Look panel: given on first use; the colour
  // panel: its own window).
  int systemPanelWindow(platform::SystemPanel panel);
  // Runs `work` while the next alert is up, as the user would act meanwhile.
  void whileNextAlertRuns(std::function<void()> work);
  const std::vector<ChildRecord>& processesRun() const { return processesRun_; }
  const std::vector<std::pair<std::int32_t, platform::KeyboardEvent>>& postedKeys() const {
    return postedKeys_;
  }
  // The app in front other than the program: none while the program is
  // active (the dump's `frontmost` names the program then).
  std::optional<std::string> frontmostBundle() const;
  std::optional<std::uint32_t> findWindow(const std::string& bundle,
                                          const std::string& title) const;
  AppState* app(const std::string& bundle);
  AppState* appByPid(std::int32_t pid);
  const DisplayState* displayOfSpace(std::uint64_t space) const;
  // A Space of a display, or one the program created.
  bool spaceExists(std::uint64_t space) const;
  // Whether the window server counts the window as on screen now.
  bool isOnScreen(const WindowState& window) const;
  // The same with the window's owner given: the first running app (in
  // bundle order) with the window's pid, or none.
  bool isOnScreen(const WindowState& window, const AppState* owner) const;
  // Whether the window lies on a Space shown now or being slid into view.
  bool isInView(const WindowState& window) const;
  // Whether the window lies on a Space a display shows, or, with
  // `countSlides`, is sliding to.
  bool liesOnShownSpace(const WindowState& window, bool countSlides) const;
  // The running apps by pid, the first in bundle order for a shared pid:
  // for passes over every window, which would otherwise search the apps for
  // each one.
  std::map<std::int32_t, const AppState*> runningAppsByPid() const;
  double mainHeight() const;
  // The Dock runs and its strips have followed its settings.
  bool dockSettled() const { return dock_.pid != 0 && !stripEvent_; }
  // Every preference the program or the Mac wrote, in order: domain and key.
  const std::vector<std::pair<std::string, std::string>>& preferenceWrites() const;
  // The Dock's tile list now: global display coordinates, moved down by its slide.
  std::optional<base::Rect> dockListFrame() const;
  base::Point pointer() const { return pointer_; }  // screen coordinates
  // The picture of the program's drag in progress, drawn at the pointer
  // above every window; none while no drag runs.
  const std::optional<platform::DragPicture>& dragPicture() const { return dragPicture_; }
  // Whether the program is the active app, and its key window (the frontmost
  // of its windows on screen that can become key) while it is.
  bool programActive() const { return programActive_; }
  std::optional<int> keyWindow() const;

 private:
  friend class SimWindowServer;
  friend class SimSpaces;
  friend class SimAccessibility;
  friend class SimDock;
  friend class SimPreferences;
  friend class SimWorkspace;
  friend class SimScreens;
  friend class SimEvents;
  friend class SimStatusBar;
  friend class SimMenus;
  friend class SimAlerts;
  friend class SimPasteboards;
  friend class SimProcesses;
  friend class SimFileSystem;
  friend class SimPermissions;
  friend class SimSystemInfo;
  friend class SimApplication;
  friend class SimRunningApplication;
  friend class SimOwnApplication;
  friend class SimAXObserver;
  friend class SimScreenCapture;
  friend class SimUpdateFramework;
  friend class SimUserNotifications;

  void buildHome(const Scenario& scenario);
  void buildDisplays(const Scenario& scenario);
  void buildApps(const Scenario& scenario);
  void registerPrivateFunctions();
  void startDock(bool restart);
  void applyDockSetting(const std::function<void()>& change);
  void scheduleStripUpdate();
  // Brings the strips up to date; true when one changed.
  bool updateStrips();
  std::uint64_t newSpaceId();
  std::uint32_t newWindowNumber() { return nextWindow_++; }
  std::int32_t newPid() { return nextPid_++; }
  void bringToFront(std::int32_t pid);
  void setFrontmost(std::int32_t pid);
  // An activated app with no window in view takes its front window's
  // display to that window's Space, as the Mac does.
  void followToWindowSpace(const AppState& app);
  // The "key" action: to the program's key window while it is active, then
  // to the monitors.
  void pressKey(std::uint16_t keyCode, std::uint64_t flags);
  void postWorkspace(const char* name, const platform::RunningApplicationRef& app);
  void postScreensChanged();
  void runningListChanged();
  void onMain(std::function<void()> work, base::Seconds delay = base::Seconds(0));
  void notifyAX(std::int32_t pid, const platform::AXElement& element, const std::string& name);
  std::uint64_t currentSpaceOfDisplay(std::uint32_t display) const;
  std::uint32_t displayForPoint(base::Point global) const;
  void recordAlert(const platform::Alert& alert, int response);
  // The "swipe" timeline action (swipes.cpp).
  void performSwipe(const TimelineAction& action);
  // "AXFocusedWindowChanged" for the app's focused window now, if it has one (swipes.cpp).
  void notifyFocusChanged(std::int32_t pid);
  // The Dock's own Accessibility tree (its tile list); none for other elements.
  std::optional<platform::AXResult<platform::AXValue>> dockAttribute(
      const platform::AXElement& element, const std::string& attribute) const;
  // A tile's attributes; none for an element that is no tile token.
  std::optional<platform::AXResult<platform::AXValue>> dockTileAttribute(
      const platform::AXElement& element, const std::string& attribute) const;
  std::uint64_t dockTileToken(const std::string& key) const;
  // The "copy" action (pasteboard_actions.cpp).
  void performCopy(const TimelineAction& action);
  // Timeline actions of the capture, notification and update services.
  bool performServiceAction(const TimelineAction& action);
  nlohmann::json notificationsDump() const;
  nlohmann::json updatesDump() const;
  // Power sources, the sudoers grant, the screen saver (power_actions.cpp).
  void buildPower(const Scenario& scenario);
  bool performPowerAction(const TimelineAction& action);
  // The user switches between the light and the dark appearance: the
  // program hears it when it changed.
  void setAppearance(platform::Appearance appearance);
  nlohmann::json powerAssertionsDump() const;
  nlohmann::json appleEventsDump() const;
  nlohmann::json screenSaverDump() const;
  // The Quick Look panel: "closeQuickLook", whether it is the key window,
  // and its dump (quick_look_panel.cpp).
  bool performQuickLookAction(const TimelineAction& action);
  bool quickLookIsKey() const;
  nlohmann::json quickLookDump() const;
  // The colour panel: "pickColor", "closeColorPanel" and its dump (desktop.cpp).
  bool performColorPanelAction(const TimelineAction& action);
  nlohmann::json colorPanelDump() const;
  // Desktop widgets (widgets.cpp).
  void buildWidgets(const Scenario& scenario);
  std::optional<platform::AXResult<platform::AXValue>> widgetAttribute(
      const platform::AXElement& element, const std::string& attribute) const;
  std::optional<platform::AXError> widgetAction(const platform::AXElement& element,
                                                const std::string& action);
  // The item of the open context menu under a point, if any.
  std::optional<platform::AXElement> menuItemAt(base::Point global) const;
  // The Finder's desktop elements, listed among its application's children.
  std::vector<platform::AXElement> finderDesktopElements() const;
  void openSystemMenu(std::int32_t pid, base::Point at, std::optional<std::uint32_t> widget,
                      std::vector<SystemMenuItem> items);
  nlohmann::json widgetsDump() const;
  // The Dock moves to the display whose bottom edge the pointer rests on.
  void dockFollowsPointer();
  void moveDockTo(std::uint32_t display);
  // The Dock goes down under a full-screen Space of its display and comes back.
  void dockFollowsSpace();
  double dockDrop() const;

  // State.
  std::string home_;
  bool ownsHome_ = false;
  SystemState system_;
  std::vector<DisplayState> displays_;
  std::map<std::string, AppState> apps_;
  std::map<std::uint32_t, WindowState> windows_;
  std::vector<std::uint32_t> zOrder_;  // app windows, front first
  std::map<int, OwnWindowEntry> ownWindows_;
  std::vector<int> ownOrder_;  // the program's windows, front first
  std::set<std::uint64_t> shownCustomSpaces_;
  std::set<std::uint64_t> customSpaces_;
  DockState dock_;
  double stripDelay_ = 0.3;
  std::optional<std::uint64_t> stripEvent_;
  // Work the Mac queued for later runs only while the Mac still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::int32_t frontPid_ = 0;
  // The program activated itself and no app has been activated since.
  bool programActive_ = false;
  base::Point pointer_;
  std::uint32_t pressedButtons_ = 0;
  std::uint64_t heldModifiers_ = 0;
  std::uint64_t nextSpace_ = 1;
  std::uint32_t nextWindow_ = 40;
  std::int32_t nextPid_ = 400;
  std::uint32_t nextDisplay_ = 1;
  int nextOwnWindow_ = 100000;
  std::int32_t ownPid_ = 0;
  std::vector<TimelineAction> timelineActions_;
  bool timelineStopped_ = false;
  std::vector<std::string> timelineErrors_;
  std::vector<std::variant<std::string, MenuViewClick>> menuAnswers_;
  std::vector<platform::ImageRef> menuPictures_;
  std::vector<std::vector<ui::InkSample>> menuInk_;
  std::vector<std::variant<std::string, AlertAnswer>> alertAnswers_;
  std::vector<platform::ImageRef> alertPictures_;
  std::vector<std::vector<std::string>> openPanelAnswers_;
  std::vector<std::vector<std::string>> menusShown_;
  std::vector<nlohmann::json> menuItemsShown_;
  std::vector<base::Point> menuLocations_;
  std::vector<base::Size> menuSizes_;
  std::vector<nlohmann::json> alertsShown_;
  std::map<platform::SystemPanel, int> systemPanels_;
  std::vector<std::function<void()>> duringAlert_;
  int modalDepth_ = 0;
  std::vector<ChildRecord> processesRun_;
  std::vector<nlohmann::json> drags_;
  std::optional<platform::DragPicture> dragPicture_;
  std::map<std::string, ScenarioChild> children_;
  std::optional<bool> sleepDisabled_;
  std::vector<std::pair<std::int32_t, platform::KeyboardEvent>> postedKeys_;
  std::map<std::int32_t, std::string> otherProcesses_;  // pid → executable path
  double slideLatency_ = 0.35;
  // The pending move of the Dock to the display whose bottom edge the pointer rests on.
  std::optional<std::uint64_t> dockMoveEvent_;
  std::uint32_t dockMoveTarget_ = 0;
  struct DockSlide {
    double start = 0;         // media time
    double from = 0, to = 0;  // drop as a fraction of the list's height
    double duration = 0;
  } dockSlide_;
  std::vector<WidgetState> widgets_;
  std::optional<SystemMenuState> systemMenu_;
  std::uint64_t nextMenuSerial_ = 1;
  int editWidgetsStarts_ = 0;
  ActionHook hook_;
  std::shared_ptr<KeptLog> log_;
  std::shared_ptr<base::LogSink> previousSink_;

  platform::SymbolTable symbols_;
  std::unique_ptr<SimWindowServer> windowServer_;
  std::unique_ptr<SimSpaces> spaces_;
  std::unique_ptr<SimAccessibility> accessibility_;
  std::unique_ptr<SimDock> dockService_;
  std::unique_ptr<SimPreferences> preferences_;
  std::unique_ptr<SimWorkspace> workspace_;
  std::unique_ptr<SimScreens> screens_;
  std::unique_ptr<SimEvents> events_;
  std::unique_ptr<SimStatusBar> statusBar_;
  std::unique_ptr<SimMenus> menus_;
  std::unique_ptr<SimAlerts> alerts_;
  std::unique_ptr<SimPasteboards> pasteboards_;
  std::unique_ptr<SimProcesses> processes_;
  std::unique_ptr<SimFileSystem> fileSystem_;
  std::unique_ptr<SimPermissions> permissions_;
  std::unique_ptr<SimSystemInfo> systemInfo_;
  std::unique_ptr<SimApplication> application_;
  std::unique_ptr<SimLogStore> logStore_;
  std::unique_ptr<SimLoginItems> loginItems_;
  std::unique_ptr<SimUserNotifications> userNotifications_;
  std::unique_ptr<SimScreenCapture> screenCapture_;
  std::unique_ptr<SimQuickLook> quickLook_;
  std::unique_ptr<SimFileEvents> fileEvents_;
  std::unique_ptr<SimFileProgress> fileProgress_;
  std::unique_ptr<SimUpdateFramework> updateFramework_;
  std::unique_ptr<SimDesktopPictures> desktopPictures_;
  std::unique_ptr<SimColorPanel> colorPanel_;
  std::unique_ptr<SimQuickLookPanel> quickLookPanel_;
  std::unique_ptr<SimPower> power_;
  std::unique_ptr<SimDistributedNotifications> distributedNotifications_;
  std::unique_ptr<SimAppleEvents> appleEvents_;
  std::unique_ptr<SimScreenSaver> screenSaver_;
  // Tile elements by bundle ("" the Trash), new ones after each Dock start.
  mutable std::map<std::string, std::uint64_t> dockTileTokens_;
  mutable std::uint64_t nextDockTileToken_ = 0x100;
  // Icon pictures by bundle, with the look they were drawn for.
  mutable std::map<std::string, std::pair<std::string, platform::ImageRef>> appIcons_;
};

}  // namespace sim
