#pragma once
// A drag with the pointer as the system runs it, from the press that starts
// it to the release: the dragging session with its item and picture, the
// source's calls (will begin, the operations it allows inside the program or
// outside it, ended with the operation), and the program's windows as drop
// targets (entered, updated, exited, performed). A drag starts from the view
// of a program window that offers one, or comes from another program (the
// Finder) carrying what it drags. Made and used on the main thread by whoever
// plays the system's part (the runner, tests); it holds only the windows it
// is handed while it runs.

#include <memory>
#include <optional>

#include "base/geometry.h"
#include "ui/dragging_session.h"
#include "ui/view.h"

namespace ui {

class HostingView;
class Window;

class DragSession {
 public:
  // Starts a drag of what the view under `screen` in `window` offers: the
  // source hears that the session begins. None when nothing there offers one.
  static std::unique_ptr<DragSession> beginFrom(Window& window, base::Point screen);
  // A drag from another program that carries `item`, its picture at `frame`.
  static std::unique_ptr<DragSession> fromOutside(DragItem item, base::Rect frame);

  // The pointer moved to `screen`, over the program's window `target` (none:
  // over another program or the desktop).
  void moveTo(base::Point screen, Window* target);
  // The release at `screen`: the target performs the drop if it takes it and
  // the source allows its operation there; then the source hears the end.
  // The operation done (DragOperation bits, none when refused).
  unsigned drop(base::Point screen, Window* target);

  const DragItem& item() const { return item_; }
  DraggingSession& session() { return session_; }
  // The view the drag came from; none for a drag from another program.
  std::shared_ptr<HostingView> source() const { return source_.lock(); }

 private:
  DragSession(DragItem item, base::Rect frame);
  unsigned allowed(Window* target) const;

  DragItem item_;
  DraggingSession session_;
  std::weak_ptr<HostingView> source_;
  bool fromProgram_ = false;
  Window* over_ = nullptr;
  unsigned offered_ = DragOperation::none;  // what the target under the pointer would do
};

}  // namespace ui
