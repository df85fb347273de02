#include "ui/drag_session.h"

#include <cairo.h>

#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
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

// What the window shows inside `frame` (screen coordinates): the dragged picture.
Bitmap pictureOf(const Window& window, const base::Rect& frame) {
  const double scale = 2;
  const Bitmap whole = renderWindow(window, scale);
  const int width = std::max(1, static_cast<int>(frame.width() * scale));
  const int height = std::max(1, static_cast<int>(frame.height() * scale));
  Bitmap out = Bitmap::create(width, height, scale);
  if (!whole) return out;
  cairo_t* cr = cairo_create(out.surface());
  // The window's picture has its origin at the top left.
  const base::Rect w = window.frame();
  const double x = (frame.minX() - w.minX()) * scale;
  const double y = (w.maxY() - frame.maxY()) * scale;
  cairo_set_source_surface(cr, whole.surface(), -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(out.surface());
  return out;
}

// The system puts what a drag carries on the drag pasteboard as the drag
// begins, so that anyone can read it while the drag runs. A type met again
// starts the next item (one item per dragged file).
void putOnDragPasteboard(const DragItem& item) {
  if (!platform::Platform::isInstalled()) return;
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

DragSession::~DragSession() = default;

std::unique_ptr<DragSession> DragSession::beginFrom(Window& window, base::Point screen) {
  auto source = window.dragSourceAt(screen);
  if (!source) return nullptr;
  std::unique_ptr<DragSession> drag(new DragSession(std::move(source->item), source->frame));
  drag->session_.items.front().imageComponents.push_back(
      {{0, 0, source->frame.width(), source->frame.height()}, pictureOf(window, source->frame)});
  drag->source_ = source->view;
  drag->fromProgram_ = true;
  source->view->draggingSessionWillBegin(drag->session_, screen);
  return drag;
}

std::unique_ptr<DragSession> DragSession::fromOutside(DragItem item, base::Rect frame) {
  return std::unique_ptr<DragSession>(new DragSession(std::move(item), frame));
}

unsigned DragSession::allowed(Window* target) const {
  if (!fromProgram_) return DragOperation::every;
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
  if (const auto source = std::exchange(source_, nullptr))
    source->draggingSessionEnded(session_, screen, operation);
  return operation;
}

}  // namespace ui
