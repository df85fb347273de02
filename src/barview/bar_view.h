#pragma once
// The declarative content of one bar panel. It lays the sections of the bar
// out in one row (the pinned apps, the window apps grouped per display and
// desktop, the Dock warning, the background apps, the favourites, the
// Trash) in the look the appearance model chooses: a full-width bar, or an
// island that hugs its content and is centred in the panel. Around the row it reports the pointer
// entering and leaving the bar to the model, catches the drags that no
// section takes, opens the settings on a right click on empty bar space, and
// reports the island's frame to the tips.
//
// A `BarView` is a value built by the bar placement for each bar frame; it
// reads the model, the appearance and the bar's icon bouncer and draws again
// when what it read changes. Its few pieces of view state (the drop target,
// the Trash highlight, the recorded frames) live as long as the view's
// identity. Frames are measured in the hosting view's space (origin top
// left, y down); `screenRect` turns them into screen rectangles, which is
// what every frame handed to the model, the previews, the tips and the
// bouncer is. Everything runs on the main thread.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "barview/bar_sizes.h"
#include "barview/dock_item_view.h"
#include "barview/symbol_button.h"
#include "base/geometry.h"
#include "base/main_thread_release.h"
#include "files/favorites_drag.h"
#include "model/dock_item.h"
#include "platform/menus.h"
#include "stores/bar_mode.h"
#include "ui/view.h"

namespace strandle {

struct BarServices;
class DockStore;
class IconBouncer;

class BarView {
 public:
  // The screen frame of the tools row (not observable: recording it redraws nothing).
  struct ToolsFrame {
    base::Rect rect;
  };
  // App id → screen frame of the app's icon in its window-app tile.
  struct WindowAppFrames {
    std::map<std::string, base::Rect> rects;
  };
  // The view state, kept while the view keeps its identity.
  struct ViewState {
    std::optional<std::string> dropTarget;  // key of the app tile a drag is over
    bool isTrashTargeted = false;
    // Both frame holders are the main thread's and are released there.
    std::shared_ptr<ToolsFrame> toolsFrame = base::makeMainThreadShared<ToolsFrame>();
    std::shared_ptr<WindowAppFrames> windowAppFrames =
        base::makeMainThreadShared<WindowAppFrames>();
    // The drop state of this bar's favourites row.
    std::shared_ptr<FavoritesDrag> favoritesDrag = FavoritesDrag::make();
  };

  BarView(DockStore& store, const BarServices& services, base::Rect barFrame,
          std::optional<std::string> warning, std::shared_ptr<IconBouncer> bouncer);

  DockStore& store() const { return *store_; }
  const BarServices& services() const { return *services_; }
  const base::Rect& barFrame() const { return barFrame_; }
  const std::optional<std::string>& warning() const { return warning_; }
  const std::shared_ptr<IconBouncer>& bouncer() const { return bouncer_; }
  // The identity space of the icons that move between sections.
  const ui::Namespace& runningIcons() const { return runningIcons_; }

  ui::View body() const;

  // --- The whole bar ---
  // A frame of the hosting view's space on screen.
  base::Rect screenRect(base::Rect f) const;
  // The pointer entered (true) or left (false) the bar.
  void barHover(bool inside) const;
  // A right click that no tile, group or tool took.
  void rightClickOnEmptySpace() const;
  // The island's frame changed (none: the island went).
  void reportIsland(std::optional<base::Rect> frame) const;

  // --- The app sections ---
  bool needsSeparator(const DisplayGroup& group) const;
  bool isLastGroupOfDisplay(const DisplayGroup& group) const;
  bool isLeavingWindowApps(const DockItem& item) const;
  ui::Bitmap trashIcon() const;
  void showFullScreenHint(const std::optional<Slot>& slot) const;
  // A background tile's frame changed: its icon flies in from the window
  // apps when it has just left them.
  void backgroundTileMoved(base::Rect frame, const DockItem& item) const;
  // The Space key of a desktop place of this bar: its origin, then the slot.
  std::string spaceFrameKey(const Slot& slot) const;
  void recordSpaceFrame(base::Rect frame, const std::string& key, const Slot& slot,
                        bool isGroup) const;
  void forgetSpaceFrame(const std::string& key) const;
  // The desktops of the display without a group, as slots (during an icon
  // drag, after the display's last group).
  std::vector<Slot> emptyDesktopSlots(std::uint32_t display) const;
  ui::View emptyDesktopView(const Slot& slot) const;
  // The glass box behind a desktop slot or group; bordered while it is the
  // target or refuses the drop.
  ui::View desktopBox(bool isTarget, bool isRefused) const;
  // The badge of a group that refuses the drop; nothing when not shown.
  ui::View refusedBadge(bool isShown) const;

  // --- App tiles ---
  static std::string tileKey(const DockItem& item, bool pins, const DisplayGroup* group);
  ui::View appTile(const DockItem& item, DockItemView::Style style, bool pins,
                   const std::shared_ptr<const DisplayGroup>& group) const;
  // A tile from its inputs (kept while they stay the same); its closures
  // share `bar` and `in`.
  struct TileInputs;
  static ui::View builtAppTile(const std::shared_ptr<const BarView>& bar,
                               const std::shared_ptr<const TileInputs>& in);
  static ui::View runningAppTile(const std::shared_ptr<const BarView>& bar,
                                 const std::shared_ptr<const TileInputs>& in, ui::View tile);
  // The badge of the app `id`, which its tile reads and watches itself.
  std::shared_ptr<const BadgeSource> badgeSource(const std::string& id) const;
  // The running-dot colour of a display (none: no display).
  ui::Color dotColor(std::optional<std::uint32_t> display) const;

  // --- The tools row (each builder and closure checks it runs on the main thread) ---
  // The tool buttons of the look in two rows, the first holding the larger half.
  ui::View toolsGrid() const;
  // A tool's button, with the screenshot tool's menu over it.
  ui::View toolCell(BarTool tool) const;
  // The grid's frame (window coordinates) kept on screen in `ToolsFrame`.
  void recordToolsFrame(base::Rect frame) const;
  // The screenshot tool's right-click menu, once the previews and the stack are closed.
  std::optional<platform::Menu> screenshotMenu() const;
  SymbolButton toolButton(BarTool tool) const;
  SymbolButton keepAwakeButton() const;
  SymbolButton settingsButton() const;
  // The pointer entered (true) or left (false) the tools row.
  void toolsHovered(bool inside) const;
  // Whether a tool's panel or a stack panel is open.
  bool anyPanelOpen() const;

  // --- Window-app tiles ---
  // `item` is one of the shared group's items.
  ui::View windowAppTile(const DockItem& item,
                         const std::shared_ptr<const DisplayGroup>& group) const;
  void windowAppTileMoved(base::Rect frame, const DisplayGroup& group, const DockItem& item) const;
  void windowAppTileGone(const DisplayGroup& group, const DockItem& item) const;
  bool isFlyingInHere(const DockItem& item) const;
  std::string flightIdentity(const DockItem& item, const DisplayGroup& group) const;
  bool isFrontmostTile(const DockItem& item, const DisplayGroup* group) const;

  // The view state while the body is built (none outside it).
  const std::optional<ui::State<ViewState>>& viewState() const { return state_; }
  // One copy of this view for the closures of the pass that builds it
  // (made anew when there is none).
  std::shared_ptr<const BarView> shared() const;

 private:
  ui::View content() const;
  ui::View row() const;
  ui::View pinnedSection() const;
  ui::View windowAppsSection() const;
  ui::View group(const DisplayGroup& group) const;
  ui::View backgroundSection() const;
  ui::View trashTile() const;
  ui::View favoritesSection() const;
  // A button's click: what every tool does first, then the tool's own step.
  void toolClicked(BarTool tool, base::Rect frame) const;
  ui::View sectionDivider() const;
  ui::View withLook(ui::View stack) const;
  double height() const { return barFrame_.height(); }
  // The sizes of the tiles: the bar height's, or smaller when the row would
  // not fit the bar at that height.
  TileSizes sizes() const { return sizes_.value_or(TileSizes::at(height())); }
  TileSizes fittedSizes() const;

  DockStore* store_;
  const BarServices* services_;
  base::Rect barFrame_;
  std::optional<std::string> warning_;
  std::shared_ptr<IconBouncer> bouncer_;
  ui::Namespace runningIcons_{"runningIcons"};
  std::optional<ui::State<ViewState>> state_;
  std::optional<TileSizes> sizes_;
  // The copy the closures of this pass share (holds none of its own).
  std::shared_ptr<const BarView> shared_;
};

}  // namespace strandle
