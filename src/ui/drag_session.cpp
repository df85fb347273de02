/*
 * Runs one pointer drag from start to release, standing between the source view, the window under
 * the pointer and the window server's picture. A move tells a window the pointer has left that the
 * drag is gone, asks the current target what it would do and keeps the answer. The drop masks that
 * answer with what the source allows before the target performs it, and the source hears the end
 * last.
 */
#include "ui/drag_session.h"

#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace ui {

namespace {

unsigned bitFor(std::optional<DropOperation> op) {
  if (!op) return DragOperation::none;
  switch (*op) {
    case DropOperation::copy:
      return DragOperation::copy;
    case DropOperation::move:
      return DragOperation::move;
    case DropOperation::cancel:
      return DragOperation::none;
  }
  return DragOperation::none;
}

// The system puts what a drag carries on the drag pasteboard as the drag
// begins, so that anyone can read it while the drag runs. A type met again
// starts the next item (one item per dragged file).
void putOnDragPasteboard(const DragItem& item) {
  if (!platform::Platform::isInstalled()) return;
  // Starts with one empty item so that back() is valid. Representations url, text, url become two
  // items: url with text, then url alone.
  std::vector<platform::PasteboardItem> items(1);
  for (const auto& [type, data] : item.representations) {
    if (items.back().count(type)) items.emplace_back();
    items.back()[type] = platform::PlistData(data.begin(), data.end());
  }
  auto& board = platform::Platform::current().pasteboards().named(platform::kDragPasteboard);
  board.clearContents();
  board.writeItems(items);
}

}  // namespace

DragSession::DragSession(DragItem item, base::Rect frame) : item_(std::move(item)) {
  putOnDragPasteboard(item_);
  DraggingItem dragging;
  dragging.draggingFrame = frame;
  session_.items.push_back(std::move(dragging));
}

DragSession::~DragSession() {
  showPicture(std::nullopt);
}

std::unique_ptr<DragSession> DragSession::beginFrom(Window& window, base::Point screen) {
  auto source = window.dragSourceAt(screen);
  if (!source) return nullptr;
  std::unique_ptr<DragSession> drag(new DragSession(std::move(source->item), source->frame));
  drag->session_.items.front().imageComponents.push_back(
      {{0, 0, source->frame.width(), source->frame.height()}, std::move(source->picture)});
  drag->source_ = source->view;
  drag->fromProgram_ = true;
  // The session already holds its item and picture here; the picture is shown only after the
  // source has heard the start.
  source->view->draggingSessionWillBegin(drag->session_, screen);
  drag->showPicture(screen);
  return drag;
}

std::unique_ptr<DragSession> DragSession::fromOutside(DragItem item, base::Rect frame) {
  return std::unique_ptr<DragSession>(new DragSession(std::move(item), frame));
}

void DragSession::showPicture(std::optional<base::Point> pointer) {
  if (!platform::Platform::isInstalled()) return;
  auto& server = platform::Platform::current().ownWindows();
  if (!pointer) {
    // Only the window server that shows it, and only while it is installed.
    if (std::exchange(pictureShownBy_, nullptr) == &server) server.setDragPicture(std::nullopt);
    return;
  }
  const DraggingItem& first = session_.items.front();
  if (first.imageComponents.empty() || !first.imageComponents.front().contents) return;
  const DraggingImageComponent& component = first.imageComponents.front();
  // The picture is placed relative to the pointer: a frame at (100, 200) taken at (110, 215) gives
  // an offset of (-10, -15).
  const base::Rect frame =
      component.frame.offsetBy(first.draggingFrame.minX(), first.draggingFrame.minY());
  server.setDragPicture(platform::DragPicture{component.contents.toImage(),
                                              component.contents.scale(),
                                              frame.offsetBy(-pointer->x, -pointer->y)});
  pictureShownBy_ = &server;
}

unsigned DragSession::allowed(Window* target) const {
  if (!fromProgram_) return DragOperation::every;
  // A program drag whose source has already heard the end allows nothing; fromProgram_ tells it
  // from an outside drag, which has no source either.
  if (!source_) return DragOperation::none;
  return source_->sourceOperationMask(target ? DraggingContext::withinApplication
                                             : DraggingContext::outsideApplication);
}

void DragSession::setOver(Window* target) {
  Window* over = over_.get();
  if (over == target) return;
  if (over) over->draggingExited(item_);
  over_ = target ? target->weak() : base::WeakPtr<Window>();
  overClosing_ = target ? target->observeClose([this] { overClosed(); }) : base::Subscription();
}

void DragSession::overClosed() {
  // over_ is cleared before the window is told, so later moves or a drop do not send it a second
  // exit.
  Window* over = over_.get();
  over_ = {};
  offered_ = DragOperation::none;
  if (over) over->draggingExited(item_);
  overClosing_.reset();
}

void DragSession::moveTo(base::Point screen, Window* target) {
  setOver(target);
  offered_ = target ? bitFor(target->draggingUpdated(screen, item_)) : DragOperation::none;
}

unsigned DragSession::drop(base::Point screen, Window* target) {
  // Asks the target again at the release point, so offered_ is not left from an earlier place. A
  // target offering copy (1) against a source allowing only move (16) gives 0 and hears the drag
  // leave instead.
  moveTo(screen, target);
  unsigned operation = offered_ & allowed(target);
  // Nothing outside the program takes a drop on the simulated Mac.
  if (target && operation != DragOperation::none) {
    if (!target->performDragOperation(screen, item_)) operation = DragOperation::none;
  } else if (target) {
    target->draggingExited(item_);
  }
  over_ = {};
  overClosing_.reset();
  showPicture(std::nullopt);
  // source_ is emptied first while the local keeps the view alive through the call, so source() is
  // already null when the view hears the end.
  if (const auto source = std::exchange(source_, nullptr))
    source->draggingSessionEnded(session_, screen, operation);
  return operation;
}

}  // namespace ui
