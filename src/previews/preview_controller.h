#pragma once
// What floats above the tile under the pointer, and when it goes. Hovering
// an app tile collects the app's windows and shows the title bubble (fewer
// windows than the threshold) or the window cards; hovering any other tile
// shows the bubble with the caller's title and mark. The pointer leaving a
// tile is followed by pointer monitors: over the preview (or the gap below
// it) the preview stays, on a bar it folds 0.25 s later, off every bar at
// once. Pictures of an app's windows are prepared when the pointer comes
// near its tile (at most once a second per app), taken while the preview is
// up and applied as they arrive. The tips hear of every hover, fold and
// dismissal, and of the preview's frame so that a tip stands beside it.
//
// The application controller makes one with the model, the thumbnail
// service and the tips, and keeps it for the life of the process; the bars,
// the favourites and the bar controller call it. Main thread only; its
// monitors, frame callback and tasks hold it weakly or are cancelled with it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/task.h"
#include "base/time.h"
#include "base/weak.h"
#include "panelkit/bar_tip.h"
#include "platform/events.h"
#include "platform/image.h"
#include "previews/preview_model.h"
#include "system/window_presence.h"

namespace ui {
class Window;
}

namespace strandle {

class DockStore;
class ThumbnailService;
class TipController;
class PreviewPanel;
class PreviewCards;
struct DockItem;
struct DisplayGroup;

class PreviewController {
 public:
  // A window-app tile: its item and its frame on screen.
  struct IconAnchor {
    std::string itemID;
    base::Rect frame;
  };

  // The wait before a preview folds while the pointer is on a bar.
  static constexpr double kFoldDelay = 0.25;
  // Pictures are prepared at most this often per app.
  static constexpr double kPrepareInterval = 1.0;
  // The age up to which a card's picture is reused.
  static constexpr double kCardPictureAge = 0.5;

  PreviewController(DockStore& store, std::shared_ptr<ThumbnailService> thumbnails,
                    TipController& tips);
  ~PreviewController();
  PreviewController(const PreviewController&) = delete;
  PreviewController& operator=(const PreviewController&) = delete;

  // --- Hover entries (the tiles of the bars and the favourites) ---
  // The pointer came over an app tile of `group` (none: a background app).
  void iconHovered(base::Rect frame, const DockItem& item, const DisplayGroup* group,
                   std::optional<BarTip> tip);
  // The pointer came over any other tile, which shows `title` and `mark`.
  void labelHovered(base::Rect frame, std::string title, std::optional<LabelMark> mark,
                    std::optional<BarTip> tip);
  // The pointer left the tile it was over.
  void iconLeft();
  // Takes the preview away at once (clicks, drags, menus, closing pop-ups).
  void dismiss();
  // The pointer came over the preview, or left it.
  void previewHover(bool entered);
  // The pointer moved near a bar (screen coordinates).
  void prepareNearPointer(base::Point location);

  // --- Leave tracking ---
  void installLeaveMonitors();
  void removeLeaveMonitors();
  void checkPointer();
  bool isPointerInside(base::Point location);
  void foldAway();

  // --- Content ---
  // Collects the app's windows and shows the bubble or the cards over `anchor`.
  void show(const DockItem& item, const DisplayGroup* group);
  // Takes pictures of the model's windows that need one.
  void captureThumbnails();
  // A picture of `windowID` arrived.
  void applyPicture(platform::ImageRef picture, std::uint32_t windowID);
  // The close button of a card.
  void closeWindow(const AppWindow& window);
  // A click on a card.
  void focusWindow(const AppWindow& window);

  PreviewModel& model() { return model_; }
  // Made on first use, then kept.
  PreviewPanel& panel();
  bool hasPanel() const { return panel_ != nullptr; }
  PreviewCards& cards();

  // The pending fold of a tracked leave.
  std::optional<base::TaskHandle<void>> pending;
  // The pointer monitors that exist while a leave is tracked.
  std::vector<std::unique_ptr<platform::EventMonitor>> leaveMonitors;
  // The running picture capture; cancelling it drops its late pictures.
  std::optional<base::TaskHandle<void>> capturing;
  // The screen frame of the tile last hovered; zero at start.
  base::Rect anchor{};
  // From a hover entry until iconLeft().
  bool isIconHovered = false;
  // The screen frames of the window-app tiles, by group id, ":" and item id;
  // the bars keep it.
  std::map<std::string, IconAnchor> icons;
  // The group of the tile last shown by show(); none for a background app.
  std::optional<std::string> shownGroupID;
  // When pictures were last prepared for an app near the pointer, by pid;
  // entries are never removed.
  std::map<std::int32_t, base::Date> prepared;
  // The windows of the bars, which the cards stand just below; the shell
  // sets it.
  std::function<std::vector<const ui::Window*>()> barWindows;

 private:
  static base::Task<void> foldLater(PreviewController* controller);
  static base::Task<void> captureAll(PreviewController* controller,
                                     std::vector<std::pair<std::uint32_t, bool>> windows);
  static base::Task<void> captureOne(PreviewController* controller, std::uint32_t window,
                                     bool isOnOtherSpace);
  void cancelCapture();
  // The cards' grid with the hint above it, none while no cards show.
  std::optional<base::Rect> cardsRegion();
  void reportFrame(std::optional<base::Rect> frame);
  void placeTipBeside(std::optional<base::Rect> frame);

  PreviewModel model_;
  DockStore& store_;
  // Held with the window animator: the application controller keeps none.
  const std::shared_ptr<ThumbnailService> thumbnails_;
  TipController& tips_;
  std::unique_ptr<PreviewPanel> panel_;
  std::unique_ptr<PreviewCards> cards_;
  base::WeakPtrFactory<PreviewController> weakFactory_{this};
};

}  // namespace strandle
