// The content half of the preview controller: collecting a hovered app's
// windows, the choice between the title bubble and the window cards, taking
// the cards' pictures and applying each as it arrives, and the cards' two
// actions, raising a window and closing it.

#include <utility>

#include "base/main_thread.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "panelkit/tip_controller.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "previews/preview_cards.h"
#include "previews/preview_controller.h"
#include "previews/preview_panel.h"
#include "stores/bar_settings.h"
#include "system/ax_read.h"
#include "system/lost_pids.h"
#include "system/thumbnail_service.h"

namespace strandle {

void PreviewController::show(const DockItem& item, const DisplayGroup* group) {
  expectMainThread("PreviewController.show");
  std::vector<AppWindow> windows;
  if (item.app) {
    const std::int32_t pid = LostPIDs::pid(*item.app);
    windows = store_.windows(item, group, store_.animator().windows(pid));
    for (AppWindow& other : store_.windows(pid, group ? group->slot.space : std::nullopt))
      windows.push_back(std::move(other));
  }
  // One window is enough for the cards unless single-window previews are off.
  const std::size_t least = BarSettings::previewsSingleWindows() ? 1 : 2;
  const std::optional<std::string> groupID = group ? std::optional(group->id()) : std::nullopt;
  // The snapshot is skipped only when the same tile of the same group is shown again and still
  // gets the bubble. With a threshold of 2, an app that went from one window to two takes it. The
  // test compares with the previous item and group, so it has to run before both are overwritten
  // below.
  const bool sameBubble = model_.item() && model_.item()->id == item.id &&
                          shownGroupID == groupID && windows.size() < least;
  if (!sameBubble) panel().snapshotGhost();
  shownGroupID = groupID;

  model_.setItem(item);
  model_.setTitle(item.name);
  model_.setMark(windows.empty() ? std::optional(LabelMark::noWindows) : std::nullopt);

  if (windows.size() < least) {
    // The cards fold first because reportFrame() ignores the bubble's frame while `currentFrame`
    // is set, and the tip would then not follow the bubble.
    cards().foldAll();
    model_.setWindows({});
    panel().setIgnoresMouseEvents(true);
    panel().present(anchor);
    return;
  }

  std::vector<WindowPreview> previews;
  previews.reserve(windows.size());
  for (AppWindow& window : windows) {
    platform::ImageRef first;
    const auto small = thumbnails_->small().find(window.id);
    const auto full = thumbnails_->cache().find(window.id);
    // A small copy is used only if its date equals that of the full picture. Otherwise the card
    // starts without a picture and captureThumbnails() asks for one.
    if (small != thumbnails_->small().end() && full != thumbnails_->cache().end() &&
        small->second.date == full->second.date)
      first = small->second.image;
    // The window is moved out of `windows` here, so the code below reads the list from the model.
    previews.push_back({std::move(window), std::move(first)});
  }
  model_.setWindows(std::move(previews));
  base::Rect barFrame = anchor;
  for (const base::Rect& bar : store_.barFrames)
    if (bar.contains(anchor.mid())) {
      barFrame = bar;
      break;
    }
  // The group is part of the key, so the same app under two groups has separate sets of cards. For
  // a background app the key ends with the space.
  const std::string key = item.id + " " + groupID.value_or("");
  if (panel_) panel_->fold();
  cards().show(model_.windows(), key, anchor, barFrame, item.icon);
  // The tip is placed after the cards are dealt, since it stands beside their new grid rectangle.
  placeTipBeside(cards().currentFrame);
  captureThumbnails();
}

void PreviewController::captureThumbnails() {
  expectMainThread("PreviewController.captureThumbnails");
  cancelCapture();
  std::vector<std::pair<std::uint32_t, bool>> needed;
  for (const WindowPreview& preview : model_.windows()) {
    const std::uint32_t id = preview.id();
    const auto full = thumbnails_->cache().find(id);
    const auto small = thumbnails_->small().find(id);
    // A full picture 0.3 s old whose small copy has another date still counts as needed;
    // captureOne() then reuses the full picture and asks only for the copy.
    const bool fresh =
        full != thumbnails_->cache().end() && thumbnails_->cachedImage(id, kCardPictureAge) &&
        small != thumbnails_->small().end() && small->second.date == full->second.date;
    if (!fresh) needed.emplace_back(id, preview.window.isOnOtherSpace);
  }
  capturing = base::runOnMain(captureAll(this, std::move(needed)));
}

base::Task<void> PreviewController::captureAll(
    PreviewController* controller, std::vector<std::pair<std::uint32_t, bool>> windows) {
  // Every window is captured at once; each picture is applied as its child
  // finishes, and cancelling this task cancels the children with it.
  std::vector<base::TaskHandle<void>> children;
  const auto self = base::currentTask();
  for (const auto& [window, isOnOtherSpace] : windows) {
    auto child = base::runOnMain(captureOne(controller, window, isOnOtherSpace));
    // Listing the child in this task passes a later cancel on to it. If this task was cancelled
    // before the child was listed, the child has to be cancelled by hand.
    if (self) {
      self->children.push_back(child.context());
      if (self->cancelled) child.cancel();
    }
    children.push_back(std::move(child));
  }
  // The children are already started, so waiting for them in turn does not make the captures
  // sequential. It keeps this task running, and so cancellable, until the last one ends.
  for (const auto& child : children) co_await child.value();
}

base::Task<void> PreviewController::captureOne(PreviewController* controller, std::uint32_t window,
                                               bool isOnOtherSpace) {
  ThumbnailService& thumbnails = *controller->thumbnails_;
  // A child runs until the service's captures return; a cancelled capture
  // only applies nothing more.
  std::optional<platform::ImageRef> full = thumbnails.cachedImage(window, kCardPictureAge);
  if (!full) full = co_await thumbnails.image(window, isOnOtherSpace);
  if (!full) co_return;
  const std::optional<platform::ImageRef> small = co_await thumbnails.smallCopy(window);
  // This check follows the last wait and precedes the use of `controller`, because the
  // controller's destructor cancels the capture.
  if (base::isCancelled() || !small || !*small) co_return;
  controller->applyPicture(*small, window);
}

// Pictures come both from captureOne() and from the service's small-copy callback, so the same one
// can arrive twice; a card that already has it is left alone. Falling cards keep the picture they
// have.
void PreviewController::applyPicture(platform::ImageRef picture, std::uint32_t windowID) {
  expectMainThread("PreviewController.applyPicture");
  model_.setImage(windowID, picture);
  if (!cards_) return;
  for (PreviewCards::Slot& slot : cards_->slots) {
    if (!slot.isUp) continue;
    const auto& preview = slot.content().preview();
    if (!preview || preview->id() != windowID || preview->image == picture) continue;
    WindowPreview updated = *preview;
    updated.image = picture;
    slot.content().setPreview(std::move(updated));
  }
}

void PreviewController::closeWindow(const AppWindow& window) {
  expectMainThread("PreviewController.closeWindow");
  // A window without an element gets no button press, but its card goes all the same. The result
  // of the press is not waited for or checked.
  if (window.element) {
    if (const auto button = axElementAttribute("AXCloseButton", *window.element))
      (void)platform::Platform::current().accessibility().performAction(*button, "AXPress");
  }
  thumbnails_->forget(window.id);
  model_.removeWindow(window.id);
  cards().removeCard(window.id);
  // With the last window gone the whole preview goes; otherwise the grid has changed and the tip
  // is placed again.
  if (model_.windows().empty()) return dismiss();
  placeTipBeside(cards().currentFrame);
}

void PreviewController::focusWindow(const AppWindow& window) {
  expectMainThread("PreviewController.focusWindow");
  if (!model_.item() || !model_.item()->app) return;
  // The app is copied out first because dismiss() clears the model's item.
  const platform::RunningApplicationRef app = model_.item()->app;
  dismiss();
  store_.focus(window, app);
}

}  // namespace strandle
