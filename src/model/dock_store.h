#pragma once
// The one model of the bar's applications and windows. It keeps the pinned
// apps (the system Dock's own list, read at start, re-read every 2.0 s and
// written back 1.0 s after the last edit), the running apps, where their
// windows are (per display and Space, from window reads that run off the
// main thread on a 0.5 s tick and after input in other apps), the
// favourites, and the Trash state; and it publishes what every bar draws:
// the pinned tiles, the window apps grouped per display and desktop, and the
// background apps. Tiles hold still while the pointer is on a bar.
//
// `AppController` makes it once with the window animator (`make`) and shares
// it with the model's own tasks: a window read and the Dock's bounce and
// badge reads hold it until their results are applied. It is confined to the
// main thread, and its teardown runs there, also when its last reference goes
// away elsewhere; it releases the fields only: its timers, its notification
// observers and its monitor of input stay, and find no model. Fields wrapped
// in `Tracked` are observable; the others are plain state that the shell,
// the bars and the views read and set.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "base/log.h"
#include "base/observable.h"
#include "base/run_loop.h"
#include "base/task.h"
#include "base/weak.h"
#include "dock/display.h"
#include "files/favorite_tile.h"
#include "files/file_progress.h"
#include "files/finder_icons.h"
#include "model/dock_item.h"
#include "model/drag_session.h"
#include "model/tracked.h"
#include "platform/accessibility.h"
#include "platform/events.h"
#include "platform/item_provider.h"
#include "platform/screens.h"
#include "platform/workspace.h"
#include "system/full_screen_state.h"
#include "system/space_map.h"
#include "system/window_presence.h"
#include "ui/view.h"

namespace strandle {

class WindowAnimator;

// Slots order by display, then an absent Space first, then by Space id.
struct SlotLess {
  bool operator()(const Slot& a, const Slot& b) const {
    if (a.display != b.display) return a.display < b.display;
    return a.space < b.space;
  }
};
using SlotSet = std::set<Slot, SlotLess>;

// What one window read found, taken off the main thread.
struct WindowSnapshot {
  // The window server's fast list of window numbers; none without it.
  std::optional<std::vector<std::uint64_t>> ids;
  // The on-screen windows, front to back.
  std::vector<WindowInfo> front;
  struct Full {
    std::vector<WindowInfo> windows;  // after the closed-window check
    std::optional<SpaceMap> spaceMap;
  };
  // Present only when the listings differed from the baseline.
  std::optional<Full> full;
};

// The baseline of the last read that took the full path.
struct FullRead {
  std::vector<std::uint64_t> ids;
  std::vector<WindowInfo> front;
  double time = 0;  // media time of its request
};

class DockStore : public std::enable_shared_from_this<DockStore> {
  // Only `make` builds a model: its tasks need it shared.
  struct Making {
    explicit Making() = default;
  };

 public:
  static constexpr const char* kFinder = "com.apple.finder";

  // Reads the pinned apps and the favourites, installs the notifications,
  // timers and input monitor, builds the sections once and starts the first
  // read of the Dock's badges before it returns.
  static std::shared_ptr<DockStore> make(std::shared_ptr<WindowAnimator> animator);
  DockStore(Making, std::shared_ptr<WindowAnimator> animator);
  ~DockStore();
  DockStore(const DockStore&) = delete;
  DockStore& operator=(const DockStore&) = delete;

  // --- Published tiles ---
  // Every build writes all three and tells their observers, also of a list
  // equal to the one they hold: a view is built again from the model as it
  // is then (what it reads beside the lists, such as the Space map,
  // included), and the view kit draws again only what came out different.
  Tracked<std::vector<DockItem>, Notify::always> pinnedItems;
  Tracked<std::vector<DisplayGroup>, Notify::always> windowAppGroups;
  Tracked<std::vector<DockItem>, Notify::always> backgroundItems;
  // App id → screen frame of the pinned tile it was opened from.
  Tracked<std::map<std::string, base::Rect>> flyingIn;
  // Apps that went from the window apps to the background at the last build.
  Tracked<std::set<std::string>> leftWindowApps;

  // --- App status ---
  Tracked<std::optional<std::int32_t>> frontmostPID;
  Tracked<std::map<std::int32_t, std::uint32_t>> frontDisplays;
  Tracked<std::map<std::int32_t, std::uint64_t>> frontSpaces;
  Tracked<std::map<std::string, std::string>> badges;
  Tracked<std::set<std::string>> launchingIDs;
  Tracked<std::set<std::string>> attentionIDs;
  // Bundle id → when its tile was last seen bouncing in a way that counts.
  std::map<std::string, base::Date> bouncesSeen;
  bool isReadingBounces = false;

  // --- Files ---
  Tracked<std::vector<FavoriteTile>> favorites;
  Tracked<bool> isTrashEmpty;
  FinderIcons finderIcons;
  FileProgress fileProgress;
  std::optional<std::string> draggingFavoriteID;

  // --- Pinned list ---
  // The pinned apps in bar order, Finder not included.
  std::vector<std::string> pinnedIDs;
  // The pending write of the pinned list into the system Dock.
  std::optional<base::TaskHandle<void>> pinnedWrite;
  // Whether `pinnedIDs` stems from a list the system Dock's preferences
  // gave; until one is read, edits are shown but never written back.
  bool hasReadPinned = false;

  // --- Running applications ---
  std::vector<platform::RunningApplicationRef> running;
  std::vector<std::int32_t> runningPIDs;
  std::set<std::string> runningIDs;

  // --- Window reading ---
  bool isReadingWindows = false;
  bool readAgain = false;
  bool rebuildAfterRead = false;
  std::optional<FullRead> lastFullRead;
  bool isSwitchingSpaces = false;
  bool hasHeldRead = false;
  bool isPointerOnBar = false;
  // Screen frames of the bars shown (kept by the bar placement).
  std::vector<base::Rect> barFrames;

  // --- Window placement ---
  std::set<std::int32_t> windowPIDs;
  std::map<std::int32_t, std::set<std::uint32_t>> windowDisplays;
  std::map<std::int32_t, std::set<std::uint32_t>> seenDisplays;
  std::map<std::int32_t, SlotSet> windowSlots;
  std::map<std::int32_t, SlotSet> seenSlots;
  std::optional<SpaceMap> spaceMap;
  std::vector<WindowInfo> latestWindows;
  FullScreenState fullScreen;
  // Told on the main thread when a regroup finds another full-screen state.
  std::function<void(const FullScreenState&)> onFullScreenChange;
  std::vector<std::uint32_t> groupedScreens;
  std::set<std::string> regroupingIDs;
  // Apps opened from a pinned or background tile, newest first.
  std::vector<std::pair<std::string, base::Rect>> openedFromPinned;
  std::map<std::string, platform::Icon> icons;
  // Elements found for windows on other Spaces, by window number.
  std::map<std::uint32_t, platform::AXElement> reachedWindows;
  // Window numbers whose element is being looked up now.
  std::set<std::uint32_t> reachingWindows;
  // The Space switch being followed: its target and the task waiting for it.
  struct Slide {
    std::uint64_t space = 0;
    base::TaskHandle<void> task;
  };
  std::optional<Slide> slide;
  // A window's raise is under way: waiting for its Space to slide into view, or running.
  bool hasPendingRaise() const { return slide.has_value(); }

  // --- Entry points ---
  // Workspace and screen handlers (main thread).
  void appsChanged(const platform::WorkspaceNotification& notification);
  void frontmostChanged();
  void screensChanged();
  void runningAppsChanged();
  void reloadRunningApps();
  // Marks an app as launching from the bar for at most 15 s.
  void markLaunching(const std::string& id);
  void updateTrashState();
  // Takes the entry out of `flyingIn` (observers always told).
  std::optional<base::Rect> removeFlyingIn(const std::string& id);

  // Pinned apps.
  void togglePinned(const DockItem& item);
  void unpin(const std::string& id);
  void movePinned(const std::string& id, const std::string& before);
  void setPinnedIDs(std::vector<std::string> ids);
  void syncPinnedFromDock();
  void periodicRefresh();

  // Bounces and badges of the system Dock.
  void pollBounces();
  void finishBounceRead(const std::set<std::string>& bouncing);
  bool bounceWantsAttention(const std::string& id, base::Date now) const;
  void readBadges();

  // The window read pipeline; `rebuild` rebuilds the sections after the
  // read even when no window moved.
  void requestWindowRead(bool rebuild);
  // The off-main half: touches nothing of the model.
  static WindowSnapshot readWindows(const std::optional<FullRead>& baseline);
  // The full path of a read: the full list, the Spaces described once for
  // the map and the full-screen displays, and the closed-window check.
  static WindowSnapshot::Full readFull();
  // The main-thread half.
  void finishWindowRead(WindowSnapshot snapshot, double requestTime);
  void pointerCheck();
  void readSoonAfterInput();

  // Regrouping; true when what decides the grouping changed. `screens` and
  // `displays` are the screens and the displays read once for this tick.
  bool regroupWindows(WindowSnapshot::Full full, const std::vector<WindowInfo>& front,
                      const std::vector<platform::Screen>& screens,
                      const std::vector<Display>& displays);
  // (pid, Space) pairs in pid order, each pid once.
  using PidSpaces = std::vector<std::pair<std::int32_t, std::uint64_t>>;
  // (pid, slot) pairs in pid and then slot order, each once.
  using PidSlots = std::vector<std::pair<std::int32_t, Slot>>;
  // The Space of each app's front-most window the map places; `pids` sorted.
  static PidSpaces frontSpacesOf(const std::vector<WindowInfo>& front,
                                 const std::vector<std::int32_t>& pids, const SpaceMap& map,
                                 const std::vector<Display>& displays);
  // The slots of the apps' windows that are on screen or titled; `pids` sorted.
  static PidSlots windowSlotsOf(const std::vector<WindowInfo>& windows,
                                const std::vector<std::int32_t>& pids, const SpaceMap& map,
                                const std::vector<Display>& displays);

  // Building the sections, on the displays connected now or on those read
  // already this tick.
  void rebuildGroups();
  void rebuildGroups(const std::vector<Display>& displays);
  std::optional<DockItem> pinnedItem(const std::string& bundleID);
  // The same with the first running app of that bundle identifier (or none) given.
  std::optional<DockItem> pinnedItem(const std::string& bundleID,
                                     const platform::RunningApplicationRef& app);
  platform::Icon icon(const std::string& id, const std::optional<std::string>& location,
                      const platform::RunningApplicationRef& app);

  // Favourites.
  void updateFavorites(const std::function<void(std::vector<FavoriteTile>&)>& edit);
  void insertFavorites(const std::vector<FavoriteItem>& items, const FavoriteTarget& target);
  void updateStacks(const FileURL& folder, const std::function<void(StackItem&)>& edit);
  void removeFavorite(const std::string& path);
  void saveFolderStacks();

  // --- Favourite drags (favorite_drags.cpp) ---
  // The pasteboard type of a favourite dragged out of the favourites row.
  static constexpr const char* kFavoriteType = "com.tarnell.morvane.favorite";
  // Items for dropped or chosen URLs: an existing favourite of the same path
  // stands for its URL (with its stack settings); one item per path. The one
  // way favourites are made from URLs (the row, the bar's area, the settings).
  std::vector<FavoriteItem> favoriteItems(const std::vector<FileURL>& urls) const;
  // The file URLs on the drag pasteboard now.
  std::vector<FileURL> draggedFileURLs() const;
  // What a favourite dragged out of the row carries: its path, as plain
  // text and as the favourite type, seen by this program only. Notes the
  // path as the favourite being dragged.
  ui::DragItem favoriteItemProvider(const FavoriteItem& item);
  // The favourite being dragged back over the bar: the noted one, while the
  // drag pasteboard carries the favourite type and the row still holds it.
  std::optional<FavoriteItem> draggedFavorite() const;

  // --- Clicks, hovers and drags of the bars' tiles ---
  // A desktop place of a bar: its slot, its screen frame, and whether it is
  // a group of tiles (else an empty-desktop slot).
  struct SpaceFrame {
    Slot slot;
    base::Rect frame;
    bool isGroup = false;
  };
  // The desktop under an app-icon drag that would take the drop, and the
  // one that refuses it because it shows a full-screen window.
  Tracked<std::optional<Slot>> spaceDropTarget;
  Tracked<std::optional<Slot>> spaceDropRefused;
  Tracked<bool> showsEmptyDesktops;
  // Every bar's desktop places by Space key; plain, so that recording a
  // frame on layout never redraws a bar.
  std::map<std::string, SpaceFrame> spaceFrames;

  // A pinned tile's click: un-hides a running app and opens the app, which
  // brings it forward or launches it; `frame` is the tile on screen.
  void open(const DockItem& item, base::Rect frame);
  // Any other app tile's click: hides the front app, else brings it forward;
  // a click during a flight turns it around.
  void click(const DockItem& item, const DisplayGroup* group, base::Rect frame);
  // Whether a click on the tile hides its app: the app is in front (or was
  // brought forward by the program less than 1.0 s ago) with a window of
  // this tile that is not minimised.
  bool shouldHide(const platform::RunningApplicationRef& app, const DockItem& item,
                  const DisplayGroup* group) const;
  // Brings the app forward from its tile and says how.
  DragSession::Way activate(const platform::RunningApplicationRef& app, const DockItem& item,
                            const DisplayGroup* group, base::Rect frame);
  // Whether `group` holds the app's front window.
  bool isFrontGroup(const DockItem& item, const DisplayGroup& group) const;
  // Opens the application bundle, activating it (a launch if it does not run).
  void openApplication(const std::string& url);
  // The pointer came over a window-app or background tile: readies the
  // app's pictures and looks up, in the background, the elements of its
  // windows on the tile's Space when that Space is not shown.
  void prepareHover(const DockItem& item, const DisplayGroup* group);

  // --- Windows of a tile ---
  // The windows of `list` (the app's, in the animator's order) that belong
  // to the tile of `item` in `group`; all of them without a group.
  std::vector<AppWindow> windows(const DockItem& item, const DisplayGroup* group,
                                 const std::vector<AppWindow>& list) const;
  // The titled windows of the process on `space` when no display shows that
  // Space, in the Space map's order; empty otherwise.
  std::vector<AppWindow> windows(std::int32_t pid, std::optional<std::uint64_t> space) const;
  // The process's windows on every Space not shown, display by display.
  std::vector<AppWindow> windowsOnDisplay(std::int32_t pid) const;

  // --- Focusing a window ---
  // Brings the window forward: at once on a shown Space, else after
  // switching its display to the window's Space.
  void focus(const AppWindow& window, const platform::RunningApplicationRef& app);
  // Records the window's display and Space as the app's front place.
  void noteFrontWindow(const AppWindow& window);
  void goToWindowSpace(const AppWindow& window, const platform::RunningApplicationRef& app);
  // Whether the Mission Control shortcut would act on `display` (the
  // display under the pointer).
  bool canSwitchSpaces(std::uint32_t display) const;
  // Where the user came from on a Space switch: the Space shown then and
  // the process in front then.
  struct Origin {
    std::uint64_t space = 0;
    std::int32_t frontPID = 0;
  };
  // The raise that ends a Space switch. Off the main thread; touches
  // nothing of the model.
  static void raiseWindowAfterSpaceSwitch(const AppWindow& window, std::int32_t pid,
                                          std::optional<Origin> origin = std::nullopt);
  base::WeakPtr<DockStore> weak() { return weakFactory_.weak(); }

  // --- Dragging app icons between desktops ---
  // The drag pasteboard's change count at the last read, and the icon
  // payload found then (none: the drag carries no app icon).
  struct DraggedPayload {
    std::int64_t change = 0;
    std::optional<std::string> text;
  };
  std::optional<DraggedPayload> draggedPayload;
  // The group whose tile is being dragged; told on every write.
  Tracked<std::optional<DisplayGroup>, Notify::always> draggedFrom;
  // What the icon drag under way carries: the app's id and, when it left a
  // window-app group that still exists, that group.
  struct IconDrag {
    std::string id;
    std::optional<DisplayGroup> group;
  };
  // What a drag of an app tile carries: the app, and the group it left
  // (which becomes the drag's origin).
  ui::DragItem iconItemProvider(const DockItem& item, const DisplayGroup* group);
  // The icon drag on the drag pasteboard; read again only when it changed.
  std::optional<IconDrag> dragPayload();
  void beginGroupDrag(const DisplayGroup& group);
  void revealEmptyDesktops();
  // Aims the icon drag at the desktop place of a bar nearest to `location`
  // (screen coordinates): sets the target, or the refusal of a full-screen one.
  void updateSpaceDropTarget(base::Point location);
  // The slot itself when it is a full-screen Space.
  std::optional<Slot> refusedSlot(const Slot& slot) const;
  // The icon dropped on a desktop: moves the app's windows of the group it
  // left there; ends the drag either way. True when windows moved.
  bool dropIcon(const Slot& target);
  bool moveWindows(const DockItem& item, const DisplayGroup& from, std::uint32_t display,
                   std::optional<std::uint64_t> space);
  // Every drag that began in a bar ends here (and every icon drop): the
  // origin, the empty-desktop slots, the target and the refusal go.
  void isDragSource();

  // --- Files dragged over and dropped on the bar ---
  // The record of the file drag under way; replaced by the next drag's.
  std::optional<DragSession> dragSession;
  // A drag with file locations entered an app tile.
  void beginDragSession(const DockItem& item);
  // A drag rests on a window-app tile.
  void dragHover(const DockItem& item, const DisplayGroup* group, base::Rect frame);
  // The file URLs that the providers of a drop hand over, in the providers'
  // order: each provider is asked in turn, once the one before has
  // answered; one without data, or whose data is no file URL, is left out.
  // Runs on the main thread, where it goes on after each answer.
  static base::Task<std::vector<FileURL>> fileURLs(std::vector<platform::ItemProvider> providers);
  // Dropped files: pins apps dropped where pinning is allowed, else opens
  // them with the target's app, else (no target) adds favourites.
  void dropFiles(const std::vector<FileURL>& urls, const std::optional<DockItem>& target,
                 bool pinningAllowed);

  // The published sections in plain values (the state dump).
  struct Sections {
    struct Group {
      std::uint32_t display = 0;
      std::optional<std::uint64_t> space;
      std::vector<std::string> apps;
    };
    std::vector<std::string> pinned;
    std::vector<Group> groups;
    std::vector<std::string> background;
  };
  Sections sections() const;

  WindowAnimator& animator() const { return *animator_; }
  static const base::Logger& log();

 private:
  // Start-up steps.
  void loadFavorites();
  void firstWindowRead();
  void installSources();
  void didChangeFavorites(std::vector<FavoriteTile> tiles);
  void watchFavorites();
  // Makes `item` the tile of one running app (identity and label rule),
  // reusing the room its strings have. `bundle` is the app's bundle
  // identifier, asked for once by the caller; `usedIDs` (sorted) holds the
  // ids given so far, and gets this one.
  void runningItem(DockItem& item, const platform::RunningApplicationRef& app, std::int32_t pid,
                   const std::optional<std::string>& bundle,
                   std::vector<std::string_view>& usedIDs);
  // The cached icon of a tile (fetched on first use).
  const platform::Icon& cachedIcon(const std::string& id,
                                   const std::optional<std::string>& location,
                                   const platform::RunningApplicationRef& app);
  // Adds the app's slots to `out`, in slot order.
  void slots(std::int32_t pid, const std::optional<SlotSet>& kept,
             const std::vector<std::uint32_t>& displays, std::vector<Slot>& out) const;
  bool isValidSlot(const Slot& slot, const std::vector<std::uint32_t>& displays) const;
  std::set<std::uint32_t> displays(std::int32_t pid,
                                   const std::vector<std::uint32_t>& connected) const;
  SlotSet firstDesktopSlots(const std::set<std::uint32_t>& displays) const;
  std::string regroupDescription(const std::set<std::int32_t>& oldPIDs,
                                 const std::set<std::int32_t>& newPIDs,
                                 const std::map<std::int32_t, std::set<std::uint32_t>>& oldDisplays,
                                 const std::map<std::int32_t, std::set<std::uint32_t>>& newDisplays,
                                 const std::map<std::int32_t, SlotSet>& oldSlots,
                                 const std::map<std::int32_t, SlotSet>& newSlots,
                                 bool spaceChanged) const;
  void rebuildAnimated(double response, double damping);
  void rebuildAnimated(double response, double damping, const std::vector<Display>& displays);
  // The end of opening an app from its tile: un-hides it, notes the
  // activation (or marks a launch), then opens the bundle or activates it.
  void reopen(const DockItem& item);

  // Held here: the application controller keeps no reference of its own.
  const std::shared_ptr<WindowAnimator> animator_;
  // The running apps' tiles of the last build of the sections: only room
  // for the next build's, which sets every field again.
  std::vector<DockItem> runningTiles_;
  // The global monitor of input in other apps (left installed when the
  // model goes) and the observation of the running apps (ended with it).
  std::unique_ptr<platform::EventMonitor> eventMonitor_;
  base::Subscription runningObserver_;
  base::WeakPtrFactory<DockStore> weakFactory_{this};
};

// The file manager's name of a bundle without its path extension ("Foo.app" → "Foo").
std::string bundleDisplayName(const std::string& path);

// `displaySlots(firstDesktop:spaces:)`: the first desktop (absent when
// unknown), then the display's other Spaces in order.
std::vector<std::optional<std::uint64_t>> displaySlots(std::optional<std::uint64_t> firstDesktop,
                                                       const std::vector<std::uint64_t>& spaces);

}  // namespace strandle
