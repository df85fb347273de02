#pragma once
// The simulated Mac's services: each implements one platform interface over
// the state that SimulatedMac holds.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/all.h"
#include "sim/mac.h"

namespace sim {

class SimRunningApplication : public platform::RunningApplication {
 public:
  SimRunningApplication(SimulatedMac& mac, std::string bundle, std::int32_t pid)
      : mac_(&mac), bundle_(std::move(bundle)), pid_(pid) {}
  std::optional<std::string> bundleIdentifier() const override;
  std::optional<std::string> localizedName() const override;
  std::optional<std::string> bundleURL() const override;
  std::optional<std::string> executableURL() const override;
  std::int32_t processIdentifier() const override;
  std::optional<platform::Icon> icon() const override;
  platform::ActivationPolicy activationPolicy() const override;
  std::optional<base::Date> launchDate() const override;
  bool isFinishedLaunching() const override;
  bool isTerminated() const override { return terminated_; }
  bool isHidden() const override;
  bool isActive() const override;
  bool hide() override;
  bool unhide() override;
  bool activate(bool allWindows) override;
  bool terminate() override;
  bool forceTerminate() override;

  std::int32_t pid() const { return pid_; }
  void markTerminated() { terminated_ = true; }

 private:
  const AppState* state() const;
  SimulatedMac* mac_;
  std::string bundle_;
  std::int32_t pid_;
  bool terminated_ = false;
};

// The program itself as the workspace lists it: the Mac's front app while
// the program is active.
class SimOwnApplication : public platform::RunningApplication {
 public:
  explicit SimOwnApplication(SimulatedMac& mac) : mac_(&mac) {}
  std::optional<std::string> bundleIdentifier() const override;
  std::optional<std::string> localizedName() const override { return "Strandle"; }
  std::optional<std::string> bundleURL() const override;
  std::optional<std::string> executableURL() const override;
  std::int32_t processIdentifier() const override;
  std::optional<platform::Icon> icon() const override { return std::nullopt; }
  platform::ActivationPolicy activationPolicy() const override;
  std::optional<base::Date> launchDate() const override { return std::nullopt; }
  bool isFinishedLaunching() const override { return true; }
  bool isTerminated() const override { return false; }
  bool isHidden() const override { return false; }
  bool isActive() const override;
  bool hide() override { return false; }
  bool unhide() override { return false; }
  bool activate(bool allWindows) override;
  bool terminate() override { return false; }
  bool forceTerminate() override { return false; }

 private:
  SimulatedMac* mac_;
};

class SimWindowServer : public platform::WindowServer, public platform::OwnWindowRegistry {
 public:
  explicit SimWindowServer(SimulatedMac& mac) : mac_(mac) {}
  std::optional<platform::PlistArray> copyWindowInfo(std::uint32_t options,
                                                     platform::CGWindowID relative) override;
  int windowLevelForKey(int key) override;
  std::vector<platform::CGDirectDisplayID> activeDisplayList() override;
  platform::CGDirectDisplayID mainDisplayID() override;
  base::Rect displayBounds(platform::CGDirectDisplayID display) override;
  std::optional<std::string> displayUUID(platform::CGDirectDisplayID display) override;
  std::vector<platform::CGDirectDisplayID> displaysWithPoint(base::Point p) override;
  bool preflightScreenCaptureAccess() override;
  bool requestScreenCaptureAccess() override;
  // How often the program asked (preflight) or requested the permission.
  int preflights = 0;
  int captureRequests = 0;

  // OwnWindowRegistry.
  int addOwnWindow(platform::OwnWindow* window) override;
  void removeOwnWindow(int number) override;
  void orderOwnWindow(int number, platform::WindowOrdering ordering,
                      std::optional<int> relativeTo) override;
  void ownWindowChanged(int number) override;
  void setDragPicture(std::optional<platform::DragPicture> picture) override;

  // The fast list of window numbers (CGWindowListCreate).
  std::vector<std::uintptr_t> windowNumbers(std::uint32_t options);
  // Every Space a window (an app's or the program's) belongs to.
  std::vector<std::uint64_t> spacesOfWindow(std::uint32_t number, int mask);

 private:
  struct Listed;
  std::vector<Listed> listWindows(std::uint32_t options, bool withDetails);
  SimulatedMac& mac_;
};

class SimSpaces : public platform::Spaces {
 public:
  explicit SimSpaces(SimulatedMac& mac) : mac_(mac) {}
  platform::PlistValue managedDisplaySpaces() override;
  platform::SpaceID activeSpace() override;
  std::vector<platform::SpaceID> spacesForWindow(std::uint32_t window) override;
  // Window numbers on a Space (SLSCopyWindowsWithOptionsAndTags).
  std::vector<std::uint64_t> windowsOnSpace(std::uint64_t space);

 private:
  SimulatedMac& mac_;
};

class SimAXObserver : public platform::AXObserver {
 public:
  SimAXObserver(SimulatedMac& mac, std::int32_t pid, Callback callback)
      : mac_(mac), pid_(pid), callback_(std::move(callback)) {}
  std::int32_t pid() const override { return pid_; }
  platform::AXError addNotification(const platform::AXElement& element,
                                    const std::string& notification) override;
  platform::AXError removeNotification(const platform::AXElement& element,
                                       const std::string& notification) override;
  void schedule(base::RunLoop runLoop) override { runLoop_ = runLoop.thread(); }
  void unschedule() override { runLoop_.reset(); }
  void deliver(const platform::AXElement& element, const std::string& notification);

 private:
  SimulatedMac& mac_;
  std::int32_t pid_;
  Callback callback_;
  std::optional<base::ThreadId> runLoop_;
  std::set<std::pair<platform::AXElement, std::string>> registered_;
};

class SimAccessibility : public platform::Accessibility {
 public:
  explicit SimAccessibility(SimulatedMac& mac) : mac_(mac) {}
  bool isProcessTrusted() override;
  bool isProcessTrustedWithPrompt(bool prompt) override;
  platform::AXElement createApplication(std::int32_t pid) override;
  platform::AXElement createSystemWide() override;
  platform::AXError setMessagingTimeout(const platform::AXElement& element, float seconds) override;
  platform::AXResult<std::int32_t> pid(const platform::AXElement& element) override;
  platform::AXResult<platform::AXValue> copyAttributeValue(const platform::AXElement& element,
                                                           const std::string& attribute) override;
  platform::AXResult<std::vector<std::string>> copyAttributeNames(
      const platform::AXElement& element) override;
  platform::AXResult<bool> isAttributeSettable(const platform::AXElement& element,
                                               const std::string& attribute) override;
  platform::AXError setAttributeValue(const platform::AXElement& element,
                                      const std::string& attribute,
                                      const platform::AXValue& value) override;
  platform::AXError performAction(const platform::AXElement& element,
                                  const std::string& action) override;
  platform::AXResult<platform::AXElement> copyElementAtPosition(const platform::AXElement& element,
                                                                float x, float y) override;
  platform::AXResult<std::shared_ptr<platform::AXObserver>> createObserver(
      std::int32_t pid, platform::AXObserver::Callback callback) override;

  // The private functions.
  platform::AXError windowOf(const platform::AXElement& element, std::uint32_t* number);
  std::optional<platform::AXElement> createWithRemoteToken(const platform::PlistData& token);

  void notify(std::int32_t pid, const platform::AXElement& element, const std::string& name);
  // The element as the system hands it out: a new reference, with no
  // messaging time-out of its own; in a value, every element it holds.
  static platform::AXElement handOut(platform::AXElement element);
  static platform::AXValue handOut(platform::AXValue value);
  // Element tokens: the application, a window (by its element id) and its close button.
  static constexpr std::uint64_t kApplicationToken = 1;
  static std::uint64_t windowToken(std::uint64_t elementId) { return elementId << 4 | 2; }
  static std::uint64_t closeButtonToken(std::uint64_t elementId) { return elementId << 4 | 3; }

 private:
  // Waits as the app takes to answer; cannotComplete after the time-out.
  platform::AXError waitForAnswer(const platform::AXElement& element);
  // The answer to copyAttributeValue, its elements not yet handed out.
  platform::AXResult<platform::AXValue> attributeValue(const platform::AXElement& element,
                                                       const std::string& attribute);
  WindowState* windowOfElement(const platform::AXElement& element);
  SimulatedMac& mac_;
  float systemTimeout_ = 6.0f;
  std::vector<std::weak_ptr<SimAXObserver>> observers_;
};

class SimDock : public platform::DockService {
 public:
  explicit SimDock(SimulatedMac& mac) : mac_(mac) {}
  std::optional<std::int32_t> pid() override;
  std::vector<platform::DockStrip> strips() override;

 private:
  SimulatedMac& mac_;
};

class SimPreferences : public platform::Preferences {
 public:
  SimPreferences(SimulatedMac& mac, std::string appDomain)
      : mac_(mac), appDomain_(std::move(appDomain)) {}
  std::string applicationDomain() override { return appDomain_; }
  std::optional<platform::PlistValue> copyAppValue(const std::string& key,
                                                   const std::string& domain) override;
  void setAppValue(const std::string& key, const std::optional<platform::PlistValue>& value,
                   const std::string& domain) override;
  bool appSynchronize(const std::string& domain) override;
  ValueRead readAppValue(const std::string& key, const std::string& domain) override;
  platform::PlistDict copyDomain(const std::string& domain) override;
  std::optional<UnreadableFile> takeUnreadableFile(const std::string& domain) override;
  std::string pathOf(const std::string& domain) const;
  // Domain and key of every value set or removed, in order.
  std::vector<std::pair<std::string, std::string>> writes;

 private:
  platform::PlistDict& loaded(const std::string& domain);
  bool write(const std::string& domain);
  SimulatedMac& mac_;
  std::string appDomain_;
  std::map<std::string, platform::PlistDict> cache_;
  // Domains whose file is there but could not be read, whether it is a
  // valid list too large to read, and whether that was told; such a file is
  // never written over while it is there.
  struct Unreadable {
    bool isTooLarge = false;
    bool isTold = false;
  };
  std::map<std::string, Unreadable> unreadable_;
  // Domains with a value set since their last synchronize that is not in
  // their file.
  std::set<std::string> unstored_;
  // Domains whose leftover temporary files were removed in this run.
  std::set<std::string> swept_;
};

class SimWorkspace : public platform::Workspace {
 public:
  explicit SimWorkspace(SimulatedMac& mac) : mac_(mac) {}
  std::vector<platform::RunningApplicationRef> runningApplications() override;
  platform::RunningApplicationRef frontmostApplication() override;
  platform::RunningApplicationRef runningApplication(std::int32_t pid) override;
  base::Signal<>& runningApplicationsChanged() override { return runningChanged_; }
  base::Signal<const platform::WorkspaceNotification&>& notifications() override {
    return notifications_;
  }
  std::optional<std::string> urlForApplication(const std::string& bundle) override;
  std::optional<std::string> urlForApplicationToOpen(const std::string& url) override;
  std::vector<std::string> urlsForApplicationsToOpen(const std::string& url) override;
  void openApplication(const std::string& appPath, const platform::OpenConfiguration& configuration,
                       platform::OpenCompletion completion) override;
  void openURLs(const std::vector<std::string>& urls, const std::string& appPath,
                const platform::OpenConfiguration& configuration,
                platform::OpenCompletion completion) override;
  bool openURL(const std::string& url) override;
  void activateFileViewerSelecting(const std::vector<std::string>& paths) override;
  platform::Icon iconForFile(const std::string& path) override;
  // A page marked with the type's usual extension, a folder for a folder
  // type, a blank page for plain data (file_icons_and_downloads.cpp).
  platform::Icon iconForContentType(const std::string& type) override;
  // The Trash's pictures, empty and full, unless the desk takes them away
  // (system_icons.cpp).
  std::optional<platform::Icon> imageNamed(const std::string& name) override;
  std::optional<std::string> contentTypeForExtension(const std::string& extension) override;
  // Files: the Trash, labels, services, sharing and Quick Look (file_services.cpp).
  void recycle(const std::vector<std::string>& paths,
               std::function<void(std::optional<std::string>)> completion) override;
  std::vector<std::string> fileLabels() override;
  bool performService(const std::string& name, const std::string& pasteboardName) override;
  platform::MenuItem standardShareMenuItem(const std::vector<std::string>& paths) override;
  bool showQuickLook(const std::string& path, int windowLevel) override;
  // What the file services were asked, for the dump.
  std::vector<std::vector<std::string>> recycled;
  std::vector<std::vector<std::string>>
      servicesPerformed;                         // name, then the pasteboard's file paths
  std::vector<std::vector<std::string>> shared;  // service, then the paths
  std::vector<std::string> quickLooks;

  // Ejects a volume the simulated file system has mounted (trash_actions.cpp).
  std::optional<std::string> unmountAndEjectDevice(const std::string& path) override;
  std::vector<std::string> ejected;

  std::vector<std::string> opened;  // what was opened, for the dump
  // Applications a test made fail to open: the system reports an error.
  std::set<std::string> failsToOpen;
  // What the Finder was asked to show selected, one list per request.
  std::vector<std::vector<std::string>> revealed;

 private:
  friend class SimulatedMac;
  // The program's own running application, made when first asked for.
  platform::RunningApplicationRef ownApplication();
  // The picture of a kind of item (a content type, or a folder by its
  // name): drawn once and handed out again, as the system's icons are.
  platform::ImageRef kindIcon(const std::string& key, bool isFolder, const std::string& mark);
  platform::Icon fileIcon(const std::string& path, bool isFolder);

  SimulatedMac& mac_;
  std::map<std::string, platform::ImageRef> kindIcons_;
  std::shared_ptr<SimOwnApplication> own_;
  base::Signal<> runningChanged_;
  base::Signal<const platform::WorkspaceNotification&> notifications_;
};

class SimScreens : public platform::Screens {
 public:
  explicit SimScreens(SimulatedMac& mac) : mac_(mac) {}
  std::vector<platform::Screen> screens() override;
  std::optional<platform::Screen> mainScreen() override;
  base::Signal<>& screenParametersChanged() override { return changed_; }

 private:
  friend class SimulatedMac;
  SimulatedMac& mac_;
  base::Signal<> changed_;
};

class SimEventTap;

class SimEvents : public platform::Events {
 public:
  explicit SimEvents(SimulatedMac& mac) : mac_(mac) {}
  base::Point mouseLocation() override;
  std::uint32_t pressedMouseButtons() override;
  std::uint64_t modifierFlags() override { return mac_.heldModifiers_; }
  std::optional<platform::Event> currentEvent() override { return current_; }
  std::unique_ptr<platform::EventMonitor> addGlobalMonitor(
      platform::EventMask mask, std::function<void(const platform::Event&)> handler) override;
  std::unique_ptr<platform::EventMonitor> addLocalMonitor(
      platform::EventMask mask,
      std::function<std::optional<platform::Event>(const platform::Event&)> handler) override;
  bool post(const platform::KeyboardEvent& event, platform::EventTapLocation tap) override;
  bool postToPid(const platform::KeyboardEvent& event, std::int32_t pid) override;
  std::shared_ptr<platform::EventTap> createEventTap(platform::EventTapLocation location,
                                                     int placement, int options,
                                                     std::uint64_t eventsOfInterest,
                                                     platform::EventTapCallback callback) override;

  // An event of the session's stream (swipes.cpp): to every enabled tap that
  // listens for its type, on the tap's run loop.
  void postToTaps(const platform::TapEvent& event);
  // The system turns every tap off and tells each with `notice`.
  void disableTaps(std::uint32_t notice);

  // An event from the user: to the global monitors when it goes to another
  // app, to the local ones (which may swallow it) when it goes to the program.
  // False when a local monitor swallowed it.
  bool dispatch(const platform::Event& event, bool toProgram);
  // The monitors installed now, global and local.
  std::size_t monitorCount() const { return monitors_->size(); }

 private:
  struct Monitor {
    platform::EventMask mask;
    std::function<void(const platform::Event&)> global;
    std::function<std::optional<platform::Event>(const platform::Event&)> local;
  };
  SimulatedMac& mac_;
  std::shared_ptr<std::map<int, Monitor>> monitors_ = std::make_shared<std::map<int, Monitor>>();
  int nextMonitor_ = 1;
  std::optional<platform::Event> current_;
  // Per display, the Space the last Mission Control shortcut slides to.
  std::map<std::uint32_t, std::uint64_t> slideTargets_;
  std::vector<std::weak_ptr<SimEventTap>> taps_;
};

class SimStatusItem : public platform::StatusItem {
 public:
  void setSymbol(const std::string& symbolName, const std::string& description) override {
    symbol_ = symbolName;
    description_ = description;
  }
  void setMenu(std::shared_ptr<platform::Menu> menu) override { menu_ = std::move(menu); }
  std::shared_ptr<platform::Menu> menu() const override { return menu_; }
  std::string symbol() const override { return symbol_; }

 private:
  std::string symbol_;
  std::string description_;
  std::shared_ptr<platform::Menu> menu_;
};

class SimStatusBar : public platform::StatusBar {
 public:
  explicit SimStatusBar(SimulatedMac& mac) : mac_(mac) {}
  std::shared_ptr<platform::StatusItem> statusItem(double length) override;
  void removeStatusItem(const std::shared_ptr<platform::StatusItem>& item) override;
  const std::vector<std::shared_ptr<platform::StatusItem>>& items() const { return items_; }

 private:
  SimulatedMac& mac_;
  std::vector<std::shared_ptr<platform::StatusItem>> items_;
};

class SimMenus : public platform::Menus {
 public:
  explicit SimMenus(SimulatedMac& mac) : mac_(mac) {}
  std::optional<std::vector<int>> popUp(const platform::Menu& menu,
                                        const platform::MenuAnchor& anchor) override;
  void cancelTracking() override {}

 private:
  // The user sees these items of a menu: its picture and the ink of its
  // items' views are kept.
  void show(const std::vector<const platform::MenuItem*>& items);
  // The user clicks an item's view (a queued click answer).
  void click(const platform::Menu& menu, std::uint64_t held,
             const SimulatedMac::MenuViewClick& click);

  SimulatedMac& mac_;
};

class SimAlerts : public platform::Alerts {
 public:
  explicit SimAlerts(SimulatedMac& mac) : mac_(mac) {}
  platform::AlertResult runModal(const platform::Alert& alert) override;
  std::vector<std::string> runOpenPanel(const platform::OpenPanelRequest& request) override;
  // The user answers a begun panel on the next turn of the main run loop.
  void beginOpenPanel(const platform::OpenPanelRequest& request,
                      std::function<void(std::vector<std::string>)> completion) override;

 private:
  SimulatedMac& mac_;
};

class SimPasteboard : public platform::Pasteboard {
 public:
  explicit SimPasteboard(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  std::int64_t changeCount() const override { return changeCount_; }
  std::int64_t clearContents() override;
  bool writeItems(const std::vector<platform::PasteboardItem>& items) override;
  std::vector<platform::PasteboardItem> items() const override { return items_; }
  std::vector<std::string> types() const override;
  std::optional<platform::PlistData> data(const std::string& type) const override;
  std::optional<std::string> string(const std::string& type) const override;
  bool setString(const std::string& value, const std::string& type) override;

 private:
  std::string name_;
  std::int64_t changeCount_ = 0;
  std::vector<platform::PasteboardItem> items_;
};

class SimPasteboards : public platform::Pasteboards {
 public:
  platform::Pasteboard& general() override { return named(platform::kGeneralPasteboard); }
  platform::Pasteboard& named(const std::string& name) override;

 private:
  std::map<std::string, std::unique_ptr<SimPasteboard>> boards_;
};

class SimProcesses : public platform::Processes {
 public:
  static constexpr const char* kSudo = "/usr/bin/sudo";
  // The grant that lets pmset run through sudo without a password.
  static constexpr const char* kSudoersGrantPath = "/etc/sudoers.d/wakewell-disablesleep";
  explicit SimProcesses(SimulatedMac& mac) : mac_(mac) {}
  std::vector<std::int32_t> listAllPids() override;
  std::optional<std::string> pidPath(std::int32_t pid) override;
  int kill(std::int32_t pid, int signal) override;
  std::int32_t currentPid() override;
  platform::ResourceUsage selfUsage() override;
  std::optional<platform::ResourceUsageInfo> pidUsage(std::int32_t pid) override;
  void run(const std::vector<std::string>& arguments,
           std::function<void(const platform::ChildResult&)> completion) override;
  platform::ChildResult runAndWait(const std::vector<std::string>& arguments) override;

  // The program's CPU time and footprint as a test scripts them; unset, the
  // readings are those of the process the simulation runs in.
  std::optional<platform::ResourceUsage> scriptedUsage;
  std::optional<std::uint64_t> scriptedFootprint;

 private:
  // Records a child as it starts and says what it ends with in `result`;
  // none when it cannot be started.
  std::optional<ChildRecord> launch(const std::vector<std::string>& arguments,
                                    platform::ChildResult& result);
  // What a child's end changes on the Mac (pmset's setting).
  void exited(const std::optional<ChildRecord>& child);
  // The archiver on the real files: a zip made by the system's zip program.
  platform::ChildResult ditto(const std::vector<std::string>& arguments);
  bool fileExists(const std::string& path);
  SimulatedMac& mac_;
};

class SimFileSystem : public platform::FileSystem {
 public:
  explicit SimFileSystem(SimulatedMac& mac) : mac_(mac) {}
  // The kind the Finder names a file by, for a few common types ("Plain
  // Text Document", "Folder", "Alias"; "Document" for the rest).
  static std::string kindOf(const std::string& name, bool isDirectory, bool isLink);
  std::string homeDirectory() override;
  std::string folder(platform::StandardFolder folder) override;
  std::string displayName(const std::string& path) override;
  std::string fileURLString(const std::string& path) override;
  bool fileExists(const std::string& path) override;
  std::optional<std::string> bundleIdentifier(const std::string& bundlePath) override;
  std::optional<platform::PlistDict> bundleInfo(const std::string& bundlePath) override;
  // Listings, extended attributes and aliases on the home folder's real
  // files (file_services.cpp). The dates Linux has no place for (added to
  // the folder, and creation where the file system keeps none or a scenario
  // sets one) live in extended attributes of the simulator's own.
  bool contentsOfDirectory(const std::string& folder, platform::ResourceKeys keys,
                           platform::DirectoryVisitor& visitor) override;
  std::optional<std::int64_t> directoryEntryCount(const std::string& folder) override;
  std::optional<platform::PlistData> extendedAttribute(const std::string& path,
                                                       const std::string& name) override;
  bool setExtendedAttribute(const std::string& path, const std::string& name,
                            const platform::PlistData& value) override;
  bool removeExtendedAttribute(const std::string& path, const std::string& name) override;
  bool writeAliasFile(const std::string& target, const std::string& aliasPath) override;
  static constexpr const char* kAddedDateAttribute = "user.strandle-sim.dateAdded";
  static constexpr const char* kCreationDateAttribute = "user.strandle-sim.dateCreated";
  // Sets the simulated dates of a file (seconds since 2001 as text).
  static void setSimulatedDate(const std::string& path, const char* attribute, base::Date date);

  // Files outside the home folder that exist (power_actions.cpp).
  std::set<std::string> systemFiles;
  // Folders the program may not read, as without read permission for the
  // user (whoever runs the simulation): their listings and entry counts
  // fail, while a path inside them still resolves and items still go in.
  std::set<std::string> unreadableFolders;

  // Mounted volumes and moving items to the Trash (trash_actions.cpp).
  bool isVolume(const std::string& path) override;
  std::optional<std::string> trashItem(const std::string& path) override;
  // The mount points of the volumes; a test mounts one by adding it.
  std::set<std::string> volumes;
  // What went to the Trash: the old path and its place in the Trash.
  std::vector<std::pair<std::string, std::string>> trashed;

 private:
  bool isUnreadable(const std::string& folder) const;
  SimulatedMac& mac_;
};

class SimPermissions : public platform::Permissions {
 public:
  explicit SimPermissions(SimulatedMac& mac) : mac_(mac) {}
  bool accessibility() override { return mac_.system_.accessibility; }
  bool screenRecording() override { return mac_.system_.screenRecording; }
  platform::AutomationConsent automation(const std::string& bundle, bool ask) override;
  int prompts = 0;

 private:
  SimulatedMac& mac_;
};

class SimSystemInfo : public platform::SystemInfo {
 public:
  explicit SimSystemInfo(SimulatedMac& mac) : mac_(mac) {}
  platform::OperatingSystemVersion operatingSystemVersion() override {
    return mac_.system_.version;
  }
  std::string model() override { return mac_.system_.model; }
  std::string localeIdentifier() override { return mac_.system_.locale; }
  std::string timeZoneIdentifier() override { return mac_.system_.timeZone; }
  std::string operatingSystemVersionString() override;
  std::uint64_t physicalMemory() override { return physicalMemoryBytes; }
  std::optional<std::string> sysctlByName(const std::string& name) override;
  std::string mainBundleIdentifier() override { return bundleIdentifier; }
  std::string mainBundlePath() override { return "/Applications/Strandle.app"; }
  std::optional<platform::PlistDict> mainBundleInfo() override;
  std::optional<std::vector<std::optional<platform::PlistValue>>> registryProperties(
      const std::string& className, const std::string& property) override;

  // The I/O registry's services by class, each with its properties. The
  // simulated Mac has no graphics accelerator unless a test adds one.
  std::map<std::string, std::vector<platform::PlistDict>> registry;
  // The program's bundle identifier (empty: the bundle has none) and
  // whether its information dictionary names an update feed.
  std::string bundleIdentifier = "com.tarnell.Morvane";
  bool hasUpdateFeed = true;
  std::uint64_t physicalMemoryBytes = 18ull << 30;
  // sysctl values by name; "hw.model" follows the system's model.
  std::map<std::string, std::string> sysctls{{"machdep.cpu.brand_string", "Apple M3 Pro"}};

 private:
  SimulatedMac& mac_;
};

class SimApplication : public platform::Application {
 public:
  explicit SimApplication(SimulatedMac& mac) : mac_(mac) {}
  void setDelegate(platform::ApplicationDelegate* delegate) override { delegate_ = delegate; }
  platform::ApplicationDelegate* delegate() override { return delegate_; }
  void terminate() override;
  bool isTerminating() override { return terminating_; }
  void activate(bool) override;
  bool isActive() override;
  bool hasModalWindow() override;
  bool hasKeyOrModalWindow() override;
  std::optional<platform::SystemPanel> systemPanel(int windowNumber) override;
  void setActivationPolicy(platform::ActivationPolicy policy) override { policy_ = policy; }
  platform::ActivationPolicy activationPolicy() override { return policy_; }
  platform::Appearance effectiveAppearance() override;
  base::Subscription observeEffectiveAppearance(std::function<void()> handler) override {
    return appearanceChanged.observe(std::move(handler));
  }
  base::Signal<> appearanceChanged;

 private:
  SimulatedMac& mac_;
  platform::ApplicationDelegate* delegate_ = nullptr;
  bool terminating_ = false;
  platform::ActivationPolicy policy_ = platform::ActivationPolicy::accessory;
};

class SimLogStore : public platform::LogStore {
 public:
  explicit SimLogStore(std::shared_ptr<KeptLog> sink) : sink_(std::move(sink)) {}
  std::vector<base::LogEntry> entries(base::Date since) override;
  // When set, the store cannot be opened: reading throws with this description.
  std::optional<std::string> failure;

 private:
  std::shared_ptr<KeptLog> sink_;
};

class SimLoginItems : public platform::LoginItems {
 public:
  platform::LoginItemStatus status() override { return status_; }
  std::optional<std::string> registerMainApp() override {
    status_ = platform::LoginItemStatus::enabled;
    return std::nullopt;
  }
  std::optional<std::string> unregisterMainApp() override {
    status_ = platform::LoginItemStatus::notRegistered;
    return std::nullopt;
  }
  void openSystemSettingsLoginItems() override { ++settingsOpened; }
  int settingsOpened = 0;

 private:
  platform::LoginItemStatus status_ = platform::LoginItemStatus::notRegistered;
};

class SimUserNotifications : public platform::UserNotifications {
 public:
  void requestAuthorization(std::function<void(bool)> completion) override;
  void requestAuthorization(std::uint32_t options, std::function<void(bool)> completion) override;
  void add(const platform::NotificationRequest& request) override;
  void removeDelivered(const std::vector<std::string>& identifiers) override;
  base::Signal<const std::string&>& responses() override { return responses_; }
  void setDelegate(platform::UserNotificationCenterDelegate* delegate) override {
    delegate_ = delegate;
  }
  platform::UserNotificationCenterDelegate* delegate() const { return delegate_; }
  // The user clicks a delivered notification: the delegate and the
  // responses hear it. False when none with that identifier is delivered.
  bool click(const std::string& identifier);

  // Whether the user allows notifications (asked on the first request).
  bool allowed = true;
  int authorizationRequests = 0;
  std::vector<std::uint32_t> authorizationOptions;
  std::vector<platform::NotificationRequest> delivered;
  // Every request added, removed or not, the latest of each identifier
  // (the dump lists them).
  std::vector<platform::NotificationRequest> posted;
  // The presentation options the delegate chose for each notification that
  // arrived while the program was active.
  std::vector<std::uint32_t> presented;
  // Whether the program counts as active when a notification arrives.
  bool programActive = false;
  int clicksCompleted = 0;

 private:
  base::Signal<const std::string&> responses_;
  platform::UserNotificationCenterDelegate* delegate_ = nullptr;
};

}  // namespace sim
