// The hover half of the preview controller: the hover entries, the leave
// tracking with its monitors and its 0.25 s fold, dismissals, and picture
// preparation near the pointer.

#include "previews/preview_controller.h"

#include <cmath>
#include <utility>

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "panelkit/tip_controller.h"
#include "platform/platform.h"
#include "previews/preview_cards.h"
#include "previews/preview_log.h"
#include "previews/preview_panel.h"
#include "system/lost_pids.h"
#include "system/thumbnail_service.h"

namespace strandle {

namespace {

// The pointer test of an unflipped rectangle: left and top edges inside.
bool mouseInRect(base::Point p, const base::Rect& r) {
  // For x from 0 to 10 and y from 0 to 5, the point (0, 5) is inside while (10, 5) and (0, 0) are
  // outside. Two rectangles that share an edge therefore never both claim a point on it.
  return p.x >= r.minX() && p.x < r.maxX() && p.y > r.minY() && p.y <= r.maxY();
}

// Movement with a button held arrives as drag events instead of mouseMoved, so the drags are
// needed to follow the pointer then.
constexpr platform::EventMask kLeaveEvents =
    platform::eventMask(platform::EventType::mouseMoved) |
    platform::eventMask(platform::EventType::leftMouseDragged) |
    platform::eventMask(platform::EventType::rightMouseDragged) |
    platform::eventMask(platform::EventType::otherMouseDragged);

}  // namespace

PreviewController::PreviewController(DockStore& store, std::shared_ptr<ThumbnailService> thumbnails,
                                     TipController& tips)
    : store_(store), thumbnails_(std::move(thumbnails)), tips_(tips) {
  expectMainThread("PreviewController.init");
  const base::WeakPtr<PreviewController> weak = weakFactory_.weak();
  // The service is shared and may outlive this controller, so the callback holds it weakly and the
  // destructor takes the callback away.
  thumbnails_->setOnSmallCopy([weak](std::uint32_t window, platform::ImageRef picture) {
    if (PreviewController* controller = weak.get())
      controller->applyPicture(std::move(picture), window);
  });
  // The cards' panel is made right after start-up rather than at the first hover.
  base::DispatchQueue::main().async([weak] {
    expectMainThread("PreviewController.init.cards");
    if (PreviewController* controller = weak.get()) controller->cards();
  });
}

PreviewController::~PreviewController() {
  // The panels go first: a hover tracker inside them reports the pointer
  // leaving as they close, and that report reaches this controller.
  panel_.reset();
  cards_.reset();
  // This comes after the panels because a leave reported while they close can reach previewHover()
  // and install monitors again. It also cancels the pending fold, which holds a plain pointer to
  // this controller.
  removeLeaveMonitors();
  cancelCapture();
  thumbnails_->setOnSmallCopy(nullptr);
}

// Calling this makes the panel. Code that only wants to fold or hide the bubble tests `panel_`
// instead, so that nothing is made just to be put away.
PreviewPanel& PreviewController::panel() {
  if (!panel_) {
    panel_ = std::make_unique<PreviewPanel>(model_, *this);
    panel_->onFrameChange = [weak = weakFactory_.weak()](std::optional<base::Rect> frame) {
      if (PreviewController* controller = weak.get()) controller->reportFrame(frame);
    };
  }
  return *panel_;
}

PreviewCards& PreviewController::cards() {
  if (!cards_) cards_ = std::make_unique<PreviewCards>(*this);
  return *cards_;
}

void PreviewController::iconHovered(base::Rect frame, const DockItem& item,
                                    const DisplayGroup* group, std::optional<BarTip> tip) {
  expectMainThread("PreviewController.iconHovered");
  previewLog().debug("icon hovered: " + item.name);
  anchor = frame;
  isIconHovered = true;
  // This also cancels a pending fold, so a pointer going from one tile to the next does not have
  // the new preview folded by the wait begun at the old one.
  removeLeaveMonitors();
  tips_.pointerEntered(tip, frame);
  show(item, group);
}

void PreviewController::labelHovered(base::Rect frame, std::string title,
                                     std::optional<LabelMark> mark, std::optional<BarTip> tip) {
  expectMainThread("PreviewController.labelHovered");
  previewLog().debug("label hovered: " + title);
  anchor = frame;
  isIconHovered = true;
  removeLeaveMonitors();
  tips_.pointerEntered(tip, frame);
  if (capturing) capturing->cancel();
  cards().foldAll();
  // Compared before the model is changed: an app item, another title or another mark means that
  // the bubble's content is about to differ.
  if (model_.item() || model_.title() != title || model_.mark() != mark) panel().snapshotGhost();
  model_.setItem(std::nullopt);
  model_.setTitle(std::move(title));
  model_.setMark(mark);
  model_.setWindows({});
  panel().setIgnoresMouseEvents(true);
  panel().present(anchor);
}

void PreviewController::iconLeft() {
  expectMainThread("PreviewController.iconLeft");
  previewLog().debug("icon left");
  // While this flag is set, previewHover(false) starts no tracking; the tile's own leave does it
  // here.
  isIconHovered = false;
  installLeaveMonitors();
}

void PreviewController::installLeaveMonitors() {
  removeLeaveMonitors();
  auto& events = platform::Platform::current().events();
  const base::WeakPtr<PreviewController> weak = weakFactory_.weak();
  if (auto global = events.addGlobalMonitor(kLeaveEvents, [weak](const platform::Event&) {
        expectMainThread("PreviewController.globalMonitor");
        if (PreviewController* controller = weak.get()) controller->checkPointer();
      }))
    leaveMonitors.push_back(std::move(global));
  if (auto local = events.addLocalMonitor(
          kLeaveEvents, [weak](const platform::Event& event) -> std::optional<platform::Event> {
            expectMainThread("PreviewController.localMonitor");
            if (PreviewController* controller = weak.get()) controller->checkPointer();
            // Returning the event passes it on to its normal receiver.
            return event;
          }))
    leaveMonitors.push_back(std::move(local));
  // The pointer may already rest outside, with no further move to report it, so its position is
  // checked at once. This call can remove the monitors just installed.
  checkPointer();
}

void PreviewController::removeLeaveMonitors() {
  if (pending) pending->cancel();
  pending.reset();
  leaveMonitors.clear();
}

void PreviewController::checkPointer() {
  const base::Point p = platform::Platform::current().events().mouseLocation();
  // The preview is tested before the bars because the strip above the tile can still lie on a bar,
  // where a fold would otherwise begin. Coming back inside drops a wait already running.
  if (isPointerInside(p)) {
    if (pending) pending->cancel();
    pending.reset();
    return;
  }
  for (const base::Rect& bar : store_.barFrames) {
    if (!mouseInRect(p, bar)) continue;
    // Moves along the bar do not restart the wait.
    if (!pending) pending = base::runOnMain(foldLater(this));
    return;
  }
  removeLeaveMonitors();
  foldAway();
}

base::Task<void> PreviewController::foldLater(PreviewController* controller) {
  co_await base::sleep(base::Seconds(kFoldDelay));
  // The check has to come before `controller` is used, since the wait may have been cancelled by
  // the controller's destructor.
  if (base::isCancelled()) co_return;
  // This cancels the running task itself, which no longer matters here because the check above has
  // passed.
  controller->removeLeaveMonitors();
  controller->foldAway();
}

bool PreviewController::isPointerInside(base::Point p) {
  // The gap between the tile and the preview counts as inside; the tile does not.
  const auto inside = [&](base::Rect region) {
    // The region keeps its width but starts at the tile's top. With a tile top at y 50 and cards
    // from 60 to 200, a y above 50 and up to 200 counts as inside.
    return mouseInRect(
        p, {region.minX(), anchor.maxY(), region.width(), region.maxY() - anchor.maxY()});
  };
  std::optional<base::Rect> region = cardsRegion();
  // The bubble counts only when no cards are shown and its panel is visible.
  if (!region && panel_ && panel_->isVisible()) region = panel_->frame();
  return region && inside(*region);
}

std::optional<base::Rect> PreviewController::cardsRegion() {
  const std::optional<base::Rect> grid = cards().currentFrame;
  // The hint above the cards is part of the preview: its button must be reachable.
  if (grid)
    if (const auto hint = cards().hintFrame()) return grid->unionWith(*hint);
  return grid;
}

// Either the cards or the bubble may be up, so both are folded. Unlike dismiss(), this leaves the
// item in the model, so returning to the same tile can still count as the same bubble in show().
void PreviewController::foldAway() {
  previewLog().debug("folding away");
  cancelCapture();
  tips_.dismiss();
  cards().foldAll();
  if (panel_) panel_->fold();
}

void PreviewController::previewHover(bool entered) {
  expectMainThread("PreviewController.previewHover");
  previewLog().debug(std::string("preview ") + (entered ? "entered" : "left"));
  // No monitors are needed over the preview, because it reports the pointer's leaving itself.
  if (entered)
    removeLeaveMonitors();
  else if (!isIconHovered)
    installLeaveMonitors();
}

void PreviewController::dismiss() {
  expectMainThread("PreviewController.dismiss");
  previewLog().debug("dismissed");
  removeLeaveMonitors();
  cancelCapture();
  tips_.dismiss();
  cards().hideAll();
  if (panel_) panel_->orderOut();
  // With the item cleared, the next show() cannot take its tile for the one already shown.
  model_.setItem(std::nullopt);
}

void PreviewController::cancelCapture() {
  if (capturing) capturing->cancel();
}

void PreviewController::prepareNearPointer(base::Point p) {
  expectMainThread("PreviewController.prepareNearPointer");
  const base::Date now = base::Date::now();
  for (const auto& [key, icon] : icons) {
    const base::Rect& f = icon.frame;
    // For a tile 40 wide and 40 high, centred at x 100 with y from 10 to 50, near means x from 40
    // to 160 and y from -30 to 90.
    const bool near = std::abs(p.x - f.midX()) <= 1.5 * f.width() && f.minY() - f.height() <= p.y &&
                      p.y <= f.maxY() + 40;
    if (!near) continue;
    const DockItem* found = nullptr;
    for (const DisplayGroup& group : *store_.windowAppGroups) {
      for (const DockItem& item : group.items)
        if (item.id == icon.itemID) {
          found = &item;
          break;
        }
      if (found) break;
    }
    if (!found || !found->app) continue;
    const std::int32_t pid = LostPIDs::pid(*found->app);
    // The time is kept by pid and not by tile, so an app with tiles on several bars is prepared
    // once. After a preparation at 10.0 s, one at 10.6 s is skipped and one at 11.0 s goes ahead.
    if (const auto last = prepared.find(pid);
        last != prepared.end() && now.timeIntervalSince(last->second).count() < kPrepareInterval)
      continue;
    prepared[pid] = now;
    store_.animator().preparePictures(found->app);
  }
}

void PreviewController::reportFrame(std::optional<base::Rect> frame) {
  // While cards are shown the tip belongs beside their grid, so frames reported by the bubble, for
  // instance as it folds, must not move it.
  if (cards().currentFrame) return;
  placeTipBeside(frame);
}

void PreviewController::placeTipBeside(std::optional<base::Rect> frame) {
  // The frame is stored even when no tip is shown, and none clears it; only a tip already shown is
  // moved.
  tips_.label = frame;
  if (tips_.shown) tips_.placeShownTip();
}

}  // namespace strandle
