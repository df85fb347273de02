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

// The system puts what a drag carries on the drag pasteboard when the drag
// begins: one pasteboard item per file URL, the other types on the first.
void writeDragPasteboard(const DragItem& item) {
  if (!platform::Platform::isInstalled()) return;
  std::vector<platform::PasteboardItem> items(1);
  for (const auto& [type, data] : item.representations) {
    platform::PasteboardItem* into = &items.front();
    if (type == platform::pbtype::kFileURL && items.front().count(type))
      into = &items.emplace_back();
    into->emplace(type, platform::PlistData(data.begin(), data.end()));
  }
  auto& drag = platform::Platform::current().pasteboards().named(platform::kDragPasteboard);
  drag.clearContents();
  drag.writeItems(items);
}

}  // namespace

DragSession::DragSession(DragItem item, base::Rect frame) : item_(std::move(item)) {
  writeDragPasteboard(item_);
  DraggingItem dragging;
  dragging.draggingFrame = frame;
  session_.items.push_back(std::move(dragging));
}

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
  const auto source = source_.lock();
  if (!source) return DragOperation::none;
  return source->sourceOperationMask(target ? DraggingContext::withinApplication
                                            : DraggingContext::outsideApplication);
}

void DragSession::moveTo(base::Point screen, Window* target) {
  if (over_ && over_ != target) over_->draggingExited(item_);
  over_ = target;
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
  over_ = nullptr;
  if (auto source = source_.lock()) source->draggingSessionEnded(session_, screen, operation);
  return operation;
}

}  // namespace ui
